// Files in the data and program folders that are not what their name says:
// every reader refuses them at once, without waiting on a FIFO, without
// reading a device or a huge file into memory.

#include "admin/profile.h"
#include "selection/launcher.h"
#include "selection/progress.h"
#include "shared/names.h"
#include "shared/password.h"
#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "shared/lock/filelock.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

// The process's resident memory at its peak since the last reset, in KiB.
qint64 peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Puts a file of the kind at `path`; false when this system cannot make it.
bool makeSpecial(const QString& kind, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray p = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(p.constData(), 0666) == 0;
    if (kind == "link to /dev/zero")
        return ::symlink("/dev/zero", p.constData()) == 0;
    if (kind == "folder")
        return QDir().mkpath(path);
    if (kind == "50 MB") {
        // Sparse: it costs the disk nothing.
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.resize(qint64(50) << 20);
    }
    return false;
}

struct Reader {
    QString file; // below the data folder (D/) or the program folder (P/)
    // True when the reader refused the file as it should.
    std::function<bool(const QString& path)> refuses;
};

QMap<QString, Reader> readers()
{
    QMap<QString, Reader> r;
    r["record"] = {"D/Memo/Klasse 1_Jeppo.dat", [](const QString& path) {
                       // Damaged: kept aside, reset to the start (a folder cannot be replaced: refused with a reason).
                       QString error;
                       RecordReset reset;
                       const bool loaded = SpielstandLaden(&error, &reset);
                       if (QFileInfo(path).isDir())
                           return !loaded && !error.isEmpty();
                       return loaded && reset.reset && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()
                           && QFileInfo(path).size() < 4096;
                   }};
    r["lock"] = {"D/Memo/Klasse 1_Jeppo.ply", [](const QString& path) {
                     // Not a lock this workstation left: never removed as stale.
                     return !isStaleLockFile(path) && QFileInfo::exists(path);
                 }};
    r["names poll"] = {"D/Klasse 1.txt", [](const QString& path) {
                           NamesFileWatch watch;
                           return watch.read(path).state == NamesFileWatch::State::Unreadable
                               && watch.poll(path).state == NamesFileWatch::State::Unreadable;
                       }};
    r["names list"] = {"D/Klasse 1.txt", [](const QString& path) { return !readNameList(path); }};
    r["Gruppen.lst"] = {"D/Gruppen.lst", [](const QString& path) { return !readNameList(path); }};
    r["Anmeldung.dat"] = {"D/Anmeldung.dat", [](const QString& path) { return !readItems(path, kSmallFileLimit); }};
    r["Pass.dat"] = {"D/Pass.dat", [](const QString& path) { return readPasswordFile(path).status == PasswordFile::Unreadable; }};
    r["Profil.dat"] = {"P/Listen/Profil.dat", [](const QString& path) { return !readProfile(path); }};
    r["text"] = {"P/Listen/streich 1 T.txt", [](const QString& path) {
                     QString message;
                     return !loadContentLines(path, false, &message) && message.endsWith(path);
                 }};
    r["page"] = {"P/Listen/streich 1 S1.txt", [](const QString& path) {
                     QString message;
                     return !loadBoxText(path, &message) && message.endsWith(path);
                 }};
    r["sound"] = {"D/Sound/S1/Klasse 1_Jeppo_ES1.WAV", [](const QString& path) {
                      SoundPlayback player;
                      return !player.renderFile(path);
                  }};
    return r;
}

} // namespace

class SpecialFilesTest : public QObject {
    Q_OBJECT
private slots:
    void refusedInBoundedTimeAndMemory_data();
    void refusedInBoundedTimeAndMemory();
    void limitsOfEachKind_data();
    void limitsOfEachKind();
};

void SpecialFilesTest::refusedInBoundedTimeAndMemory_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    const QMap<QString, Reader> all = readers();
    for (const QString& reader : all.keys())
        for (const char* kind : {"fifo", "link to /dev/zero", "folder", "50 MB"})
            QTest::newRow(qPrintable(reader + ", " + kind)) << reader << QString(kind);
}

void SpecialFilesTest::refusedInBoundedTimeAndMemory()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    TestEnv env;
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";
    const Reader r = readers().value(reader);
    const QString path = (r.file.startsWith("D/") ? env.dataDir : env.programDir) + r.file.mid(1);
    QFile::remove(path);
    QVERIFY2(makeSpecial(kind, path), qPrintable(path));

    const qint64 before = residentKiB();
    resetPeak();
    QElapsedTimer t;
    t.start();
    const bool refused = r.refuses(path);
    const qint64 ms = t.elapsed();
    const qint64 grown = peakKiB() - before;
    QVERIFY2(refused, qPrintable(QString("%1 took %2 as a %3").arg(reader, kind, r.file)));
    QVERIFY2(ms < 2000, qPrintable(QString("%1 ms").arg(ms)));
    QVERIFY2(grown < 16 * 1024, qPrintable(QString("memory grew by %1 KiB").arg(grown)));
}

void SpecialFilesTest::limitsOfEachKind_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("record, lock, Anmeldung.dat, Pass.dat") << kSmallFileLimit;
    QTest::newRow("names lists, Gruppen.lst") << kListFileLimit;
    QTest::newRow("Profil.dat, texts, pages") << kContentFileLimit;
}

// At the limit a file is read; one byte more and it is refused as too large.
void SpecialFilesTest::limitsOfEachKind()
{
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    TestEnv::writeBytes(path, QByteArray(limit, 'a'));
    const auto read = readFile(path, limit);
    QVERIFY(read);
    QCOMPARE(read->size(), limit);
    TestEnv::writeBytes(path, QByteArray(limit + 1, 'a'));
    QVERIFY(!readFile(path, limit));
    QCOMPARE(errno, EFBIG);
    QVERIFY(isRefusedFile(errno));

    // A file that grows past the limit after it was opened is not read on.
    const int fd = openForReading(path, limit + 1);
    QVERIFY(fd >= 0);
    QVERIFY(!readAllFrom(fd, limit));
    QCOMPARE(errno, EFBIG);
    ::close(fd);
}

QTEST_MAIN(SpecialFilesTest)
#include "tst_specialfiles.moc"
