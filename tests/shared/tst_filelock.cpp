#include "shared/filelock.h"
#include "shared/platform/host.h"
#include "shared/textfile.h"
#include "startup/spielerkontrolle.h"
#include "support/testenv.h"
#include "support/tmpfs.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
class FakeWorkstation : public Workstation {
public:
    QString hostName() override { return "ws01"; }
    qint64 processId() override { return 4711; }
    bool programRunning(qint64 p) override { return p == 999; }
    QString machineId() override { return "m1"; }
    QString bootId() override { return "b1"; }
};

void age(const QString& path, int seconds)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}
} // namespace

class FileLockTest : public QObject {
    Q_OBJECT
private slots:
    void init() { setWorkstation(&m_here); }
    void cleanup() { setWorkstation(nullptr); }
    void heldWhileTheChangeRuns();
    void foundLock_data();
    void foundLock();
    void waitLetsTimersRun();
    void fullFolderRefusesWithoutLock();

private:
    FakeWorkstation m_here;
};

void FileLockTest::heldWhileTheChangeRuns()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = dir.filePath("Klasse 1.txt.lck");
    QByteArray seen;
    QVERIFY(withFileLock(file, [&](QString*) {
        seen = TestEnv::readBytes(lock);
        return true;
    }));
    QCOMPARE(seen, lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1"));
    QVERIFY(!QFile::exists(lock));
    // What the change returns is what comes back, with its reason.
    QString error;
    QVERIFY(!withFileLock(file, [](QString* why) {
        *why = "kaputt";
        return false;
    }, &error));
    QCOMPARE(error, QString("kaputt"));
    QVERIFY(!QFile::exists(lock));
}

void FileLockTest::foundLock_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("broken");
    const QDate today = QDate::currentDate();
    QTest::newRow("another workstation, just made") << lockContent(today, "ws02", 1234, "m2", "b2") << 0 << false;
    QTest::newRow("another workstation, two minutes") << lockContent(today, "ws02", 1234, "m2", "b2") << 120 << true;
    QTest::newRow("a clone, process gone") << lockContent(today, "ws01", 1234, "m2", "b2") << 0 << false;
    QTest::newRow("this machine, process gone") << lockContent(today, "ws01", 1234, "m1", "b1") << 0 << true;
    QTest::newRow("this machine, still running") << lockContent(today, "ws01", 999, "m1", "b1") << 0 << false;
    QTest::newRow("this very process") << lockContent(today, "ws01", 4711, "m1", "b1") << 0 << false;
    QTest::newRow("this very process, two minutes") << lockContent(today, "ws01", 4711, "m1", "b1") << 120 << true;
    QTest::newRow("this machine, before a restart") << lockContent(today, "ws01", 999, "m1", "b0") << 0 << true;
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
    QTest::newRow("empty, two minutes") << QByteArray() << 120 << true;
}

void FileLockTest::foundLock()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, broken);
    QTemporaryDir dir;
    const QString file = dir.filePath("Gruppen.lst");
    TestEnv::writeBytes(FileLock::lockPathOf(file), content);
    age(FileLock::lockPathOf(file), ageSeconds);
    FileLock lock(file);
    QString error;
    QCOMPARE(lock.acquire(100, &error), broken);
    if (broken) {
        QCOMPARE(TestEnv::readBytes(lock.lockPath()), lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1"));
        lock.release();
        QVERIFY(!QFile::exists(lock.lockPath()));
    } else {
        QVERIFY(error.contains("wird gerade an einem anderen Arbeitsplatz geändert"));
        QVERIFY(error.contains("Gruppen.lst"));
        QCOMPARE(TestEnv::readBytes(lock.lockPath()), content); // not ours to remove
    }
}

// The window goes on while another workstation finishes its change.
void FileLockTest::waitLetsTimersRun()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    TestEnv::writeBytes(FileLock::lockPathOf(file), lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2"));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QTimer::singleShot(300, [&] { QFile::remove(FileLock::lockPathOf(file)); });
    FileLock lock(file);
    QVERIFY(lock.acquire(5000));
    QVERIFY(ticks >= 5);
}

void FileLockTest::fullFolderRefusesWithoutLock()
{
    QTemporaryDir dir;
    zpb::test::Tmpfs disk;
    ZPB_MOUNT_TMPFS(disk, dir.filePath("disk"), 64 * 1024);
    disk.fill();
    const QString file = disk.folder() + "/Klasse 1.txt";
    bool ran = false;
    QString error;
    QVERIFY(!withFileLock(file, [&](QString*) { return ran = true; }, &error));
    QVERIFY(!ran);
    QVERIFY(error.contains("voll oder nicht beschreibbar"));
    QVERIFY(!QFile::exists(FileLock::lockPathOf(file)));
}

QTEST_MAIN(FileLockTest)
#include "tst_filelock.moc"
