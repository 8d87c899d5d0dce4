#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/platform/host.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/programend.h"
#include "shared/lock/filelock.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"
#include "support/tmpfs.h"
#include "shared/platform/files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;
using zpb::test::Tmpfs;

namespace {

// The login window on screen with "Klasse 1" and Jeppo chosen.
struct Screen {
    TestEnv env;
    FakeAudio audio;
    Screen()
    {
        audio.install();
        env.makeDataFolder({"Klasse 1"}, {"Jeppo", "Mira"});
        login().Show();
    }
    Form1& login() { return Forms::get<Form1>(); }
    QString lock() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.ply"; }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    bool loggedIn() { return Forms::get<Form2>().isVisible() && !login().isVisible(); }
};

class FakeWorkstation : public Workstation {
public:
    QString host = "ws01";
    qint64 pid = 4711;
    QString machine = "m1";
    QString boot = "b1";
    QList<qint64> running;
    QString hostName() override { return host; }
    qint64 processId() override { return pid; }
    bool programRunning(qint64 p) override { return running.contains(p); }
    QString machineId() override { return machine; }
    QString bootId() override { return boot; }
};

QString firstLineOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}

// The date and holder lines of a lock, after checking that it holds a token.
QByteArray holderLines(const QByteArray& lock)
{
    if (lockToken(lock).size() != 32)
        return "no token: " + lock;
    return lock.left(lock.indexOf("\r\n", lock.indexOf("\r\n") + 2) + 2);
}

// This machine's ids as the system has them.
QString realIds() { return firstLineOf("/etc/machine-id") + " " + firstLineOf("/proc/sys/kernel/random/boot_id"); }

void age(const QString& path, int seconds)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// This test program run a second time: it logs Jeppo in on the data folder
// named in the environment, earns a dot in memory only, says so and waits.
// In the mode "killed writing" it is killed right after creating the lock.
const char* kChildMode = "ZPB_LOGIN_CHILD";
const char* kKilledWriting = "killed writing";
// Closes the selection window, its last one, once logged in.
const char* kClosesItsWindow = "closes its window";
const QByteArray kReady = "angemeldet";

int runLoggedInChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    G().Programmordner = qEnvironmentVariable("ZPB_CHILD_PROGRAM");
    G().Lokalordner = qEnvironmentVariable("ZPB_CHILD_LOCAL");
    G().Speicherpfad = qEnvironmentVariable("ZPB_CHILD_DATA");
    setMessageAnswerer([](const ShownMessage& m) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(m.text));
        return vbOK;
    });
    installSessionEnd();
    if (qEnvironmentVariable(kChildMode) == QLatin1String(kKilledWriting))
        setFileFault([](FileStep step, const QString& path) {
            if (step == FileStep::Write && path.endsWith(".ply"))
                ::raise(SIGKILL);
            return 0;
        });
    Form1& login = Forms::get<Form1>();
    login.Show();
    login.List2->setListIndex(0);
    login.Command1_Click();
    if (!login.angemeldet())
        return 3;
    G().Spielstand[3][7][0] = 2;
    std::printf("%s\n", kReady.constData());
    std::fflush(stdout);
    // As the window manager asks it (Alt+F4): the selection window, the only one shown.
    if (qEnvironmentVariable(kChildMode) == QLatin1String(kClosesItsWindow))
        QTimer::singleShot(0, [] { QCoreApplication::postEvent(Forms::get<Form2>().windowHandle(), new QCloseEvent); });
    return app.exec();
}

// The child program logged in on the screen's data folder.
struct Child {
    QProcess process;
    explicit Child(const TestEnv& env, const QString& mode = "1")
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(kChildMode, mode);
        e.insert("ZPB_CHILD_PROGRAM", env.programDir);
        e.insert("ZPB_CHILD_LOCAL", env.localDir);
        e.insert("ZPB_CHILD_DATA", env.dataDir);
        e.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(e);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool loggedIn()
    {
        QByteArray out;
        while (!out.contains(kReady)) {
            if (!process.waitForReadyRead(60000))
                return false;
            out += process.readAllStandardOutput();
        }
        return true;
    }
    bool end(int sig)
    {
        ::kill(static_cast<pid_t>(process.processId()), sig);
        return process.waitForFinished(60000);
    }
};

