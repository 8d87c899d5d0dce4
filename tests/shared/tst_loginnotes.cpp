#include "shared/lock/filelock.h"
#include "shared/lock/notes.h"
#include "shared/platform/filejob.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// ---- this test program run again as a program holding a login lock --------
//
// Makes the login lock at ZPB_NOTES_LOCK (percent-encoded UTF-8) with the
// local folder ZPB_NOTES_LOCAL, says "held <token>", and waits for the end
// of its input; then gives the lock back as a normal end does.
const char* kHolder = "ZPB_NOTES_HOLDER";

QString fromEnv(const char* name) { return QString::fromUtf8(QByteArray::fromPercentEncoding(qgetenv(name))); }

int runHolder(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    G().Lokalordner = fromEnv("ZPB_NOTES_LOCAL");
    const QString lock = fromEnv("ZPB_NOTES_LOCK");
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QString why;
    if (!makeLock(lock, content, &why)) {
        std::printf("failed %s\n", qPrintable(why));
        return 1;
    }
    std::printf("held %s\n", lockToken(content).constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    releaseLock(lock, lockToken(content));
    return 0;
}

struct Holder {
    QProcess process;
    QByteArray token;

    Holder(const QString& local, const QString& lock)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(kHolder, "1");
        e.insert("ZPB_NOTES_LOCAL", QString::fromLatin1(local.toUtf8().toPercentEncoding()));
        e.insert("ZPB_NOTES_LOCK", QString::fromLatin1(lock.toUtf8().toPercentEncoding()));
        process.setProcessEnvironment(e);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
        QElapsedTimer t;
        t.start();
        while (!process.canReadLine() && t.elapsed() < 30000 && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(100);
        const QByteArray answer = process.readLine().trimmed();
        if (answer.startsWith("held "))
            token = answer.mid(5);
        else
            qWarning("holder: %s", answer.constData());
    }
    ~Holder()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }
    // As a power cut or a kill ends a program: nothing of its end runs.
    void kill()
    {
        process.kill(); // SIGKILL
        process.waitForFinished(10000);
    }
};

// The next start's pass over the notes, and the login's wait for it.
void nextStart()
{
    startGivingBackLeftLoginLocks();
    waitForLeftLoginLocks();
}

QString notesFolder(const TestEnv& env) { return env.localDir + "/Spielerkontrollen"; }
QString noteOf(const TestEnv& env, const QByteArray& token) { return notesFolder(env) + "/" + token + ".dat"; }

// A login lock's note as this program writes it: the path percent-encoded,
// then the lock's lines.
QByteArray noteText(const QString& lock, const QByteArray& content)
{
    return lock.toUtf8().toPercentEncoding("/") + "\r\n" + content;
}

// A process id of this machine that no process has.
constexpr qint64 kNoProcess = 2147480000LL;

// A lock of this machine whose process is gone.
QByteArray goneContent(const QByteArray& token)
{
    Workstation& here = workstation();
    return lockContent(QDate::currentDate(), here.hostName(), kNoProcess, here.machineId(), here.bootId(), token, 12345);
}

// The share holds every look at `lock` off the GUI thread until released,
// as a request hung on a server that does not answer.
class Hang {
public:
    explicit Hang(const QString& lock)
    {
        QThread* gui = QThread::currentThread();
        setFileFault([this, lock, gui](FileStep step, const QString& path) {
            if (step == FileStep::Read && path == lock && QThread::currentThread() != gui) {
                QElapsedTimer t;
                t.start();
                while (!m_released && t.elapsed() < 60000)
                    QThread::msleep(10);
            }
            return 0;
        });
    }
    ~Hang() { release(); }
    // The pass then ends before the fault goes.
    void release()
    {
        m_released = true;
        waitForLeftLoginLocks();
        setFileFault({});
    }

private:
    std::atomic<bool> m_released{false};
};

// A note and its lock, as a killed run of this workstation would leave them.
void leave(const TestEnv& env, const QString& lock, const QByteArray& token)
{
    TestEnv::writeBytes(lock, goneContent(token));
    QVERIFY(QDir().mkpath(notesFolder(env)));
    TestEnv::writeBytes(noteOf(env, token), noteText(lock, goneContent(token)));
}
} // namespace

class LoginNotesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A release's tries again run 20 times as fast: its 10 s are half a second.
        m_retryTime.start();
        setLockRetryClock([this] { return m_retryTime.elapsed() * 20; });
    }
    void cleanup()
    {
        setLockRetryClock({});
        setFileFault({});
    }
    void noteLivesAsLongAsTheLock();
    void lockNeverMadeLeavesNoNote();
    void killedHolderIsGivenBack_data();
    void killedHolderIsGivenBack();
    void runningHolderIsLeftAlone();
    void loginWaitsWithTheWindowGoing();
    void lockOfAnotherTokenStays();
    void shareAwayKeepsNoteAndLock_data();
    void shareAwayKeepsNoteAndLock();
    void damagedNoteIsIgnored_data();
    void damagedNoteIsIgnored();
    void writeCutShortIsSwept();
    void lockLinesDecide_data();
    void lockLinesDecide();
    void ownLoginLockIsLeftAlone();
    void loginWaitsOnlyForItsOwnLock();
    void loginWaitsForALockOnlyOnce();
    void endCutsTheLoginsWaitShort();
    void leftNoteIsTriedAgainAtTheNextChance();

private:
    QElapsedTimer m_retryTime;
};

void LoginNotesTest::noteLivesAsLongAsTheLock()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    const QByteArray token = lockToken(content);
    bool notedBeforeLock = false;
    setFileFault([&](FileStep step, const QString& path) {
        if (step == FileStep::Write && path == lock)
            notedBeforeLock = QFile::exists(noteOf(env, token));
        return 0;
    });
    QVERIFY(makeLock(lock, content));
    setFileFault({});
    QVERIFY(notedBeforeLock);
    QVERIFY(QFile::exists(noteOf(env, token)));
    QVERIFY(releaseLock(lock, token));
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(noteOf(env, token)));
    QCOMPARE(QDir(notesFolder(env)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void LoginNotesTest::lockNeverMadeLeavesNoNote()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    // Another workstation's login was quicker.
    const QByteArray others = lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", QByteArray(32, 'e'));
    TestEnv::writeBytes(lock, others);
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QVERIFY(!makeLock(lock, content));
    QVERIFY(!QFile::exists(noteOf(env, lockToken(content))));
    QCOMPARE(TestEnv::readBytes(lock), others);
}

void LoginNotesTest::killedHolderIsGivenBack_data()
{
    QTest::addColumn<QString>("dataFolder"); // below the test's root
    QTest::newRow("plain") << "Daten";
    QTest::newRow("umlauts") << "Schüler Daten";
    // Names Windows-1252 cannot hold, and what would break a line.
    QTest::newRow("beyond Windows-1252") << "Łódź 日本 Daten";
    QTest::newRow("percent and line ends") << "Daten %41\r\nzwei";
}

void LoginNotesTest::killedHolderIsGivenBack()
{
    QFETCH(QString, dataFolder);
    TestEnv env;
    const QString data = env.root.path() + "/" + dataFolder;
    QVERIFY(QDir().mkpath(data + "/Memo"));
    QVERIFY(QDir().mkpath(env.localDir));
    const QString lock = data + "/Memo/Klasse 1_Jeppo.ply";
    Holder holder(env.localDir, lock);
    QCOMPARE(holder.token.size(), 32);
    holder.kill();
    // Killed, the program leaves its lock, and the note of it.
    QCOMPARE(lockToken(TestEnv::readBytes(lock)), holder.token);
    QVERIFY(QFile::exists(noteOf(env, holder.token)));
    nextStart();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(noteOf(env, holder.token)));
}

void LoginNotesTest::runningHolderIsLeftAlone()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    Holder holder(env.localDir, lock);
    QCOMPARE(holder.token.size(), 32);
    // Another account's program on this machine, say: its child still plays.
    nextStart();
    QCOMPARE(lockToken(TestEnv::readBytes(lock)), holder.token);
    QVERIFY(QFile::exists(noteOf(env, holder.token)));
    holder.kill();
    nextStart();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(noteOf(env, holder.token)));
}

void LoginNotesTest::loginWaitsWithTheWindowGoing()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    Holder holder(env.localDir, lock);
    QCOMPARE(holder.token.size(), 32);
    holder.kill();
    // The share is slow to show the lock to the start's pass.
    std::atomic<bool> slowed{false};
    QThread* gui = QThread::currentThread();
    setFileFault([&](FileStep step, const QString& path) {
        if (step == FileStep::Read && path == lock && QThread::currentThread() != gui) {
            QThread::msleep(800);
            slowed = true;
        }
        return 0;
    });
    startGivingBackLeftLoginLocks();
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    waitForLeftLoginLocks();
    timer.stop();
    setFileFault({});
    QVERIFY(slowed);
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(noteOf(env, holder.token)));
    QVERIFY2(ticks >= 5, qPrintable(QString("%1 ticks").arg(ticks)));
}

