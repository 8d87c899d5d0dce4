// What a short lock that could not be had is said to be busy with: a
// program of this workstation, a breaker that ended before it broke the
// lock, or another workstation.

#include "shared/lock/busy.h"
#include "shared/lock/filelock.h"
#include "shared/lock/names.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// This machine as "ws01", machine "m1", boot "b1"; whether a process runs,
// and when it started, as the real system says.
class ThisMachine : public Workstation {
public:
    QString hostName() override { return "ws01"; }
    qint64 processId() override { return m_real.processId(); }
    bool programRunning(qint64 pid) override { return m_real.programRunning(pid); }
    QString machineId() override { return "m1"; }
    QString bootId() override { return "b1"; }
    std::optional<qint64> startTime(qint64 pid) override { return m_real.startTime(pid); }
    bool runningSince(qint64 pid, qint64 start) override { return m_real.runningSince(pid, start); }

private:
    Workstation& m_real = workstation();
};

// A process of this machine: its id and when it started.
struct Process {
    qint64 pid = 0;
    qint64 start = 0;
};

// Who wrote a fixture's lock or break lock.
enum class Maker {
    None,        // not there
    LiveHere,    // another process of this machine that runs
    KilledHere,  // a process of this machine that was killed
    Elsewhere,   // another workstation
    CloneHere,   // this host name on a machine with another id
    OlderHere,   // an older version of this host: host and process only
};

QByteArray contentBy(Maker maker, const Process& live, const Process& killed)
{
    const QDate today = QDate::currentDate();
    const QByteArray token = newLockToken();
    switch (maker) {
    case Maker::None:
        break;
    case Maker::LiveHere:
        return lockContent(today, "ws01", live.pid, "m1", "b1", token, live.start);
    case Maker::KilledHere:
        return lockContent(today, "ws01", killed.pid, "m1", "b1", token, killed.start);
    case Maker::Elsewhere:
        return lockContent(today, "ws02", 1234, "m2", "b2", token);
    case Maker::CloneHere:
        return lockContent(today, "ws01", live.pid, "m9", "b9", token, live.start);
    case Maker::OlderHere:
        return today.toString("MM-dd-yyyy").toLatin1() + "\r\nws01 " + QByteArray::number(live.pid) + "\r\n";
    }
    return {};
}

void age(const QString& path, int seconds)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// The time a look reads, in ms.
qint64 mtimeMs(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// The lock and the break locks of its judgement, as a row names them.
struct Fixture {
    Maker holder;
    int lockAge; // seconds; 120 makes a short lock stale
    Maker breaker;
    int breakerAge;
    Maker nextBreaker;
};

void lay(const QString& lock, const Fixture& f, const Process& live, const Process& killed)
{
    QByteArray judged = contentBy(Maker::Elsewhere, live, killed);
    qint64 judgedMs = 1000;
    if (f.holder != Maker::None) {
        judged = contentBy(f.holder, live, killed);
        TestEnv::writeBytes(lock, judged);
        if (f.lockAge)
            age(lock, f.lockAge);
        judgedMs = mtimeMs(lock);
    }
    if (f.breaker != Maker::None) {
        const QString first = breakLockPath(lock, judged, judgedMs);
        TestEnv::writeBytes(first, contentBy(f.breaker, live, killed));
        if (f.breakerAge)
            age(first, f.breakerAge);
    }
    if (f.nextBreaker != Maker::None)
        TestEnv::writeBytes(breakLockPath(lock, judged, judgedMs, 2), contentBy(f.nextBreaker, live, killed));
}

void fixtureColumns()
{
    QTest::addColumn<Maker>("holder");
    QTest::addColumn<int>("lockAge");
    QTest::addColumn<Maker>("breaker"); // the first break lock of the lock's judgement
    QTest::addColumn<int>("breakerAge");
    QTest::addColumn<Maker>("nextBreaker"); // the second of its series
    QTest::addColumn<QString>("says");
}

QString hereText(const QString& file)
{
    return QString::fromUtf8("Die Datei %1 wird gerade von einem anderen Programm an diesem Arbeitsplatz geändert.").arg(file);
}
QString abortedText(const QString& file)
{
    return QString::fromUtf8("Die Datei %1 ist noch von einem abgebrochenen Vorgang gesperrt. Bitte in einer Minute noch einmal versuchen.")
        .arg(file);
}
QString elsewhereText(const QString& file)
{
    return QString::fromUtf8("Die Datei %1 wird gerade an einem anderen Arbeitsplatz geändert oder wurde dort geändert, bis dieser "
                             "nicht mehr antwortete. Bitte in einer Minute noch einmal versuchen.")
        .arg(file);
}
QString textFor(const QString& says, const QString& file)
{
    return says == "here" ? hereText(file) : says == "aborted" ? abortedText(file) : elsewhereText(file);
}
} // namespace