int16_t savedDot(const QString& record, int s, int k)
{
    auto numbers = readNumbers(record, 441);
    return numbers ? int16_t(numbers->at(s * 63 + k * 3)) : int16_t(-1);
}

} // namespace

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoginWritesLockAndRecord();
    void secondLoginIsRefused_data();
    void secondLoginIsRefused();
    void otherLetterCaseOnTheShare_data();
    void otherLetterCaseOnTheShare();
    void logoutDeletesLockAndChildMayComeBack();
    void logoutLeavesTheLockOfALaterLogin_data();
    void logoutLeavesTheLockOfALaterLogin();
    void lockThatCannotBeCreatedStopsLogin();
    void recordThatCannotBeReadStopsLogin();
    void damagedRecordIsToldAtLogin();
    void loginLockAndResetAreMadeUnderTheRecordLock();
    void shareAnswersTheLinkOtherwise_data();
    void shareAnswersTheLinkOtherwise();
    void staleLock_data();
    void staleLock();
    void staleLockOfThisWorkstationIsRemovedAtLogin();
    void runningProgramIsToldFromReusedId();
    void endedByTheSystemLogsOut_data();
    void endedByTheSystemLogsOut();
    void killedProgramLocksOutOnlyOtherWorkstations();
    void emptyLockIsStaleAfterAMinute_data();
    void emptyLockIsStaleAfterAMinute();
    void killWhileMakingTheLockLocksNobodyOut();
    void endDuringTheLogin_data();
    void endDuringTheLogin();
    void fullOrReadOnlyFolderRefusesLoginWithoutLock_data();
    void fullOrReadOnlyFolderRefusesLoginWithoutLock();
    void loginLockNotMadeNamesTheCause_data();
    void loginLockNotMadeNamesTheCause();
    void childDeletedMeanwhile_data();
    void childDeletedMeanwhile();
    void lostAnswerIsNotAnotherLogin_data();
    void lostAnswerIsNotAnotherLogin();
};

void LoginTest::firstLoginWritesLockAndRecord()
{
    Screen s;
    QCOMPARE(G().Spielername, QString("Jeppo"));
    G().Hilfefortsetzung = True;
    s.login().Command1_Click();

    const QByteArray lock = TestEnv::readBytes(s.lock());
    QCOMPARE(holderLines(lock), QDate::currentDate().toString("MM-dd-yyyy").toLatin1() + "\r\n" + QSysInfo::machineHostName().toLatin1()
                       + " " + QByteArray::number(QCoreApplication::applicationPid()) + " " + realIds().toLatin1() + "\r\n");
    QCOMPARE(QFileInfo(s.record()).size(), 2205);
    QCOMPARE(G().Spielstand[0][0][0], int16_t(1));
    QVERIFY(s.loggedIn());
    QCOMPARE(Forms::screen(), &Forms::get<Form2>());
    QVERIFY(!s.login().Timer2->isActive());
    QCOMPARE(G().Hilfefortsetzung, False);
    QCOMPARE(G().Tonlaeuft, False); // the welcome sound was stopped
    QCOMPARE(Forms::get<Form2>().List1->ListIndex(), 0);
    QCOMPARE(Forms::get<Form2>().Label2[14]->text(), QString("Jeppo hört ... zu"));
    QVERIFY(!G().Tonordner.isEmpty());
    QVERIFY(s.env.messages.isEmpty());
}

void LoginTest::secondLoginIsRefused_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("lockName");
    QTest::newRow("logged in elsewhere") << false << "Klasse 1_Jeppo.ply";
    QTest::newRow("lock in another letter case") << false << "KLASSE 1_jeppo.PLY";
    QTest::newRow("lock that cannot be read") << true << "Klasse 1_Jeppo.ply";
}

void LoginTest::secondLoginIsRefused()
{
    QFETCH(bool, unreadable);
    QFETCH(QString, lockName);
    Screen s;
    const QString lock = s.env.dataDir + "/Memo/" + lockName;
    if (unreadable)
        QVERIFY(QDir().mkpath(lock));
    else
        TestEnv::writeBytes(lock, "01-02-2026\r\n");
    s.login().Command1_Click();

    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(m.Meldungstext->Text(), QString("Spielerkontrolle:\r\nJeppo ist bereits im Spiel.\r\n\r\nDoppelte Anmeldung ist nicht möglich!"));
    QCOMPARE(G().Meldungston1.toInt(), 100);
    QCOMPARE(G().Meldungston2.toInt(), 100);
    QVERIFY(s.audio.played.size() == 1); // only the welcome sound: the refusal is silent
    m.Command1_Click();
    QVERIFY(s.login().isVisible());
    QVERIFY(s.login().Timer2->isActive());
    QVERIFY(!Forms::get<Form2>().isVisible());
    if (!unreadable)
        QCOMPARE(TestEnv::readBytes(lock), QByteArray("01-02-2026\r\n"));
    QCOMPARE(QDir(s.env.dataDir + "/Memo").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{lockName});
}

void LoginTest::otherLetterCaseOnTheShare_data()
{
    QTest::addColumn<QString>("memo");   // the record folder as spelt on the share
    QTest::addColumn<QString>("record"); // the record's name there; empty: none yet
    QTest::newRow("folder") << "MEMO" << "";
    QTest::newRow("record") << "Memo" << "klasse 1_JEPPO.dat";
    QTest::newRow("folder and record") << "memo" << "KLASSE 1_jeppo.DAT";
}

