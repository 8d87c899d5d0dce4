// A wait for a short lock that another workstation holds: while the holder
// keeps it, each try only looks at it, the tries grow apart, and a lock
// freed is taken at the next look.

#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
class ThisMachine : public Workstation {
public:
    QString hostName() override { return "ws01"; }
    qint64 processId() override { return 4711; }
    bool programRunning(qint64) override { return false; }
    QString machineId() override { return "m1"; }
    QString bootId() override { return "b1"; }
    std::optional<qint64> startTime(qint64 p) override { return p == 4711 ? std::optional<qint64>(777) : std::nullopt; }
    bool runningSince(qint64, qint64) override { return false; }
};

// Saving at ws02 just now.
QByteArray ws02Lock() { return lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 555); }

// Runs `acquire` on the window's thread (whose pauses run the window) or on
// a thread of its own (which sleeps), as saves and logins do.
void runOn(bool windowThread, const std::function<void()>& acquire)
{
    if (windowThread) {
        acquire();
        return;
    }
    std::thread t(acquire);
    t.join();
}

// What the share was asked about the lock: looks at it, and its content
// files made (each made to take the lock's name).
struct Asked {
    std::atomic<int> looks{0};
    std::atomic<int> made{0};
};

void count(Asked& asked, const QString& lock)
{
    setFileFault([&asked, lock](FileStep step, const QString& path) {
        if (path != lock)
            return 0;
        if (step == FileStep::Read)
            ++asked.looks;
        else if (step == FileStep::Write)
            ++asked.made;
        return 0;
    });
}
} // namespace

class LockWaitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setWorkstation(&m_here); }
    void cleanupTestCase() { setWorkstation(nullptr); }
    void cleanup()
    {
        setFileFault({});
        forgetLocksOfThisProcess();
    }
    void liveHolderIsOnlyLookedAt_data();
    void liveHolderIsOnlyLookedAt();
    void freedLockIsTakenAtTheNextLook_data();
    void freedLockIsTakenAtTheNextLook();

private:
    ThisMachine m_here;
};

void LockWaitTest::liveHolderIsOnlyLookedAt_data()
{
    QTest::addColumn<bool>("windowThread");
    QTest::newRow("on the window's thread") << true;
    QTest::newRow("on a thread of its own") << false;
}

// Thirty workstations waiting at once must not load the file server: a
// content file is made only where the name was free at the last look, and a
// holder that keeps its lock is looked at a few times a second. The wait
// still takes its whole time.
void LockWaitTest::liveHolderIsOnlyLookedAt()
{
    QFETCH(bool, windowThread);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1_Anna.dat");
    const QString lockPath = FileLock::lockPathOf(file);
    TestEnv::writeBytes(lockPath, ws02Lock());
    const QByteArray held = TestEnv::readBytes(lockPath);
    Asked asked;
    count(asked, lockPath);
    constexpr int waitMs = 3000;
    bool had = true;
    QString error;
    qint64 took = 0;
    runOn(windowThread, [&] {
        FileLock lock(file);
        QElapsedTimer t;
        t.start();
        had = lock.acquire(waitMs, &error);
        took = t.elapsed();
    });
    QVERIFY(!had);
    QVERIFY2(error.startsWith(QString::fromUtf8("Die Datei %1 wird gerade an einem anderen Arbeitsplatz geändert")
                                  .arg(QDir::toNativeSeparators(file))),
             qPrintable(error));
    QCOMPARE(TestEnv::readBytes(lockPath), held);
    // The first try cannot know that the name is taken.
    QVERIFY2(asked.made <= 1, qPrintable(QString::number(asked.made)));
    // A few a second; a try every 20 ms would look about 100 times a second.
    QVERIFY2(asked.looks <= 8 * waitMs / 1000, qPrintable(QString::number(asked.looks)));
    QVERIFY2(asked.looks >= 3, qPrintable(QString::number(asked.looks)));
    QVERIFY2(took >= waitMs && took < waitMs + 1000, qPrintable(QString::number(took)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(lockPath).fileName()});
}

void LockWaitTest::freedLockIsTakenAtTheNextLook_data()
{
    QTest::addColumn<bool>("windowThread");
    QTest::addColumn<int>("freedAfterMs");
    QTest::newRow("freed early, on the window's thread") << true << 100;
    QTest::newRow("freed late, on the window's thread") << true << 2000;
    QTest::newRow("freed late, on a thread of its own") << false << 2000;
}

// However long the holder kept it, the lock freed is taken within one step
// of the wait: the next look finds the name free, and the lock is made then.
void LockWaitTest::freedLockIsTakenAtTheNextLook()
{
    QFETCH(bool, windowThread);
    QFETCH(int, freedAfterMs);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1_Anna.dat");
    const QString lockPath = FileLock::lockPathOf(file);
    TestEnv::writeBytes(lockPath, ws02Lock());
    Asked asked;
    count(asked, lockPath);
    std::atomic<int> looksBefore{-1};
    std::atomic<qint64> freedAt{0};
    QElapsedTimer clock;
    clock.start();
    // The holder ends its save on a thread of its own.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(freedAfterMs));
        looksBefore = asked.looks.load();
        QFile::remove(lockPath);
        freedAt = clock.elapsed();
    });
    bool had = false;
    bool ours = false;
    qint64 tookAt = 0;
    runOn(windowThread, [&] {
        FileLock lock(file);
        had = lock.acquire(5000);
        tookAt = clock.elapsed();
        ours = lockToken(TestEnv::readBytes(lockPath)) == lock.token();
    });
    holder.join();
    QVERIFY(had);
    QVERIFY(ours);
    // One look may have begun just as the holder freed it.
    QVERIFY2(asked.looks - looksBefore <= 2, qPrintable(QStringLiteral("%1 looks after it was freed").arg(asked.looks - looksBefore)));
    // A step is at most 300 ms; the rest is this machine's load.
    QVERIFY2(tookAt - freedAt < 800, qPrintable(QStringLiteral("taken %1 ms after it was freed").arg(tookAt - freedAt)));
}

QTEST_MAIN(LockWaitTest)
#include "tst_lockwait.moc"