Q_DECLARE_METATYPE(Maker)

class BusyTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void namesWhatHoldsTheLock_data();
    void namesWhatHoldsTheLock();
    void lockThatCannotBeReadIsLookedAtOnce();
    void acquireThatGivesUpSaysWhatHoldsTheLock_data();
    void acquireThatGivesUpSaysWhatHoldsTheLock();

private:
    ThisMachine m_here;
    QProcess m_live;
    Process m_liveProcess;
    Process m_killedProcess;
};

void BusyTextTest::initTestCase()
{
    setWorkstation(&m_here);
    m_live.start("sleep", {"600"});
    QVERIFY(m_live.waitForStarted());
    QProcess killed;
    killed.start("sleep", {"600"});
    QVERIFY(killed.waitForStarted());
    const auto liveStart = m_here.startTime(m_live.processId());
    const auto killedStart = m_here.startTime(killed.processId());
    if (!liveStart || !killedStart)
        QSKIP("the start times of processes cannot be read here");
    m_liveProcess = {m_live.processId(), *liveStart};
    m_killedProcess = {killed.processId(), *killedStart};
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QVERIFY(m_here.runningSince(m_liveProcess.pid, m_liveProcess.start));
    QVERIFY(!m_here.runningSince(m_killedProcess.pid, m_killedProcess.start));
}

void BusyTextTest::cleanupTestCase()
{
    m_live.kill();
    m_live.waitForFinished();
    setWorkstation(nullptr);
}

void BusyTextTest::cleanup() { setFileFault({}); }

void BusyTextTest::namesWhatHoldsTheLock_data()
{
    fixtureColumns();
    QTest::newRow("another program here") << Maker::LiveHere << 0 << Maker::None << 0 << Maker::None << "here";
    QTest::newRow("another workstation") << Maker::Elsewhere << 0 << Maker::None << 0 << Maker::None << "elsewhere";
    QTest::newRow("a clone of this machine") << Maker::CloneHere << 0 << Maker::None << 0 << Maker::None << "elsewhere";
    QTest::newRow("an older version on this host") << Maker::OlderHere << 0 << Maker::None << 0 << Maker::None << "elsewhere";
    QTest::newRow("stale, nobody breaking it") << Maker::Elsewhere << 120 << Maker::None << 0 << Maker::None << "elsewhere";
    QTest::newRow("stale, its breaker here killed") << Maker::Elsewhere << 120 << Maker::KilledHere << 0 << Maker::None << "aborted";
    QTest::newRow("of a killed process, its breaker here killed")
        << Maker::KilledHere << 0 << Maker::KilledHere << 0 << Maker::None << "aborted";
    QTest::newRow("stale, its breaker here at work") << Maker::Elsewhere << 120 << Maker::LiveHere << 0 << Maker::None << "here";
    QTest::newRow("stale, a breaker elsewhere at work") << Maker::Elsewhere << 120 << Maker::Elsewhere << 0 << Maker::None
                                                        << "elsewhere";
    // A breaker has about ten seconds for all its requests.
    QTest::newRow("stale, a breaker elsewhere long ended") << Maker::Elsewhere << 120 << Maker::Elsewhere << 30 << Maker::None
                                                           << "aborted";
    QTest::newRow("stale, a breaker elsewhere a minute old") << Maker::Elsewhere << 120 << Maker::Elsewhere << 90 << Maker::None
                                                             << "aborted";
    QTest::newRow("stale, the first breaker killed, the next at work here")
        << Maker::Elsewhere << 120 << Maker::KilledHere << 0 << Maker::LiveHere << "here";
    QTest::newRow("stale, the first breaker killed, the next killed too")
        << Maker::Elsewhere << 120 << Maker::KilledHere << 0 << Maker::KilledHere << "aborted";
    // What was left of an earlier break blocks nothing: the lock is free.
    QTest::newRow("gone, a break lock of an earlier break") << Maker::None << 0 << Maker::KilledHere << 0 << Maker::None
                                                            << "elsewhere";
    QTest::newRow("gone") << Maker::None << 0 << Maker::None << 0 << Maker::None << "elsewhere";
}

