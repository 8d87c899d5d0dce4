// An end of the program has one time for the data folder, about ten
// seconds, shared by the save, the logout and every lock still held: a
// desktop's stop time-out never kills it before it gave back what it could.

#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/state.h"
#include "startup/form1.h"
#include "startup/programend.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <atomic>
#include <memory>
#include <optional>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

struct Session {
    TestEnv env;
    FakeAudio audio;
    Session()
    {
        audio.install();
        env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
        login().Show();
        login().Command1_Click();
    }
    Form1& login() { return Forms::get<Form1>(); }
    Form2& selection() { return Forms::get<Form2>(); }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    QString lock() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.ply"; }
    bool loggedIn() { return selection().isVisible() && login().angemeldet(); }
    // Three short locks whose releases the share refused: left to the end.
    bool leaveShortLocks()
    {
        setFileFault([](FileStep step, const QString& path) { return step == FileStep::Rename && path.endsWith(".lck") ? EIO : 0; });
        for (const char* name : {"Gruppen.lst", "Klasse 1.txt", "Profil.dat"}) {
            FileLock left(env.dataDir + "/" + name);
            if (!left.acquire(100))
                return false;
        }
        return true;
    }
};

// The share's seconds pass 20 times as fast, and a request held up moves
// them on by its time.
struct ShareClock {
    QElapsedTimer real;
    std::atomic<qint64> heldUp{0};
    ShareClock() { real.start(); }
    qint64 now() const { return real.elapsed() * 20 + heldUp; }
};

} // namespace

class EndTimeTest : public QObject {
    Q_OBJECT
private slots:
    void everyRequestFails();
    void everyRequestFailsSlowly_data();
    void everyRequestFailsSlowly();
    void everyRequestAnsweredSlowly_data();
    void everyRequestAnsweredSlowly();
    void saveWaitingForAnotherWorkstation();
};

// Jeppo logged in with an unsaved dot, three short locks left by failed
// releases, and then every request fails: the end is over within its one
// time, not after ten seconds for each thing it tries.
void EndTimeTest::everyRequestFails()
{
    Session s;
    QVERIFY(s.loggedIn());
    QElapsedTimer clock;
    clock.start();
    // The share's seconds pass 20 times as fast.
    setLockRetryClock([clock] { return clock.elapsed() * 20; });
    QVERIFY(s.leaveShortLocks());
    G().Spielstand[3][1][0] = 2;
    setFileFault([](FileStep, const QString&) { return EIO; });

    std::optional<qint64> endedAfter;
    const qint64 from = clock.elapsed() * 20;
    setProgramEndHandler([&](int) { endedAfter = clock.elapsed() * 20 - from; });
    endSession();
    setFileFault({});
    setLockRetryClock({});
    QVERIFY(endedAfter);
    QVERIFY2(*endedAfter <= kEndMs + 1500, qPrintable(QString::number(*endedAfter)));
    // The share answers again: nothing of this process stays (its next end,
    // here only a test's, gives back what the failed one could not).
    QVERIFY(releaseAllAtEnd());
    QVERIFY(!QFile::exists(s.lock()));
}

void EndTimeTest::everyRequestFailsSlowly_data()
{
    QTest::addColumn<int>("failsAfterMs");
    QTest::newRow("each request fails at once") << 0;
    QTest::newRow("each request fails after 0.5 s") << 500;
    QTest::newRow("each request fails after 1 s") << 1000;
}

