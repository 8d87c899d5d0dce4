// How long a share may stop answering before a save is refused: a save of
// a names file under its short lock, as the list editors and the login make
// it, while every request of the lock code to that file's locks fails with
// EIO for a while (a reconnect), by the real clock. A second series has a
// dead workstation's lock to break first. Then how long an end takes while
// the share fails. Not a test: it prints figures.

#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>

using namespace zpb;

namespace {
struct Outcome {
    bool saved = false;
    qint64 ms = 0;
    QString why;
};

Outcome saveDuring(const QString& folder, int outageMs, bool deadLockFirst)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Klasse 1.txt"));
    const QString lock = FileLock::lockPathOf(file);
    QFile::remove(file);
    QFile::remove(lock);
    if (deadLockFirst) {
        Workstation& here = workstation();
        // This machine's lock of a process that no longer runs.
        QFile f(lock);
        if (f.open(QIODevice::WriteOnly))
            f.write(lockContent(QDate::currentDate(), here.hostName(), 2147480000LL, here.machineId(), here.bootId(),
                                QByteArray(32, 'd')));
    }
    QElapsedTimer since;
    since.start();
    setFileFault([&](FileStep, const QString& path) {
        return since.elapsed() < outageMs && QFileInfo(path).fileName().startsWith(QFileInfo(lock).fileName()) ? EIO : 0;
    });
    Outcome o;
    o.saved = withFileLock(file, [&](QString* error) { return writeLines(file, {QStringLiteral("Anna")}, error); }, &o.why);
    o.ms = since.elapsed();
    setFileFault({});
    return o;
}
// An end while the share fails every request for `outageMs`: a login lock
// whose logout's release failed, three short locks left by failed releases
// and a lock's content file left beside it, given back within the end's time.
struct EndOutcome {
    bool released = false;
    qint64 ms = 0;
};

EndOutcome endDuring(const QString& folder, int outageMs)
{
    const QString lock = QDir(folder).filePath(QStringLiteral("Klasse 1_Jeppo.ply"));
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    makeLock(lock, content);
    setFileFault([](FileStep step, const QString&) { return step == FileStep::Rename ? EIO : 0; });
    for (const char* name : {"Gruppen.lst", "Klasse 1.txt", "Klasse 2.txt"}) {
        FileLock left(QDir(folder).filePath(QString::fromLatin1(name)));
        left.acquire(100);
    }
    QElapsedTimer since;
    since.start();
    setFileFault([&](FileStep, const QString&) { return since.elapsed() < outageMs ? EIO : 0; });
    beginEndTime();
    releaseLock(lock, lockToken(content));
    EndOutcome o;
    o.released = releaseAllAtEnd();
    o.ms = since.elapsed();
    endEndTime();
    setFileFault({});
    releaseAllAtEnd();
    return o;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("A save while the share fails every lock request with EIO (real clock)\n");
    std::printf("%-22s %10s %10s  %s\n", "", "outage s", "took s", "outcome");
    for (const bool dead : {false, true}) {
        for (const int outage : {2000, 5000, 8000, 9500, 10500, 12000}) {
            const Outcome o = saveDuring(dir.path(), outage, dead);
            std::printf("%-22s %10.1f %10.1f  %s\n", dead ? "dead lock to break" : "free lock", outage / 1000.0, o.ms / 1000.0,
                        o.saved ? "saved" : qPrintable(QStringLiteral("refused: ") + o.why));
            std::fflush(stdout);
        }
    }
    std::printf("\nAn end (a login lock, three short locks left) while the share fails every request with EIO\n");
    std::printf("%-22s %10s %10s  %s\n", "", "outage s", "took s", "outcome");
    for (const int outage : {2000, 8000, 30000}) {
        const EndOutcome o = endDuring(dir.path(), outage);
        std::printf("%-22s %10.1f %10.1f  %s\n", "end", outage / 1000.0, o.ms / 1000.0,
                    o.released ? "all given back" : "not all given back");
        std::fflush(stdout);
    }
    return 0;
}