// Lock and record are made, read, saved and removed where they are, in the
// spelling they have; nothing is made a second time beside them.
void LoginTest::otherLetterCaseOnTheShare()
{
    QFETCH(QString, memo);
    QFETCH(QString, record);
    Screen s;
    const QString folder = s.env.dataDir + "/" + memo;
    if (memo != "Memo")
        QVERIFY(QDir(s.env.dataDir).rename("Memo", memo));
    if (!record.isEmpty()) {
        SpielstandArray a = Ausgangszustand();
        a[0][1][0] = 2;
        QStringList lines;
        for (const auto& e : a)
            for (const auto& k : e)
                for (int16_t v : k)
                    lines << printNumber(v);
        TestEnv::writeFile(folder + "/" + record, lines);
    }
    s.login().Command1_Click();
    QVERIFY(s.env.messages.isEmpty());
    QVERIFY(s.loggedIn());
    const QString recordName = record.isEmpty() ? QString("Klasse 1_Jeppo.dat") : record;
    QStringList made = QDir(folder).entryList(QDir::Files);
    made.sort();
    QStringList expected{"Klasse 1_Jeppo.ply", recordName};
    expected.sort();
    QCOMPARE(made, expected);
    QCOMPARE(G().Spielstand[0][1][0], int16_t(record.isEmpty() ? 1 : 2));

    G().Spielstand[0][2][0] = 2;
    Forms::get<Form2>().Command6_Click();
    QVERIFY(s.env.messages.isEmpty());
    QVERIFY(s.login().isVisible());
    QCOMPARE(QDir(s.env.dataDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).filter("memo", Qt::CaseInsensitive),
             QStringList{memo});
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{recordName});
    const auto saved = readNumbers(folder + "/" + recordName, 441);
    QVERIFY(saved);
    QCOMPARE(saved->at(2 * 3), 2.0); // episode 1, exercise 3
}

void LoginTest::logoutDeletesLockAndChildMayComeBack()
{
    Screen s;
    s.login().Command1_Click();
    QVERIFY(QFile::exists(s.lock()));
    s.login().SpielerAbmeldung();
    QVERIFY(!QFile::exists(s.lock()));
    // Already gone (the repair deleted it): nothing happens, nothing is shown.
    s.login().SpielerAbmeldung();
    QVERIFY(s.env.messages.isEmpty());

    Forms::get<Form2>().Hide();
    s.login().Show();
    s.login().Command1_Click();
    QVERIFY(s.loggedIn());
    QVERIFY(QFile::exists(s.lock()));
}

void LoginTest::logoutLeavesTheLockOfALaterLogin_data()
{
    QTest::addColumn<QByteArray>("found"); // the lock at logout
    QTest::addColumn<bool>("deleted");
    const QDate today = QDate::currentDate();
    QTest::newRow("its own") << QByteArray() << true;
    // Only the token tells the lock this login made.
    QTest::newRow("this process, another token") << lockContent(today, "ws01", 4711, "m1", "b1", QByteArray(32, 'a')) << false;
    QTest::newRow("this process, no token") << lockContent(today, "ws01", 4711, "m1", "b1") << false;
    QTest::newRow("older one-line lock") << QByteArray("12-01-2026\r\n") << false;
    QTest::newRow("older two-field lock") << QByteArray("12-01-2026\r\nws01 4711\r\n") << false;
    QTest::newRow("another workstation") << lockContent(today, "ws02", 4711, "m2", "b2") << false;
    QTest::newRow("another program here") << lockContent(today, "ws01", 999, "m1", "b1") << false;
    QTest::newRow("a clone with the same process id") << lockContent(today, "ws01", 4711, "m2", "b2") << false;
}

void LoginTest::logoutLeavesTheLockOfALaterLogin()
{
    QFETCH(QByteArray, found);
    QFETCH(bool, deleted);
    Screen s;
    FakeWorkstation here;
    setWorkstation(&here);
    s.login().Command1_Click();
    QVERIFY(s.loggedIn());
    // The teacher's repair deleted Jeppo's lock meanwhile and another login made its own.
    if (!found.isEmpty())
        TestEnv::writeBytes(s.lock(), found);
    Forms::get<Form2>().Command6_Click();
    setWorkstation(nullptr);
    QVERIFY(s.login().isVisible());
    QCOMPARE(QFile::exists(s.lock()), !deleted);
    QVERIFY(s.env.messages.isEmpty());
}

void LoginTest::lockThatCannotBeCreatedStopsLogin()
{
    Screen s;
    QVERIFY(QDir(s.env.dataDir + "/Memo").removeRecursively());
    s.login().Command1_Click();
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.startsWith("Die Anmeldung ist im Moment nicht möglich"));
    QVERIFY(s.login().isVisible());
    QVERIFY(!Forms::get<Form2>().isVisible());
    QVERIFY(s.login().Timer2->isActive());
}

void LoginTest::recordThatCannotBeReadStopsLogin()
{
    Screen s;
    QVERIFY(QDir().mkpath(s.record())); // in the way, cannot be opened
    s.login().Command1_Click();
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.contains("Klasse 1_Jeppo.dat"));
    QVERIFY(!QFile::exists(s.lock())); // not logged in, so no lock is left
    QVERIFY(s.login().isVisible());
    QVERIFY(!Forms::get<Form2>().isVisible());
    QVERIFY(s.login().Timer2->isActive());
    QVERIFY(QFileInfo(s.record()).isDir());
}