// As above, but the share holds each request a while before it fails (a
// client that reconnects): the end is over within its time and the one
// request it asked last, not a request for each lock after its time.
void EndTimeTest::everyRequestFailsSlowly()
{
    QFETCH(int, failsAfterMs);
    Session s;
    QVERIFY(s.loggedIn());
    const auto clock = std::make_shared<ShareClock>();
    setLockRetryClock([clock] { return clock->now(); });
    QVERIFY(s.leaveShortLocks());
    G().Spielstand[3][1][0] = 2;
    setFileFault([clock, failsAfterMs](FileStep, const QString&) {
        clock->heldUp += failsAfterMs;
        return EIO;
    });

    std::optional<qint64> endedAfter;
    const qint64 from = clock->now();
    setProgramEndHandler([&](int) { endedAfter = clock->now() - from; });
    endSession();
    setFileFault({});
    setLockRetryClock({});
    QVERIFY(endedAfter);
    QVERIFY2(*endedAfter <= kEndMs + failsAfterMs + 1500, qPrintable(QString::number(*endedAfter)));
    QVERIFY(releaseAllAtEnd());
    QVERIFY(!QFile::exists(s.lock()));
}

void EndTimeTest::everyRequestAnsweredSlowly_data()
{
    QTest::addColumn<int>("answersAfterMs");
    QTest::newRow("each request answered after 0.5 s") << 500;
    QTest::newRow("each request answered after 1 s") << 1000;
}

// A slow share that answers every request: the end saves the child's dot
// first, then gives back its login lock, and the locks left by failed
// releases last; it asks nothing once its time is up, whatever is left.
void EndTimeTest::everyRequestAnsweredSlowly()
{
    QFETCH(int, answersAfterMs);
    Session s;
    QVERIFY(s.loggedIn());
    const auto clock = std::make_shared<ShareClock>();
    setLockRetryClock([clock] { return clock->now(); });
    QVERIFY(s.leaveShortLocks());
    G().Spielstand[3][1][0] = 2;
    // When the record took its place, and when the login lock went.
    std::optional<qint64> saved;
    std::optional<qint64> loggedOut;
    const qint64 from = clock->now();
    const QString record = s.record();
    const QString lock = s.lock();
    setFileFault([=, &saved, &loggedOut](FileStep step, const QString& path) {
        clock->heldUp += answersAfterMs;
        if (step == FileStep::Rename && path == record)
            saved = clock->now() - from;
        if (step == FileStep::Remove && path.startsWith(lock))
            loggedOut = clock->now() - from;
        return 0;
    });

    std::optional<qint64> endedAfter;
    setProgramEndHandler([&](int) { endedAfter = clock->now() - from; });
    endSession();
    setFileFault({});
    setLockRetryClock({});
    QVERIFY(endedAfter);
    QVERIFY2(*endedAfter <= kEndMs + answersAfterMs + 1500, qPrintable(QString::number(*endedAfter)));
    QVERIFY(saved);
    if (loggedOut)
        QVERIFY(*loggedOut > *saved);
    if (answersAfterMs <= 500)
        QVERIFY2(loggedOut && !QFile::exists(lock), qPrintable(loggedOut ? QString::number(*loggedOut) : QString("stays")));
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[3][1][0], int16_t(2));
    QVERIFY(releaseAllAtEnd());
}

// SIGTERM while a grading save waits for another workstation's lock on the
// record: the end waits for that holder once, within half its time, and
// not the running save's wait and its own one after the other.
void EndTimeTest::saveWaitingForAnotherWorkstation()
{
    Session s;
    QVERIFY(s.loggedIn());
    const QString held = FileLock::lockPathOf(s.record());
    QVERIFY(makeLock(held, lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 99)));
    G().Spielstand[3][1][0] = 2;
    QElapsedTimer took;
    std::optional<qint64> endedAfter;
    setProgramEndHandler([&](int) { endedAfter = took.elapsed(); });
    QTimer::singleShot(10, this, [&] {
        took.start();
        endSession();
    });
    QString why;
    SpielstandSpeichern(&why); // the grading's save of that dot
    QVERIFY(endedAfter);
    QVERIFY2(*endedAfter <= kEndMs / 2 + 1000, qPrintable(QString::number(*endedAfter)));
    QVERIFY(!s.login().angemeldet());
    QVERIFY(!QFile::exists(s.lock()));
    QVERIFY(QFile::exists(held)); // the other workstation's
}

QTEST_MAIN(EndTimeTest)
#include "tst_endtime.moc"