void LoginNotesTest::lockOfAnotherTokenStays()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    Holder holder(env.localDir, lock);
    QCOMPARE(holder.token.size(), 32);
    holder.kill();
    // The teacher repaired the locks, and the child logged in elsewhere since.
    const QByteArray others = lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", QByteArray(32, 'e'));
    TestEnv::writeBytes(lock, others);
    nextStart();
    QCOMPARE(TestEnv::readBytes(lock), others);
    QVERIFY(!QFile::exists(noteOf(env, holder.token)));
}

void LoginNotesTest::shareAwayKeepsNoteAndLock_data()
{
    QTest::addColumn<bool>("unmounted"); // else the share does not answer
    QTest::newRow("data folder missing") << true;
    QTest::newRow("share does not answer") << false;
}

void LoginNotesTest::shareAwayKeepsNoteAndLock()
{
    QFETCH(bool, unmounted);
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    Holder holder(env.localDir, lock);
    QCOMPARE(holder.token.size(), 32);
    holder.kill();
    const QString away = env.dataDir + ".weg";
    if (unmounted) {
        QVERIFY(QDir().rename(env.dataDir, away));
    } else {
        setFileFault([lock](FileStep, const QString& path) { return path.startsWith(lock) ? EIO : 0; });
    }
    nextStart();
    setFileFault({});
    QVERIFY(!QFileInfo::exists(env.dataDir) == unmounted);
    QVERIFY(QFile::exists(noteOf(env, holder.token)));
    if (unmounted)
        QVERIFY(QDir().rename(away, env.dataDir));
    QCOMPARE(lockToken(TestEnv::readBytes(lock)), holder.token);
    // The share back, the start after gives the lock back.
    nextStart();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(noteOf(env, holder.token)));
}

void LoginNotesTest::damagedNoteIsIgnored_data()
{
    // The lock the note would name (below the data folder), the path the
    // note holds ("@" the data folder), how it is written ("encoded", "raw":
    // not percent-encoded, "fifo": a FIFO of the note's name), the token of
    // the holder's lines in it (none: no holder lines), and what follows them.
    QTest::addColumn<QString>("lockName");
    QTest::addColumn<QString>("noted");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("holderToken");
    QTest::addColumn<QByteArray>("after");
    const QByteArray token(32, 'a');
    const QString jeppo = "Memo/Klasse 1_Jeppo.ply";
    QTest::newRow("path not absolute") << jeppo << jeppo << "encoded" << token << QByteArray();
    QTest::newRow("not a login lock") << "Anmeldung.dat" << "@/Anmeldung.dat" << "encoded" << token << QByteArray();
    QTest::newRow("path with ..") << jeppo << "@/Sound/../" + jeppo << "encoded" << token << QByteArray();
    QTest::newRow("path not encoded") << jeppo << "@/" + jeppo << "raw" << token << QByteArray();
    QTest::newRow("another token inside") << jeppo << "@/" + jeppo << "encoded" << QByteArray(32, 'b') << QByteArray();
    QTest::newRow("no holder") << jeppo << "@/" + jeppo << "encoded" << QByteArray() << QByteArray();
    QTest::newRow("over its size") << jeppo << "@/" + jeppo << "encoded" << token << QByteArray(40 * 1024, 'x');
    QTest::newRow("a FIFO") << jeppo << "@/" + jeppo << "fifo" << token << QByteArray();
}