void LoginTest::damagedRecordIsToldAtLogin()
{
    Screen s;
    TestEnv::writeBytes(s.record(), "1\r\n2\r\nkaputt\r\n");
    s.login().Command1_Click();
    QVERIFY(s.loggedIn());
    QCOMPARE(s.env.messages.size(), 1);
    QCOMPARE(s.env.messages[0].flags, vbExclamation);
    QVERIFY(s.env.messages[0].text.contains(QString::fromUtf8("Jeppo (Klasse 1) war beschädigt")));
    const QStringList copies = QDir(s.env.dataDir + "/Memo").entryList({"*.defekt"});
    QCOMPARE(copies.size(), 1);
    QVERIFY(s.env.messages[0].text.contains(copies[0]));
    QCOMPARE(TestEnv::readBytes(s.env.dataDir + "/Memo/" + copies[0]), QByteArray("1\r\n2\r\nkaputt\r\n"));
}

void LoginTest::loginLockAndResetAreMadeUnderTheRecordLock()
{
    Screen s;
    TestEnv::writeBytes(s.record(), "kaputt\r\n");
    QStringList writtenUnderLock, writtenWithout;
    setFileFault([&](FileStep step, const QString& path) {
        if (step == FileStep::Write && !path.endsWith(".lck"))
            (QFile::exists(s.record() + ".lck") ? writtenUnderLock : writtenWithout) << QFileInfo(path).fileName();
        return 0;
    });
    s.login().Command1_Click();
    setFileFault({});
    QVERIFY(s.loggedIn());
    QCOMPARE(writtenWithout, QStringList());
    QCOMPARE(writtenUnderLock.size(), 3);
    QCOMPARE(writtenUnderLock[0], QString("Klasse 1_Jeppo.ply"));
    QVERIFY(writtenUnderLock[1].endsWith(".defekt"));
    QCOMPARE(writtenUnderLock[2], QString("Klasse 1_Jeppo.dat"));
    QVERIFY(!QFile::exists(s.record() + ".lck"));
    QVERIFY(G().Spielstand == Ausgangszustand());
}

void LoginTest::shareAnswersTheLinkOtherwise_data()
{
    // What the share answers when a lock's content file takes the lock's
    // name, the record's short lock and the login lock alike.
    QTest::addColumn<QString>("answer");
    QTest::newRow("EACCES on every link (no hard links)") << "EACCES";
    QTest::newRow("one EIO on link") << "EIO";
    QTest::newRow("link done but answered EEXIST") << "EEXIST";
}

