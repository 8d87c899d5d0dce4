// How long a share may stop answering before a save is refused: a save of
// a names file under its short lock, as the list editors and the login make
// it, while every request of the lock code to that file's locks fails with
// EIO for a while (a reconnect), by the real clock. A second series has a
// dead workstation's lock to break first. Not a test: it prints figures.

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
    return 0;
}