void LoginNotesTest::damagedNoteIsIgnored()
{
    QFETCH(QString, lockName);
    QFETCH(QString, noted);
    QFETCH(QString, kind);
    QFETCH(QByteArray, holderToken);
    QFETCH(QByteArray, after);
    TestEnv env;
    env.makeDataFolder();
    const QByteArray token(32, 'a');
    // What the note would name holds the note's token, its holder gone.
    const QString named = env.dataDir + "/" + lockName;
    const QByteArray lockBytes = goneContent(token);
    TestEnv::writeBytes(named, lockBytes);
    QVERIFY(QDir().mkpath(notesFolder(env)));
    const QString damaged = noteOf(env, token);
    noted.replace("@", env.dataDir);
    const QByteArray holder = holderToken.isEmpty() ? QByteArray() : goneContent(holderToken);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(damaged).constData(), 0666), 0);
    else if (kind == "raw")
        TestEnv::writeBytes(damaged, noted.toUtf8() + "\r\n" + holder + after);
    else
        TestEnv::writeBytes(damaged, noteText(noted, holder) + after);
    // A sound note beside it is given back all the same.
    const QByteArray other(32, 'c');
    const QString otherLock = env.dataDir + "/Memo/Klasse 1_Mira.ply";
    TestEnv::writeBytes(otherLock, goneContent(other));
    TestEnv::writeBytes(noteOf(env, other), noteText(otherLock, goneContent(other)));
    // A relative path would be taken from where the program runs.
    const QString wasCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.dataDir));
    nextStart();
    QDir::setCurrent(wasCurrent);
    QCOMPARE(TestEnv::readBytes(named), lockBytes);
    QVERIFY(QFileInfo::exists(damaged));
    QVERIFY(!QFile::exists(otherLock));
    QVERIFY(!QFile::exists(noteOf(env, other)));
}

// A program killed while writing a note leaves its temporary file; the
// start after removes it once it is a minute old (a younger one may be
// another account's write under way).
void LoginNotesTest::writeCutShortIsSwept()
{
    TestEnv env;
    QVERIFY(QDir().mkpath(notesFolder(env)));
    const QString old = noteOf(env, QByteArray(32, 'a')) + ".Xy12zQ";
    const QString young = noteOf(env, QByteArray(32, 'b')) + ".Ab34cD";
    TestEnv::writeBytes(old, "abgebroch");
    TestEnv::writeBytes(young, "abgebroch");
    QFile f(old);
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    f.close();
    nextStart();
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(young));
}

// The note only says where to look: the lock's own lines say whose it is,
// and only a gone process of this machine has its lock given back. The
// notes' folder is writable by every account of the machine.
void LoginNotesTest::lockLinesDecide_data()
{
    QTest::addColumn<QByteArray>("lockBytes");
    QTest::addColumn<QByteArray>("noteHolder");
    QTest::addColumn<bool>("givenBack");
    const QByteArray token(32, 'd');
    const QDate today = QDate::currentDate();
    Workstation& here = workstation();
    QTest::newRow("another workstation's live lock, the note naming a gone process here")
        << lockContent(today, "ws02", 1234, "m2", "b2", token, 777) << goneContent(token) << false;
    const QByteArray outOfRange = lockContent(today, "ws02", 99999999999LL, "m2", "b2", token, 777);
    QTest::newRow("a process id out of range, another host") << outOfRange << outOfRange << false;
    QTest::newRow("a gone process here, but not the note's")
        << goneContent(token)
        << lockContent(today, here.hostName(), kNoProcess - 1, here.machineId(), here.bootId(), token, 12345) << false;
    QTest::newRow("the lock's lines name a gone process here") << goneContent(token) << goneContent(token) << true;
}

void LoginNotesTest::lockLinesDecide()
{
    QFETCH(QByteArray, lockBytes);
    QFETCH(QByteArray, noteHolder);
    QFETCH(bool, givenBack);
    TestEnv env;
    env.makeDataFolder();
    const QByteArray token(32, 'd');
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    TestEnv::writeBytes(lock, lockBytes);
    QVERIFY(QDir().mkpath(notesFolder(env)));
    TestEnv::writeBytes(noteOf(env, token), noteText(lock, noteHolder));
    nextStart();
    QCOMPARE(!QFile::exists(lock), givenBack);
    if (!givenBack)
        QCOMPARE(TestEnv::readBytes(lock), lockBytes);
    // Either way the note has said all it can.
    QVERIFY(!QFile::exists(noteOf(env, token)));
}

// A pass that runs while this process is logged in (again at a next
// chance, or the start's while the first login goes on) finds the note of
// this process's own lock among the others.
void LoginNotesTest::ownLoginLockIsLeftAlone()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    const QByteArray token = lockToken(content);
    QVERIFY(makeLock(lock, content));
    QVERIFY(QFile::exists(noteOf(env, token)));
    nextStart();
    QCOMPARE(TestEnv::readBytes(lock), content);
    QVERIFY(QFile::exists(noteOf(env, token)));
    QVERIFY(releaseLock(lock, token));
    QVERIFY(!QFile::exists(noteOf(env, token)));
}