// The child goes in at once: no wait for a holder, no "already playing",
// nothing left beside the locks.
void LoginTest::shareAnswersTheLinkOtherwise()
{
    QFETCH(QString, answer);
    Screen s;
    QHash<QString, int> calls; // per lock: a link, then an exclusive rename where links are refused
    setFileFault([&](FileStep step, const QString& path) {
        if (step != FileStep::Link)
            return 0;
        const int call = ++calls[path];
        if (answer == "EACCES")
            return call % 2 ? EACCES : 0;
        if (call > 1)
            return 0;
        if (answer == "EIO")
            return EIO;
        const QFileInfo lock(path);
        for (const QString& name : lock.dir().entryList(QDir::Files))
            if (isWriteLitterOf(name, lock.fileName()))
                return ::link(QFile::encodeName(lock.dir().filePath(name)).constData(), QFile::encodeName(path).constData()) == 0
                         ? EEXIST
                         : errno;
        return ENOENT;
    });
    QElapsedTimer took;
    took.start();
    s.login().Command1_Click();
    setFileFault({});
    QVERIFY(took.elapsed() < 2000);
    QVERIFY(s.env.messages.isEmpty());
    QVERIFY(!Forms::get<Meldung>().isVisible());
    QVERIFY(s.loggedIn());
    QVERIFY(calls.contains(s.lock()) && calls.contains(s.record() + ".lck"));
    QCOMPARE(QDir(s.env.dataDir + "/Memo").entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Klasse 1_Jeppo.dat", "Klasse 1_Jeppo.ply"}));
    const QByteArray made = TestEnv::readBytes(s.lock());
    QCOMPARE(lockToken(made).size(), 32);
    QVERIFY(!isOtherLogin(made, workstation()));
}

void LoginTest::staleLock_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stale");
    QTest::newRow("this workstation, process gone") << QByteArray("12-01-2026\r\nws01 1234 m1 b1\r\n") << true;
    QTest::newRow("this very process") << QByteArray("12-01-2026\r\nws01 4711 m1 b1\r\n") << true;
    QTest::newRow("host in other letter case") << QByteArray("12-01-2026\r\nWS01 1234 m1 b1\r\n") << true;
    QTest::newRow("host with a blank") << QByteArray("12-01-2026\r\nws 01 1234 m1 b1\r\n") << false;
    QTest::newRow("this workstation, still running") << QByteArray("12-01-2026\r\nws01 999 m1 b1\r\n") << false;
    QTest::newRow("another workstation") << QByteArray("12-01-2026\r\nws02 1234 m2 b2\r\n") << false;
    // Cloned computers share the host name: a live lock of the clone is not stale.
    QTest::newRow("clone: same host, other machine id") << QByteArray("12-01-2026\r\nws01 1234 m2 b2\r\n") << false;
    QTest::newRow("clone: same host and boot, other machine") << QByteArray("12-01-2026\r\nws01 1234 m2 b1\r\n") << false;
    QTest::newRow("restarted: other boot, id reused") << QByteArray("12-01-2026\r\nws01 999 m1 b0\r\n") << true;
    QTest::newRow("restarted, this process id") << QByteArray("12-01-2026\r\nws01 4711 m1 b0\r\n") << true;
    QTest::newRow("boot unknown then, still running") << QByteArray("12-01-2026\r\nws01 999 m1 -\r\n") << false;
    QTest::newRow("no machine id then") << QByteArray("12-01-2026\r\nws01 1234 - b1\r\n") << false;
    QTest::newRow("older two-field lock, process gone") << QByteArray("12-01-2026\r\nws01 1234\r\n") << false;
    QTest::newRow("older lock, date only") << QByteArray("12-01-2026\r\n") << false;
    QTest::newRow("no process id") << QByteArray("12-01-2026\r\nws01\r\n") << false;
    QTest::newRow("process id not a number") << QByteArray("12-01-2026\r\nws01 x12\r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void LoginTest::staleLock()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, stale);
    FakeWorkstation here;
    here.running = {999};
    QCOMPARE(isStaleLock(content, here), stale);
    // Without a machine id of its own this machine cannot tell a clone.
    here.machine.clear();
    QVERIFY(!isStaleLock(content, here));
}

void LoginTest::staleLockOfThisWorkstationIsRemovedAtLogin()
{
    Screen s;
    FakeWorkstation here;
    setWorkstation(&here);
    TestEnv::writeBytes(s.lock(), "12-01-2026\r\nws01 1234 m1 b1\r\n");
    s.login().Command1_Click();
    setWorkstation(nullptr);
    QVERIFY(s.loggedIn());
    QCOMPARE(holderLines(TestEnv::readBytes(s.lock())), lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1"));
    QVERIFY(s.env.messages.isEmpty());
}

void LoginTest::runningProgramIsToldFromReusedId()
{
    Workstation& real = workstation();
    QVERIFY(real.programRunning(QCoreApplication::applicationPid()));
    // Another program under the id: the lock's program is gone.
    QProcess other;
    other.start("sleep", {"30"});
    QVERIFY(other.waitForStarted());
    QVERIFY(!real.programRunning(other.processId()));
    other.kill();
    other.waitForFinished();
    QVERIFY(!real.programRunning(other.processId()));
}

void LoginTest::endedByTheSystemLogsOut_data()
{
    QTest::addColumn<int>("sig"); // 0: the program's last window is closed
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("last window closed") << 0;
}

void LoginTest::endedByTheSystemLogsOut()
{
    QFETCH(int, sig);
    Screen s;
    Child child(s.env, sig ? "1" : kClosesItsWindow);
    QVERIFY(child.loggedIn());
    if (sig) {
        QCOMPARE(readLines(s.lock())->mid(0, 2), (QStringList{QDate::currentDate().toString("MM-dd-yyyy"),
                                                    QSysInfo::machineHostName() + " " + QString::number(child.process.processId())
                                                        + " " + realIds()}));
        QCOMPARE(savedDot(s.record(), 3, 7), int16_t(0));
        QVERIFY(child.end(sig));
    } else {
        QVERIFY(child.process.waitForFinished(60000));
    }
    QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.process.exitCode(), 0);
    QVERIFY(!QFile::exists(s.lock()));
    QCOMPARE(savedDot(s.record(), 3, 7), int16_t(2)); // saved as by "zurück"
}

void LoginTest::killedProgramLocksOutOnlyOtherWorkstations()
{
    Screen s;
    Child child(s.env);
    QVERIFY(child.loggedIn());
    QVERIFY(child.end(SIGKILL));
    const QByteArray left = TestEnv::readBytes(s.lock());
    QVERIFY(!left.isEmpty());

    // Another workstation still finds Jeppo logged in.
    FakeWorkstation other;
    other.host = "anderer-rechner";
    setWorkstation(&other);
    s.login().Command1_Click();
    setWorkstation(nullptr);
    QVERIFY(!s.loggedIn());
    QVERIFY(Forms::get<Meldung>().isVisible());
    QVERIFY(Forms::get<Meldung>().Meldungstext->Text().contains("ist bereits im Spiel"));
    QCOMPARE(TestEnv::readBytes(s.lock()), left);
    Forms::get<Meldung>().Command1_Click();

    // This workstation: the lock is stale, the login goes in.
    s.login().Command1_Click();
    QVERIFY(s.loggedIn());
    QCOMPARE(holderLines(TestEnv::readBytes(s.lock())), holderLines(lockContent(QDate::currentDate(), workstation())));
}

void LoginTest::emptyLockIsStaleAfterAMinute_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("goesIn");
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
    QTest::newRow("empty, 50 s") << QByteArray() << 50 << false;
    QTest::newRow("empty, two minutes") << QByteArray() << 120 << true;
    QTest::newRow("empty, a week") << QByteArray() << 7 * 86400 << true;
    // Only an empty lock tells its age: a written one is live until its holder is gone.
    QTest::newRow("another workstation's, two minutes") << lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2") << 120 << false;
    QTest::newRow("date only, two minutes") << QByteArray("12-01-2026\r\n") << 120 << false;
}