void BusyTextTest::namesWhatHoldsTheLock()
{
    QFETCH(Maker, holder);
    QFETCH(int, lockAge);
    QFETCH(Maker, breaker);
    QFETCH(int, breakerAge);
    QFETCH(Maker, nextBreaker);
    QFETCH(QString, says);
    TestEnv env;
    env.makeDataFolder();
    const QString file = env.dataDir + "/Klasse 1.txt";
    const QString lock = shortLockPath(file);
    lay(lock, {holder, lockAge, breaker, breakerAge, nextBreaker}, m_liveProcess, m_killedProcess);
    QCOMPARE(lockimpl::busyText(lock), textFor(says, QDir::toNativeSeparators(file)));
}

// The message is made once the wait is over: the lock is asked once, not
// for the time a share has to answer.
void BusyTextTest::lockThatCannotBeReadIsLookedAtOnce()
{
    TestEnv env;
    env.makeDataFolder();
    const QString file = env.dataDir + "/Gruppen.lst";
    const QString lock = shortLockPath(file);
    TestEnv::writeBytes(lock, contentBy(Maker::LiveHere, m_liveProcess, m_killedProcess));
    int reads = 0;
    setFileFault([&](FileStep step, const QString& path) {
        if (step != FileStep::Read || path != lock)
            return 0;
        ++reads;
        return EIO;
    });
    QCOMPARE(lockimpl::busyText(lock), elsewhereText(QDir::toNativeSeparators(file)));
    QCOMPARE(reads, 1);
}

// Rows where the acquire waits in vain: the holder or the breaker does not give way.
void BusyTextTest::acquireThatGivesUpSaysWhatHoldsTheLock_data()
{
    fixtureColumns();
    QTest::newRow("another program here") << Maker::LiveHere << 0 << Maker::None << 0 << Maker::None << "here";
    QTest::newRow("another workstation") << Maker::Elsewhere << 0 << Maker::None << 0 << Maker::None << "elsewhere";
    QTest::newRow("stale, its breaker here at work") << Maker::Elsewhere << 120 << Maker::LiveHere << 0 << Maker::None << "here";
    QTest::newRow("stale, a breaker elsewhere long ended") << Maker::Elsewhere << 120 << Maker::Elsewhere << 30 << Maker::None
                                                           << "aborted";
}

void BusyTextTest::acquireThatGivesUpSaysWhatHoldsTheLock()
{
    QFETCH(Maker, holder);
    QFETCH(int, lockAge);
    QFETCH(Maker, breaker);
    QFETCH(int, breakerAge);
    QFETCH(Maker, nextBreaker);
    QFETCH(QString, says);
    TestEnv env;
    env.makeDataFolder();
    const QString file = env.dataDir + "/Klasse 1.txt";
    const QString lockPath = shortLockPath(file);
    lay(lockPath, {holder, lockAge, breaker, breakerAge, nextBreaker}, m_liveProcess, m_killedProcess);
    const QByteArray held = TestEnv::readBytes(lockPath);
    FileLock lock(file);
    QString error;
    QVERIFY(!lock.acquire(200, &error));
    QCOMPARE(error, textFor(says, QDir::toNativeSeparators(file)));
    QCOMPARE(TestEnv::readBytes(lockPath), held);
}

QTEST_MAIN(BusyTextTest)
#include "tst_busytext.moc"