// The pass hangs on a note of an old data folder on a server that does
// not answer: the login of a child whose lock it settled, and of one it
// has no note of, go on at once.
void LoginNotesTest::loginWaitsOnlyForItsOwnLock()
{
    TestEnv env;
    env.makeDataFolder();
    const QString old = env.root.path() + "/Alter Server/Daten";
    QVERIFY(QDir().mkpath(old + "/Memo"));
    const QString hung = old + "/Memo/Klasse 1_Jeppo.ply";
    const QString jeppo = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    leave(env, hung, QByteArray(32, 'a'));
    leave(env, jeppo, QByteArray(32, 'b'));
    Hang hang(hung);
    startGivingBackLeftLoginLocks();
    QElapsedTimer t;
    t.start();
    waitForLeftLoginLock(jeppo);
    waitForLeftLoginLock(env.dataDir + "/Memo/Klasse 1_Mira.ply");
    const qint64 waited = t.elapsed();
    QVERIFY(!QFile::exists(jeppo));
    QVERIFY2(waited < 1000, qPrintable(QString("%1 ms").arg(waited)));
    hang.release();
    QVERIFY(!QFile::exists(hung));
}

// A pass hung on the login's own lock holds up one login for the longest
// wait, and no later one.
void LoginNotesTest::loginWaitsForALockOnlyOnce()
{
    TestEnv env;
    env.makeDataFolder();
    const QString jeppo = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    leave(env, jeppo, QByteArray(32, 'b'));
    Hang hang(jeppo);
    startGivingBackLeftLoginLocks();
    QElapsedTimer t;
    t.start();
    waitForLeftLoginLock(jeppo);
    const qint64 first = t.elapsed();
    // 30 s at twenty times the pace.
    QVERIFY2(first >= 1400, qPrintable(QString("%1 ms").arg(first)));
    t.restart();
    waitForLeftLoginLock(jeppo);
    const qint64 second = t.elapsed();
    QVERIFY2(second < 300, qPrintable(QString("%1 ms").arg(second)));
    hang.release();
    QVERIFY(!QFile::exists(jeppo));
}

// The program is told to end (a log-off) while the first login waits for
// the pass: the end waits for the login's wait, which ends with it, not
// with the pass.
void LoginNotesTest::endCutsTheLoginsWaitShort()
{
    setLockRetryClock({});
    TestEnv env;
    env.makeDataFolder();
    const QString jeppo = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    leave(env, jeppo, QByteArray(32, 'b'));
    Hang hang(jeppo);
    startGivingBackLeftLoginLocks();
    qint64 endWaited = -1;
    QTimer::singleShot(300, [&] {
        // What an end does first: its time begins, and it waits for the file job under way.
        beginEndTime();
        QElapsedTimer t;
        t.start();
        waitForFileJobs();
        endWaited = t.elapsed();
    });
    QElapsedTimer t;
    t.start();
    waitForLeftLoginLock(jeppo);
    const qint64 waited = t.elapsed();
    QTRY_VERIFY(endWaited >= 0);
    endEndTime();
    QVERIFY2(endWaited < 1000, qPrintable(QString("end waited %1 ms").arg(endWaited)));
    QVERIFY2(waited < 2000, qPrintable(QString("login waited %1 ms").arg(waited)));
    // The pass still hangs.
    QVERIFY(QFile::exists(jeppo));
}

// A start's pass gives up while the share is away; the lock goes back at
// this run's next chance once the share is back, without a restart.
void LoginNotesTest::leftNoteIsTriedAgainAtTheNextChance()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    Holder holder(env.localDir, lock);
    QCOMPARE(holder.token.size(), 32);
    holder.kill();
    setFileFault([lock](FileStep, const QString& path) { return path.startsWith(lock) ? EIO : 0; });
    nextStart();
    setFileFault({});
    QCOMPARE(lockToken(TestEnv::readBytes(lock)), holder.token);
    QVERIFY(QFile::exists(noteOf(env, holder.token)));
    // A login, logout, save or end of this run.
    retryLeftLoginNotes();
    waitForLeftLoginLocks();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(noteOf(env, holder.token)));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kHolder))
        return runHolder(argc, argv);
    QApplication app(argc, argv);
    LoginNotesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loginnotes.moc"