void LoginTest::emptyLockIsStaleAfterAMinute()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, goesIn);
    Screen s;
    TestEnv::writeBytes(s.lock(), content);
    age(s.lock(), ageSeconds);
    s.login().Command1_Click();
    QCOMPARE(s.loggedIn(), goesIn);
    QCOMPARE(Forms::get<Meldung>().isVisible(), !goesIn);
    if (goesIn)
        QCOMPARE(holderLines(TestEnv::readBytes(s.lock())), holderLines(lockContent(QDate::currentDate(), workstation())));
    else
        Forms::get<Meldung>().Command1_Click();
}

void LoginTest::killWhileMakingTheLockLocksNobodyOut()
{
    Screen s;
    Child child(s.env, kKilledWriting);
    QVERIFY(child.process.waitForFinished(60000));
    QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    // The lock was not whole yet, so it is not there: only the file it was
    // being written into, which the litter sweep takes.
    QVERIFY(!QFile::exists(s.lock()));
    const QStringList left = QDir(s.env.dataDir + "/Memo").entryList({"Klasse 1_Jeppo.ply*"}, QDir::Files);
    QCOMPARE(left.size(), 1);
    QVERIFY(isWriteLitterOf(left[0], "Klasse 1_Jeppo.ply"));
    s.login().Command1_Click();
    QVERIFY(s.loggedIn());
    QVERIFY(s.env.messages.isEmpty());
    QVERIFY(s.login().SpielerAbmeldung());

    // An empty lock of an older version killed while writing it: just made,
    // it may be a login about to write its lines.
    TestEnv::writeBytes(s.lock(), QByteArray());
    Forms::get<Form2>().Hide();
    s.login().Show();
    s.login().Command1_Click();
    QVERIFY(!s.loggedIn());
    QVERIFY(Forms::get<Meldung>().isVisible());
    Forms::get<Meldung>().Command1_Click();

    // A minute on, it is stale on every workstation.
    age(s.lock(), 61);
    FakeWorkstation other;
    other.host = "anderer-rechner";
    setWorkstation(&other);
    s.login().Command1_Click();
    setWorkstation(nullptr);
    QVERIFY(s.loggedIn());
    QVERIFY(s.env.messages.isEmpty());
}

void LoginTest::endDuringTheLogin_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<QStringList>("locksAtEnd"); // the lock files in Memo as the process ends
    // The share answers the release's set-aside with EIO for 1.5 s; the end
    // comes 0.3 s into it.
    QTest::newRow("release of the record's short lock tried again") << "release" << QStringList();
    QTest::newRow("message on a damaged record") << "message" << QStringList();
    // Another workstation's, which it releases a moment after the end: the
    // login goes on (only in a test) and must not keep what it makes then.
    QTest::newRow("record's short lock waited for") << "wait" << QStringList{"Klasse 1_Jeppo.dat.lck"};
}

// The desktop session ends while the login lets events run: the process
// ends without a lock of its own left behind, and the login goes no further.
void LoginTest::endDuringTheLogin()
{
    QFETCH(QString, during);
    QFETCH(QStringList, locksAtEnd);
    Screen s;
    const QString memo = s.env.dataDir + "/Memo";
    const QString shortLock = FileLock::lockPathOf(s.record());
    const auto lockFiles = [&] {
        QStringList found;
        for (const QString& name : QDir(memo).entryList(QDir::Files | QDir::Hidden))
            if (lockFileName(name) != LockFileName::None)
                found << name;
        return found;
    };
    QList<QStringList> ends; // what each end left
    setProgramEndHandler([&](int) { ends << lockFiles(); });
    QElapsedTimer refused;
    if (during == "release") {
        setFileFault([&](FileStep step, const QString& path) {
            if (step != FileStep::Rename || path != shortLock)
                return 0;
            if (!refused.isValid()) {
                refused.start();
                QTimer::singleShot(300, qApp, [] { endSession(); });
            }
            return refused.elapsed() < 1500 ? EIO : 0;
        });
    } else if (during == "message") {
        TestEnv::writeBytes(s.record(), "1\r\n2\r\nkaputt\r\n");
        setMessageAnswerer([&](const ShownMessage& m) {
            s.env.messages << m;
            endSession();
            return vbOK;
        });
    } else {
        QVERIFY(makeLock(shortLock, lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 99)));
        QTimer::singleShot(0, qApp, [&] {
            endSession();
            QFile::remove(shortLock);
        });
    }
    QElapsedTimer took;
    took.start();
    s.login().Command1_Click();
    setFileFault({});

    QCOMPARE(ends, QList<QStringList>{locksAtEnd});
    if (during == "release")
        QVERIFY(took.elapsed() >= 1500); // the end waited for the share
    if (during == "message")
        QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(!s.login().angemeldet());
    QVERIFY(!Forms::get<Form2>().isVisible());
    QCOMPARE(lockFiles(), QStringList());
}

void LoginTest::fullOrReadOnlyFolderRefusesLoginWithoutLock_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("staleLock"); // left by a killed program of this workstation
    QTest::newRow("full") << false << false;
    QTest::newRow("read-only") << true << false;
    // Not "already playing": the folder is what keeps the child out.
    QTest::newRow("full, stale lock") << false << true;
    QTest::newRow("read-only, stale lock") << true << true;
}

void LoginTest::fullOrReadOnlyFolderRefusesLoginWithoutLock()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, staleLock);
    Screen s;
    FakeWorkstation here;
    setWorkstation(&here);
    Tmpfs disk;
    ZPB_MOUNT_TMPFS(disk, s.env.dataDir + "/Memo", 64 * 1024);
    const QByteArray left = lockContent(QDate::currentDate(), "ws01", 1234, "m1", "b1", QByteArray(32, 'e'));
    if (staleLock)
        TestEnv::writeBytes(s.lock(), left);
    if (readOnly)
        QVERIFY(disk.remountReadOnly());
    else
        disk.fill();
    s.login().Command1_Click();
    setWorkstation(nullptr);
    QVERIFY(!s.loggedIn());
    QVERIFY(!Forms::get<Meldung>().isVisible());
    QCOMPARE(QFile::exists(s.lock()), staleLock);
    if (staleLock)
        QCOMPARE(TestEnv::readBytes(s.lock()), left);
    QCOMPARE(s.env.messages.size(), 1);
    QCOMPARE(s.env.messages[0].flags, vbExclamation);
    QVERIFY(s.env.messages[0].text.startsWith("Die Anmeldung ist im Moment nicht möglich"));
    // The record's short lock, under which the login lock is made, is the first file the login cannot create.
    QVERIFY(s.env.messages[0].text.contains(QDir::toNativeSeparators(s.record() + ".lck")));
    QVERIFY(s.env.messages[0].text.endsWith("Der Datenordner ist voll oder nicht beschreibbar."));
    QVERIFY(s.login().Timer2->isActive());

    // Room again: the same child goes in.
    if (readOnly)
        QVERIFY(disk.remountWritable());
    else
        disk.unfill();
    setWorkstation(&here);
    s.login().Command1_Click();
    setWorkstation(nullptr);
    QVERIFY(s.loggedIn());
}

void LoginTest::loginLockNotMadeNamesTheCause_data()
{
    QTest::addColumn<bool>("stale"); // a lock of a killed program of this workstation in the way
    QTest::addColumn<int>("err");    // what the share answers when the lock would take its name
    QTest::addColumn<QString>("advice");
    QTest::addColumn<bool>("own"); // the stale lock is this process's, left by a logout whose release failed
    const QString full = "Der Datenordner ist voll oder nicht beschreibbar.";
    const QString away = "Der Datenordner im Netzwerk antwortet gerade nicht. Bitte in einem Moment noch einmal versuchen.";
    QTest::newRow("full") << false << int(ENOSPC) << full << false;
    QTest::newRow("read-only") << false << int(EROFS) << full << false;
    QTest::newRow("share away") << false << int(EIO) << away << false;
    QTest::newRow("share gone stale") << false << int(ESTALE) << away << false;
    QTest::newRow("name too long") << false << int(ENAMETOOLONG) << QString() << false;
    QTest::newRow("stale lock, not writable") << true << int(EACCES) << full << false;
    QTest::newRow("stale lock, share away") << true << int(EIO) << away << false;
    QTest::newRow("own left lock, not writable") << true << int(EACCES) << full << true;
}

// Only a cause that is known is named: a share that does not answer is not
// a full folder.
void LoginTest::loginLockNotMadeNamesTheCause()
{
    QFETCH(bool, stale);
    QFETCH(int, err);
    QFETCH(QString, advice);
    QFETCH(bool, own);
    Screen s;
    FakeWorkstation here;
    setWorkstation(&here);
    // The share's 10 s of retries pass 20 times as fast.
    QElapsedTimer retried;
    retried.start();
    setLockRetryClock([retried] { return retried.elapsed() * 20; });
    if (stale)
        TestEnv::writeBytes(s.lock(), lockContent(QDate::currentDate(), "ws01", own ? here.pid : 1234, "m1", "b1", QByteArray(32, 'e')));
    // Only the login lock taking its name, or the stale one set aside to be
    // removed: the record's short lock comes and goes as usual.
    setFileFault([&](FileStep step, const QString& path) {
        return path == s.lock() && step == (stale ? FileStep::Rename : FileStep::Link) ? err : 0;
    });
    s.login().Command1_Click();
    setFileFault({});
    setLockRetryClock({});
    setWorkstation(nullptr);
    QVERIFY(!s.loggedIn());
    QCOMPARE(s.env.messages.size(), 1);
    const QString text = s.env.messages[0].text;
    QVERIFY2(text.contains(stale ? "kann nicht gelöscht werden" : "kann nicht angelegt werden"), qPrintable(text));
    if (stale)
        QVERIFY2(text.contains(own ? "von einer früheren Anmeldung an diesem Arbeitsplatz übrig" : "von einem beendeten Programm übrig"),
                 qPrintable(text));
    QVERIFY2(advice.isEmpty() ? text.endsWith(").") : text.endsWith(").\r\n\r\n" + advice), qPrintable(text));
    QVERIFY(!QFile::exists(s.record() + ".lck"));
}

void LoginTest::childDeletedMeanwhile_data()
{
    // What another workstation's administration did while this login window
    // still showed Jeppo; "at the short lock": as this login takes the
    // record's short lock.
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<bool>("goesIn");
    QTest::newRow("child deleted") << "names" << false;
    QTest::newRow("child deleted at the short lock") << "names at the short lock" << false;
    QTest::newRow("group deleted, its names file not yet") << "group" << false;
    QTest::newRow("group deleted with its names file") << "group and names file" << false;
    QTest::newRow("listed in another letter case") << "other letter case" << true;
    QTest::newRow("names file unreadable for a moment") << "unreadable" << true;
    QTest::newRow("names file missing for a moment") << "missing" << true;
}

// A login from a list older than a deletion elsewhere makes no record and no
// lock for a child that no list names any more, and tells the child why.
void LoginTest::childDeletedMeanwhile()
{
    QFETCH(QString, deletion);
    QFETCH(bool, goesIn);
    Screen s;
    const QString names = s.env.dataDir + "/Klasse 1.txt";
    const QByteArray withoutJeppo = "Mira\r\n";
    if (deletion == "names")
        TestEnv::writeBytes(names, withoutJeppo);
    else if (deletion == "names at the short lock")
        setFileFault([&](FileStep step, const QString& path) {
            if (step == FileStep::Write && path == s.record() + ".lck")
                TestEnv::writeBytes(names, withoutJeppo);
            return 0;
        });
    else if (deletion.startsWith("group"))
        TestEnv::writeBytes(s.env.dataDir + "/Gruppen.lst", "Klasse 2\r\n");
    if (deletion == "group and names file" || deletion == "missing")
        QVERIFY(QFile::remove(names));
    else if (deletion == "other letter case")
        TestEnv::writeBytes(names, "Mira\r\nJEPPO\r\n");
    else if (deletion == "unreadable")
        QVERIFY(QFile::remove(names) && ::mkfifo(QFile::encodeName(names).constData(), 0666) == 0);

    s.login().Command1_Click();
    setFileFault({});
    QCOMPARE(s.loggedIn(), goesIn);
    QVERIFY(s.env.messages.isEmpty());
    QCOMPARE(QFile::exists(s.record()), goesIn);
    QCOMPARE(QFile::exists(s.lock()), goesIn);
    QVERIFY(!QFile::exists(s.record() + ".lck"));
    if (goesIn)
        return;
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(m.Meldungstext->Text(), QString("Spielerkontrolle:\r\nJeppo steht nicht mehr in der Namenliste der Gruppe Klasse 1."));
    m.Command1_Click();
    QVERIFY(s.login().isVisible());
    QVERIFY(s.login().Timer2->isActive());
    QCOMPARE(QDir(s.env.dataDir + "/Memo").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void LoginTest::lostAnswerIsNotAnotherLogin_data()
{
    QTest::addColumn<bool>("shareBack"); // the share answers again once the make gave up
    QTest::newRow("share back then: the lock goes at once") << true;
    QTest::newRow("share still away: the end gives it back") << false;
}

// The share makes the login lock, loses its answer and then does not answer
// for longer than the make's time: the child is not refused by its own lock,
// and the words say that the share does not answer.
void LoginTest::lostAnswerIsNotAnotherLogin()
{
    QFETCH(bool, shareBack);
    Screen s;
    const QString memo = s.env.dataDir + "/Memo";
    QElapsedTimer retried;
    retried.start();
    setLockRetryClock([retried] { return retried.elapsed() * 20; });
    bool linked = false;
    bool away = true;
    setFileFault([&](FileStep step, const QString& path) {
        if (!path.startsWith(s.lock()))
            return 0;
        if (step == FileStep::Link && !linked) {
            linked = true;
            for (const QString& name : QDir(memo).entryList({"Klasse 1_Jeppo.ply.*"}, QDir::Files | QDir::Hidden))
                if (::link(QFile::encodeName(memo + "/" + name).constData(), QFile::encodeName(s.lock()).constData()) == 0)
                    break;
            return EIO;
        }
        return linked && (step == FileStep::Link || (away && !shareBack)) ? EIO : 0;
    });
    s.login().Command1_Click();
    QVERIFY(linked);
    QVERIFY(!s.loggedIn());
    QCOMPARE(s.env.messages.size(), 1);
    const QString text = s.env.messages[0].text;
    QVERIFY2(!text.contains("bereits im Spiel"), qPrintable(text));
    QVERIFY2(text.contains("Der Datenordner im Netzwerk antwortet gerade nicht."), qPrintable(text));
    QCOMPARE(QFile::exists(s.lock()), !shareBack);
    away = false;
    setFileFault({});
    QVERIFY(releaseAllAtEnd());
    setLockRetryClock({});
    QCOMPARE(QDir(memo).entryList({"*.ply*"}, QDir::Files | QDir::Hidden), QStringList());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildMode))
        return runLoggedInChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    LoginTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_login.moc"
