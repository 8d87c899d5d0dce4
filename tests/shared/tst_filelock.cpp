#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"
#include "shared/textfile.h"
#include "support/testenv.h"
#include "support/tmpfs.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
class FakeWorkstation : public Workstation {
public:
    QString host = "ws01";
    QString hostName() override { return host; }
    qint64 processId() override { return 4711; }
    bool programRunning(qint64 p) override { return p == 999; }
    QString machineId() override { return "m1"; }
    QString bootId() override { return "b1"; }
    // This process started at 777, process 999 at 555.
    std::optional<qint64> startTime(qint64 p) override
    {
        return p == 4711 ? std::optional<qint64>(777) : p == 999 ? std::optional<qint64>(555) : std::nullopt;
    }
    bool runningSince(qint64 p, qint64 start) override { return p == 999 && start == 555; }
};

void age(const QString& path, int seconds)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

qint64 secondsOld(const QString& path) { return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()); }

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Takes the short lock of `lock` and releases it while the share refuses
// every removal of it (which stays refused): the release fails and leaves
// the lock, still holding its token.
void leaveRefused(FileLock& lock)
{
    QVERIFY(lock.acquire(100));
    setFileFault([path = lock.lockPath()](FileStep step, const QString& p) {
        return step == FileStep::Remove && p.startsWith(path) ? EACCES : 0;
    });
    lock.release();
    QCOMPARE(lockToken(TestEnv::readBytes(lock.lockPath())), lock.token());
}

// A process id of this machine that no process has.
constexpr qint64 kNoProcess = 2147480000LL;

// A lock of today by another workstation, ws02 (process 1234); without a
// token as older versions wrote it.
QByteArray ws02Lock(const QByteArray& token = {})
{
    return lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", token);
}

// The date and holder lines of a lock.
QByteArray holderLines(const QByteArray& lock) { return lock.left(lock.indexOf("\r\n", lock.indexOf("\r\n") + 2) + 2); }

// ---- this test program run again as a workstation ---------------------------
//
// It reads commands from its input, one a line:
//   "save <file> <dot>"  adds the line <dot> to <file> under the file's short
//                        lock; answers "saved <dot>", "failed <dot> <why>", or
//                        "overlap" when another holder was inside at the same time.
// Environment: ZPB_STATION_DELAY_MS slows every rename and remove by up to that
// many ms, as a network share answers; ZPB_STATION_RENEW_MS sets how often
// held locks are renewed (0: never, a share that hangs for that too);
// ZPB_STATION_HOLD makes the write of the file's data wait, after saying
// "writing", for a line on the input (a slow fsync); ZPB_STATION_DIE_AT
// ("write", "link" or "rename") kills the station at that step on its short
// lock: writing the lock, the lock taking its name, setting a stale lock
// aside.
const char* kStation = "ZPB_LOCK_STATION";

int runStation(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int delay = qEnvironmentVariableIntValue("ZPB_STATION_DELAY_MS");
    const bool hold = qEnvironmentVariableIsSet("ZPB_STATION_HOLD");
    const QString dieAt = qEnvironmentVariable("ZPB_STATION_DIE_AT");
    if (qEnvironmentVariableIsSet("ZPB_STATION_RENEW_MS"))
        setLockRenewInterval(qEnvironmentVariableIntValue("ZPB_STATION_RENEW_MS"));
    setFileFault([=](FileStep step, const QString& path) {
        if (path.endsWith(".lck")
            && ((dieAt == "write" && step == FileStep::Write) || (dieAt == "link" && step == FileStep::Link)
                || (dieAt == "rename" && step == FileStep::Rename)))
            ::_exit(9);
        if (delay > 0 && (step == FileStep::Remove || step == FileStep::Rename))
            QThread::msleep(QRandomGenerator::global()->bounded(delay + 1));
        if (hold && step == FileStep::Write && path.endsWith(".txt")) {
            std::printf("writing\n");
            std::fflush(stdout);
            std::string go;
            std::getline(std::cin, go);
        }
        return 0;
    });
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(' ');
        if (words.size() != 3 || words[0] != "save")
            continue;
        const QString file = words[1];
        const QString dot = words[2];
        const QByteArray inside = QFile::encodeName(QFileInfo(file).absolutePath() + "/inside");
        bool overlap = false;
        QString why;
        const bool saved = withFileLock(
            file,
            [&](QString* error) {
                const int fd = ::open(inside.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                overlap = fd < 0;
                QStringList lines = readLines(file).value_or(QStringList());
                lines << dot;
                const bool written = writeLines(file, lines, error);
                if (fd >= 0) {
                    ::close(fd);
                    ::unlink(inside.constData());
                }
                return written;
            },
            &why, 10000);
        if (overlap)
            std::printf("overlap\n");
        else if (saved)
            std::printf("saved %s\n", qPrintable(dot));
        else
            std::printf("failed %s %s\n", qPrintable(dot), qPrintable(why));
        std::fflush(stdout);
    }
    return 0;
}

struct Station {
    QProcess process;
    explicit Station(const QMap<QString, QString>& settings = {})
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(kStation, "1");
        for (auto it = settings.begin(); it != settings.end(); ++it)
            e.insert(it.key(), it.value());
        process.setProcessEnvironment(e);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Station()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    void send(const QString& line)
    {
        process.write((line + "\n").toUtf8());
        process.waitForBytesWritten(5000);
    }
    QString answer(int timeoutMs = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!process.canReadLine()) {
            if (t.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return "no answer";
            process.waitForReadyRead(100);
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
};

// A process that is there (or not) and may or may not be looked at.
class FakeLookup : public ProcessLookup {
public:
    int signalled = 0;
    std::optional<QByteArray> own = QByteArray("zappelbuben");
    std::optional<QByteArray> other;
    std::optional<QByteArray> statLine;
    int signalZero(qint64) override { return signalled; }
    std::optional<QByteArray> command(const QString& pid) override { return pid == "self" ? own : other; }
    std::optional<QByteArray> stat(qint64) override { return statLine; }
};

// A /proc/<pid>/stat line of a process started at `start`, its name with
// blanks and parentheses in it.
QByteArray statLine(qint64 pid, qint64 start)
{
    QByteArray line = QByteArray::number(pid) + " (zappel (2) buben) S";
    for (int field = 4; field <= 21; ++field)
        line += " " + QByteArray::number(field);
    return line + " " + QByteArray::number(start) + " 4096 17\n";
}
} // namespace

class FileLockTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        setWorkstation(&m_here);
        // The release's tries again run 20 times as fast: its 10 s are half a second.
        m_retryTime.start();
        setLockRetryClock([this] { return retryMs(); });
    }
    void cleanup()
    {
        setWorkstation(nullptr);
        setLockClock({});
        setLockRetryClock({});
        setFileFault({});
        setProcessLookup(nullptr);
    }
    void heldWhileTheChangeRuns();
    void foundLock_data();
    void foundLock();
    void lockTakenFromItsHolder_data();
    void lockTakenFromItsHolder();
    void breakersOfOneStaleLock_data();
    void breakersOfOneStaleLock();
    void killedAtWork_data();
    void killedAtWork();
    void lockSetAsideByMistake_data();
    void lockSetAsideByMistake();
    void releaseLeavesAnothersLock_data();
    void releaseLeavesAnothersLock();
    void readErrorIsNoVerdict_data();
    void readErrorIsNoVerdict();
    void releaseWhereNothingCanBeRemoved_data();
    void releaseWhereNothingCanBeRemoved();
    void releaseTriesAgain_data();
    void releaseTriesAgain();
    void leftLockGoesAtTheNextSave_data();
    void leftLockGoesAtTheNextSave();
    void linkAnswers_data();
    void linkAnswers();
    void shareWithoutLinks_data();
    void shareWithoutLinks();
    void holderSlowerThanAMinute_data();
    void holderSlowerThanAMinute();
    void processLookup_data();
    void processLookup();
    void waitLetsTimersRun();
    void inputDuringTheWaitIsDropped_data();
    void inputDuringTheWaitIsDropped();
    void folderThatTakesNoLock_data();
    void folderThatTakesNoLock();
    void reconnectWhileMaking_data();
    void reconnectWhileMaking();
    void wordsNameTheCause_data();
    void wordsNameTheCause();
    void leftLockAtTheEnd();

private:
    qint64 retryMs() const { return m_retryTime.elapsed() * 20; }

    FakeWorkstation m_here;
    QElapsedTimer m_retryTime;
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
    QCOMPARE(holderLines(seen), lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1"));
    QCOMPARE(lockToken(seen).size(), 32);
    QCOMPARE(seen, lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1", lockToken(seen), 777));
    QVERIFY(seen.endsWith("\r\n777\r\n"));
    QVERIFY(!QFile::exists(lock));
    // What the change returns is what comes back, with its reason.
    QString error;
    QVERIFY(!withFileLock(file, [](QString* why) {
        *why = "kaputt";
        return false;
    }, &error));
    QCOMPARE(error, QString("kaputt"));
    QVERIFY(!QFile::exists(lock));
    // Each lock its own token.
    FileLock a(file);
    QVERIFY(a.acquire());
    const QByteArray first = a.token();
    a.release();
    QVERIFY(a.acquire());
    QVERIFY(a.token() != first);
}

void FileLockTest::foundLock_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<int>("clockWrongBySeconds"); // this workstation's clock against the file server's
    QTest::addColumn<bool>("broken");
    const QDate today = QDate::currentDate();
    const QByteArray token(32, 'c');
    QTest::newRow("another workstation, just made") << lockContent(today, "ws02", 1234, "m2", "b2") << 0 << 0 << false;
    QTest::newRow("another workstation, two minutes") << lockContent(today, "ws02", 1234, "m2", "b2") << 120 << 0 << true;
    QTest::newRow("another workstation, 50 s") << lockContent(today, "ws02", 1234, "m2", "b2", token) << 50 << 0 << false;
    // Ages are the server's: this workstation's clock plays no part.
    QTest::newRow("just made, clock three minutes ahead") << lockContent(today, "ws02", 1234, "m2", "b2", token) << 0 << 180 << false;
    QTest::newRow("just made, clock an hour ahead") << lockContent(today, "ws02", 1234, "m2", "b2", token) << 0 << 3600 << false;
    QTest::newRow("two minutes, clock three minutes behind") << lockContent(today, "ws02", 1234, "m2", "b2", token) << 120 << -180
                                                             << true;
    QTest::newRow("a clone, process gone") << lockContent(today, "ws01", 1234, "m2", "b2") << 0 << 0 << false;
    QTest::newRow("this machine, process gone") << lockContent(today, "ws01", 1234, "m1", "b1", token) << 0 << 0 << true;
    QTest::newRow("this machine, still running") << lockContent(today, "ws01", 999, "m1", "b1", token) << 0 << 0 << false;
    QTest::newRow("this machine, before a restart") << lockContent(today, "ws01", 999, "m1", "b0") << 0 << 0 << true;
    // Not held by any lock of this process (held ones are tested below).
    QTest::newRow("this very process, a token it does not hold") << lockContent(today, "ws01", 4711, "m1", "b1", token) << 0 << 0
                                                                 << true;
    QTest::newRow("this very process, older lock") << lockContent(today, "ws01", 4711, "m1", "b1") << 0 << 0 << false;
    QTest::newRow("this very process, two minutes") << lockContent(today, "ws01", 4711, "m1", "b1") << 120 << 0 << true;
    QTest::newRow("empty, just made") << QByteArray() << 0 << 0 << false;
    QTest::newRow("empty, two minutes") << QByteArray() << 120 << 0 << true;
    // Told by process id and start time, not by program name.
    QTest::newRow("this machine, its process running since") << lockContent(today, "ws01", 999, "m1", "b1", token, 555) << 0 << 0
                                                             << false;
    QTest::newRow("this machine, the id taken by a later process") << lockContent(today, "ws01", 999, "m1", "b1", token, 556) << 0
                                                                   << 0 << true;
    QTest::newRow("this very id, an earlier process") << lockContent(today, "ws01", 4711, "m1", "b1", token, 700) << 0 << 0 << true;
    // No process has such an id: damage, wherever it was written.
    QTest::newRow("process id 2^32-1") << lockContent(today, "ws02", 4294967295LL, "m2", "b2", token) << 0 << 0 << true;
    QTest::newRow("process id 2^32") << lockContent(today, "ws02", 4294967296LL, "m2", "b2", token) << 0 << 0 << true;
    QTest::newRow("process id 2^31") << lockContent(today, "ws01", 2147483648LL, "m1", "b1", token) << 0 << 0 << true;
    QTest::newRow("process id 0") << lockContent(today, "ws02", 0, "m2", "b2", token) << 0 << 0 << true;
    QTest::newRow("process id -1") << lockContent(today, "ws02", -1, "m2", "b2", token) << 0 << 0 << true;
    QTest::newRow("older two-field lock, process id 2^32") << QByteArray("12-01-2026\r\nws02 4294967296\r\n") << 0 << 0 << true;
    QTest::newRow("process id 2^31-1 elsewhere") << lockContent(today, "ws02", 2147483647LL, "m2", "b2", token) << 0 << 0 << false;
}

void FileLockTest::foundLock()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(int, clockWrongBySeconds);
    QFETCH(bool, broken);
    setLockClock([=] { return QDateTime::currentDateTime().addSecs(clockWrongBySeconds); });
    QTemporaryDir dir;
    const QString file = dir.filePath("Gruppen.lst");
    TestEnv::writeBytes(FileLock::lockPathOf(file), content);
    age(FileLock::lockPathOf(file), ageSeconds);
    FileLock lock(file);
    QString error;
    QCOMPARE(lock.acquire(100, &error), broken);
    if (broken) {
        QCOMPARE(holderLines(TestEnv::readBytes(lock.lockPath())), lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1"));
        QCOMPARE(lockToken(TestEnv::readBytes(lock.lockPath())), lock.token());
        lock.release();
        QVERIFY(!QFile::exists(lock.lockPath()));
    } else {
        // Held by another program of this machine, or by another workstation.
        const auto holder = QString::fromLatin1(holderLines(content)).split("\r\n").value(1).split(' ');
        const bool hereElsewhere = holder.value(0) == "ws01" && holder.value(2) == "m1" && holder.value(1) != "4711";
        QVERIFY2(error.contains(hereElsewhere ? "wird gerade von einem anderen Programm an diesem Arbeitsplatz geändert"
                                              : "wird gerade an einem anderen Arbeitsplatz geändert"),
                 qPrintable(error));
        QVERIFY(error.contains("Gruppen.lst"));
        QCOMPARE(TestEnv::readBytes(lock.lockPath()), content); // not ours to remove
    }
    // Nothing left beside it but, after a break, its break lock: nothing set
    // aside, no time asked, no file the lock was made from.
    const QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (broken) {
        QCOMPARE(beside.size(), 1);
        QVERIFY2(QRegularExpression("^Gruppen\\.lst\\.lck\\.brk-[0-9a-f]{16}$").match(beside[0]).hasMatch(), qPrintable(beside[0]));
        QVERIFY(isWriteLitter(beside[0]));
    } else {
        QCOMPARE(beside, QStringList{"Gruppen.lst.lck"});
    }

    // A lock this process holds is live to it, however old.
    FileLock held(file);
    QFile::remove(FileLock::lockPathOf(file));
    QVERIFY(held.acquire(100));
    age(held.lockPath(), 600);
    FileLock second(file);
    QVERIFY(!second.acquire(100));
    QCOMPARE(lockToken(TestEnv::readBytes(held.lockPath())), held.token());
}

void FileLockTest::lockTakenFromItsHolder_data()
{
    QTest::addColumn<QByteArray>("now"); // at the lock's place when the holder writes and lets go
    QTest::newRow("broken, another holder's") << ws02Lock(QByteArray(32, 'b'));
    QTest::newRow("broken, an older version's") << ws02Lock();
    QTest::newRow("broken, nobody's now") << QByteArray();
}

// The holder writes nothing once its lock is not its own, says so, and its
// release leaves the lock of whoever holds it now.
void FileLockTest::lockTakenFromItsHolder()
{
    QFETCH(QByteArray, now);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    TestEnv::writeFile(file, {"Anna"});
    FileLock lock(file);
    QVERIFY(lock.acquire(100));
    QVERIFY(lock.stillHeld());
    QVERIFY(writeLines(file, {"Anna", "Tim"}));
    QVERIFY(QFile::remove(lock.lockPath()));
    if (!now.isEmpty())
        TestEnv::writeBytes(lock.lockPath(), now);

    QString why;
    QVERIFY(!lock.stillHeld(&why));
    QVERIFY(!writeLines(file, {"Anna", "Tim", "Timo"}, &why));
    QVERIFY(why.contains(QString::fromUtf8("gehört nicht mehr zu diesem Arbeitsplatz")));
    QVERIFY(why.contains("Klasse 1.txt.lck"));
    QCOMPARE(*readLines(file), (QStringList{"Anna", "Tim"}));
    lock.release();
    QCOMPARE(QFile::exists(lock.lockPath()), !now.isEmpty());
    if (!now.isEmpty())
        QCOMPARE(TestEnv::readBytes(lock.lockPath()), now);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), now.isEmpty() ? QStringList{"Klasse 1.txt"}
                                                                     : QStringList({"Klasse 1.txt", "Klasse 1.txt.lck"}));
    // Without a lock held, writes go on as ever.
    QVERIFY(writeLines(file, {"Anna", "Tim", "Timo"}));
}

void FileLockTest::breakersOfOneStaleLock_data()
{
    QTest::addColumn<bool>("olderBreakLock"); // a breaker of an older version killed at work left "<lock>.brk"
    QTest::newRow("a stale lock") << false;
    QTest::newRow("and the break lock of an older version's breaker") << true;
}

// Four workstations find one stale lock at once on a share that answers each
// rename and remove after up to 30 ms: one breaks it, all save in turn.
void FileLockTest::breakersOfOneStaleLock()
{
    QFETCH(bool, olderBreakLock);
    setWorkstation(nullptr);
    Workstation& here = workstation();
    QTemporaryDir dir;
    const QString file = dir.filePath("Punkte.txt");
    const QString lock = FileLock::lockPathOf(file);
    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < 4; ++i)
        stations.push_back(std::make_unique<Station>(QMap<QString, QString>{{"ZPB_STATION_DELAY_MS", "30"}}));
    QStringList saved;
    for (int round = 0; round < 12; ++round) {
        // Left by a workstation that went off: about to turn a minute old
        // (all wait, then find it stale within one look), or older.
        TestEnv::writeBytes(lock, lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2", newLockToken()));
        age(lock, round % 3 == 0 ? 59 : 61 + round % 3 * 60);
        // Left by a breaker elsewhere two minutes ago, or by one here whose process is gone.
        if (olderBreakLock && round % 2 == 0) {
            TestEnv::writeBytes(lock + ".brk", lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2"));
            age(lock + ".brk", 120);
        } else if (olderBreakLock) {
            TestEnv::writeBytes(lock + ".brk", lockContent(QDate::currentDate(), here.hostName(), kNoProcess, here.machineId(),
                                                           here.bootId(), newLockToken()));
        }
        for (size_t i = 0; i < stations.size(); ++i)
            stations[i]->send(QString("save %1 r%2w%3").arg(file).arg(round).arg(i));
        for (auto& s : stations) {
            const QString answer = s->answer();
            QVERIFY2(answer.startsWith("saved "), qPrintable(answer));
            saved << answer.mid(6);
        }
        QCOMPARE(QSet<QString>(saved.begin(), saved.end()), [&] {
            const QStringList onDisk = *readLines(file);
            return QSet<QString>(onDisk.begin(), onDisk.end());
        }());
        QVERIFY(!QFile::exists(lock));
        QVERIFY(!QFile::exists(lock + ".brk"));
    }
    QCOMPARE(readLines(file)->size(), 48);
}

void FileLockTest::killedAtWork_data()
{
    QTest::addColumn<QString>("dieAt");
    QTest::newRow("making its lock, before writing it") << "write";
    QTest::newRow("making its lock, before it takes its name") << "link";
    QTest::newRow("breaking a stale lock, holding its break lock") << "rename";
}

// A workstation killed at work leaves no empty lock, and what it leaves costs
// the others on this machine no minute, also when several find it at once.
void FileLockTest::killedAtWork()
{
    QFETCH(QString, dieAt);
    setWorkstation(nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("Punkte.txt");
    const QString lock = FileLock::lockPathOf(file);
    const QByteArray stale = lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2", newLockToken());
    if (dieAt == "rename") {
        TestEnv::writeBytes(lock, stale);
        age(lock, 120);
    }
    {
        Station killed({{"ZPB_STATION_DIE_AT", dieAt}});
        killed.send("save " + file + " verloren");
        QCOMPARE(killed.answer(), QString("no answer"));
    }
    // Under the lock's name nothing new; beside it only what the litter sweep takes.
    QCOMPARE(QFile::exists(lock), dieAt == "rename");
    if (dieAt == "rename")
        QCOMPARE(TestEnv::readBytes(lock), stale);
    const QStringList left = filesIn(dir.path());
    QCOMPARE(left.size(), dieAt == "rename" ? 2 : 1);
    for (const QString& name : left)
        QVERIFY2(name == "Punkte.txt.lck" || isWriteLitter(name), qPrintable(name));

    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < 4; ++i)
        stations.push_back(std::make_unique<Station>(QMap<QString, QString>{{"ZPB_STATION_DELAY_MS", "30"}}));
    QElapsedTimer took;
    took.start();
    for (size_t i = 0; i < stations.size(); ++i)
        stations[i]->send(QString("save %1 w%2").arg(file).arg(i));
    for (auto& s : stations) {
        const QString answer = s->answer();
        QVERIFY2(answer.startsWith("saved "), qPrintable(answer));
    }
    QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(readLines(file)->size(), 4);
    QVERIFY(!QFile::exists(lock));
}

void FileLockTest::lockSetAsideByMistake_data()
{
    QTest::addColumn<bool>("newLockMeanwhile"); // a third workstation makes a lock before it can go back
    QTest::newRow("nothing made meanwhile: it goes back") << false;
    QTest::newRow("a third workstation's lock made meanwhile: it stays aside") << true;
}

// A breaker held up between its look and its set-aside moves a live lock made
// in that gap. Nobody removes that lock; it goes back, or where a third
// workstation's lock stands by then, stays aside, and its holder is told.
void FileLockTest::lockSetAsideByMistake()
{
    QFETCH(bool, newLockMeanwhile);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = FileLock::lockPathOf(file);
    TestEnv::writeBytes(lock, ws02Lock(QByteArray(32, 'a')));
    age(lock, 120);
    const QByteArray third = lockContent(QDate::currentDate(), "ws03", 4321, "m3", "b3", QByteArray(32, 'c'));
    FileLock live(file);
    enum { Judged, Made, PutBack } stage = Judged;
    bool made = false;
    setFileFault([&](FileStep step, const QString& path) {
        if (path != lock)
            return 0;
        if (step == FileStep::Rename && stage == Judged) {
            // The stale lock goes, and a live one takes its place, just before the set-aside.
            QFile::remove(lock);
            made = live.acquire(0);
            stage = Made;
        } else if (step == FileStep::Link && stage == Made) {
            stage = PutBack;
            if (newLockMeanwhile)
                TestEnv::writeBytes(lock, third);
        }
        return 0;
    });
    QCOMPARE(breakStaleLock(lock, LockKind::Short), LockBreak::Live);
    setFileFault({});
    QVERIFY(made);
    QCOMPARE(stage, PutBack);
    const QByteArray liveContent = lockContent(QDate::currentDate(), "ws01", 4711, "m1", "b1", live.token(), 777);
    QStringList aside;
    for (const QString& name : filesIn(dir.path()))
        if (isWriteLitterOf(name, "Klasse 1.txt.lck"))
            aside << name;
    if (newLockMeanwhile) {
        QCOMPARE(TestEnv::readBytes(lock), third);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(TestEnv::readBytes(dir.filePath(aside[0])), liveContent);
        QString why;
        QVERIFY(!live.stillHeld(&why));
        QVERIFY(why.contains(QString::fromUtf8("gehört nicht mehr zu diesem Arbeitsplatz")));
        live.release();
        QCOMPARE(TestEnv::readBytes(lock), third);
    } else {
        QCOMPARE(TestEnv::readBytes(lock), liveContent);
        QVERIFY(aside.isEmpty());
        QVERIFY(live.stillHeld());
        live.release();
        QVERIFY(!QFile::exists(lock));
    }
    // The breaker broke nothing: its break lock went too.
    for (const QString& name : filesIn(dir.path()))
        QVERIFY2(!name.contains(".brk"), qPrintable(name));
}

void FileLockTest::releaseLeavesAnothersLock_data()
{
    QTest::addColumn<bool>("slowMaking"); // a minute goes by on the wall clock while the lock takes its name
    QTest::newRow("taken from it right after it was made") << false;
    QTest::newRow("made while a minute went by, taken meanwhile") << true;
}

// However recently a lock was made or renewed, its holder reads its token
// before it counts itself the holder or removes the lock.
void FileLockTest::releaseLeavesAnothersLock()
{
    QFETCH(bool, slowMaking);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = FileLock::lockPathOf(file);
    const QByteArray others = ws02Lock(QByteArray(32, 'b'));
    // Another workstation broke the lock and made its own.
    auto takeOver = [&] {
        QFile::remove(lock);
        TestEnv::writeBytes(lock, others);
    };
    int jumped = 0;
    bool taken = false;
    if (slowMaking) {
        setLockClock([&] { return QDateTime::currentDateTime().addSecs(jumped); });
        setFileFault([&](FileStep step, const QString& path) {
            if (path == lock && step == FileStep::Link)
                jumped = 70;
            else if (path == lock && step == FileStep::Read && jumped && !taken) {
                taken = true;
                takeOver();
            }
            return 0;
        });
    }
    FileLock mine(file);
    QString why;
    QCOMPARE(mine.acquire(slowMaking ? 200 : 5000, &why), !slowMaking);
    if (slowMaking) {
        QVERIFY(taken);
        QVERIFY(why.contains("wird gerade an einem anderen Arbeitsplatz geändert"));
    } else {
        takeOver();
    }
    mine.release();
    QCOMPARE(TestEnv::readBytes(lock), others);
    QCOMPARE(filesIn(dir.path()), QStringList{"Klasse 1.txt.lck"});
}

void FileLockTest::readErrorIsNoVerdict_data()
{
    QTest::addColumn<int>("failedReads"); // reads of the lock that fail with EIO, one after the other
    QTest::addColumn<bool>("atRelease");  // else at the check before a write
    QTest::addColumn<bool>("saved");
    QTest::newRow("check, one read error") << 1 << false << true;
    QTest::newRow("check, two read errors") << 2 << false << true;
    QTest::newRow("check, the share fails every read") << 1000000 << false << false;
    QTest::newRow("release, one read error") << 1 << true << true;
}

// A read error is looked at again; it makes no lock lost, and the holder
// still removes its own lock.
void FileLockTest::readErrorIsNoVerdict()
{
    QFETCH(int, failedReads);
    QFETCH(bool, atRelease);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    TestEnv::writeFile(file, {"Anna"});
    FileLock lock(file);
    QVERIFY(lock.acquire(100));
    int failures = failedReads;
    setFileFault([&](FileStep step, const QString& path) {
        return step == FileStep::Read && path == lock.lockPath() && failures-- > 0 ? EIO : 0;
    });
    if (atRelease) {
        lock.release();
        QCOMPARE(filesIn(dir.path()), QStringList{"Klasse 1.txt"});
        return;
    }
    QString why;
    QCOMPARE(writeLines(file, {"Anna", "Tim"}, &why), saved);
    if (!saved) {
        QVERIFY2(why.contains("kann nicht gelesen werden"), qPrintable(why));
        QVERIFY2(why.contains("Klasse 1.txt.lck"), qPrintable(why));
        QVERIFY2(why.contains("antwortet gerade nicht"), qPrintable(why));
        QCOMPARE(*readLines(file), QStringList{"Anna"});
    }
    // The share answers again: still this holder's lock, its writes land, its release removes it.
    setFileFault({});
    QVERIFY(lock.stillHeld());
    QVERIFY(writeLines(file, {"Anna", "Ida"}));
    lock.release();
    QCOMPARE(filesIn(dir.path()), QStringList{"Klasse 1.txt"});
}

void FileLockTest::releaseWhereNothingCanBeRemoved_data()
{
    QTest::addColumn<bool>("putBackRefused");
    QTest::newRow("removing refused: back under its name") << false;
    QTest::newRow("removing and putting back refused: aside, locking nothing") << true;
}

// A logout as a read-only spell begins: the lock set aside goes back; where
// even that is refused, the reason says where it lies.
void FileLockTest::releaseWhereNothingCanBeRemoved()
{
    QFETCH(bool, putBackRefused);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("Memo")));
    const QString lock = dir.filePath("Memo/Klasse 1_Jeppo.ply");
    const QByteArray content = lockContent(QDate::currentDate(), m_here);
    QVERIFY(makeLock(lock, content));
    setFileFault([&](FileStep step, const QString&) {
        return step == FileStep::Remove || (putBackRefused && step == FileStep::Link) ? EROFS : 0;
    });
    QString why;
    QVERIFY(!releaseLock(lock, lockToken(content), &why));
    setFileFault({});
    const QStringList left = filesIn(dir.filePath("Memo"));
    QCOMPARE(left.size(), 1);
    if (putBackRefused) {
        QVERIFY(isWriteLitterOf(left[0], "Klasse 1_Jeppo.ply"));
        QCOMPARE(TestEnv::readBytes(dir.filePath("Memo/" + left[0])), content);
        QVERIFY2(why.contains(left[0]) && why.contains("sperrt nichts mehr"), qPrintable(why));
        QVERIFY(!isLiveLock(lock));
    } else {
        QCOMPARE(left[0], QString("Klasse 1_Jeppo.ply"));
        QCOMPARE(TestEnv::readBytes(lock), content);
        QVERIFY(!why.isEmpty() && !why.contains("sperrt nichts mehr"));
    }
}

void FileLockTest::releaseTriesAgain_data()
{
    QTest::addColumn<bool>("login"); // else a short lock
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("failingMs"); // by the release's clock; -1: every request
    QTest::addColumn<bool>("released");
    for (const bool login : {true, false}) {
        const char* kind = login ? "login lock" : "short lock";
        QTest::addRow("%s, set-aside fails 2 s (EIO)", kind) << login << int(FileStep::Rename) << EIO << 2000 << true;
        QTest::addRow("%s, looks fail 2 s (ESTALE)", kind) << login << int(FileStep::Read) << ESTALE << 2000 << true;
        QTest::addRow("%s, removal refused 2 s (read-only spell)", kind) << login << int(FileStep::Remove) << EROFS << 2000 << true;
        QTest::addRow("%s, set-aside fails past the retries", kind) << login << int(FileStep::Rename) << EIO << -1 << false;
        QTest::addRow("%s, looks fail past the retries", kind) << login << int(FileStep::Read) << ETIMEDOUT << -1 << false;
    }
    // Refused for good: said at once.
    QTest::newRow("login lock, set-aside refused (EACCES)") << true << int(FileStep::Rename) << EACCES << -1 << false;
}

// A share that reconnects fails every request for a second or two: the
// release tries again for 10 s, the window going on with a busy cursor,
// and only then leaves the lock and says why.
void FileLockTest::releaseTriesAgain()
{
    QFETCH(bool, login);
    QFETCH(int, step);
    QFETCH(int, error);
    QFETCH(int, failingMs);
    QFETCH(bool, released);
    QTemporaryDir dir;
    const QString file = dir.filePath("Memo/Klasse 1_Jeppo.dat");
    QVERIFY(QDir().mkpath(dir.filePath("Memo")));
    const QString lock = login ? dir.filePath("Memo/Klasse 1_Jeppo.ply") : FileLock::lockPathOf(file);
    const QByteArray content = lockContent(QDate::currentDate(), m_here);
    FileLock shortLock(file);
    if (login)
        QVERIFY(makeLock(lock, content));
    else
        QVERIFY(shortLock.acquire(100));
    const QByteArray held = TestEnv::readBytes(lock);

    int ticks = 0;
    std::optional<Qt::CursorShape> cursor;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        if (QGuiApplication::overrideCursor())
            cursor = QGuiApplication::overrideCursor()->shape();
    });
    tick.start(5);
    const qint64 from = retryMs();
    setFileFault([&](FileStep s, const QString& path) {
        const bool failing = failingMs < 0 || retryMs() - from < failingMs;
        return int(s) == step && QFileInfo(path).fileName().startsWith(QFileInfo(lock).fileName()) && failing ? error : 0;
    });
    QString why;
    if (login)
        QCOMPARE(releaseLock(lock, lockToken(content), &why), released);
    else
        shortLock.release();
    const qint64 took = retryMs() - from;
    setFileFault({});
    tick.stop();

    QCOMPARE(QFile::exists(lock), !released);
    if (released) {
        QVERIFY2(took >= failingMs && took < 10000, qPrintable(QString::number(took)));
        QCOMPARE(filesIn(dir.filePath("Memo")), QStringList());
    } else {
        QCOMPARE(TestEnv::readBytes(lock), held);
        QCOMPARE(filesIn(dir.filePath("Memo")), QStringList{QFileInfo(lock).fileName()});
        if (login)
            QCOMPARE(why, systemErrorText(error));
        // Tried again for the whole period, unless refused for good.
        QCOMPARE(took >= 10000, error != EACCES);
    }
    if (error != EACCES) {
        QVERIFY(ticks > 0);
        QCOMPARE(cursor, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void FileLockTest::leftLockGoesAtTheNextSave_data()
{
    QTest::addColumn<bool>("sameFile"); // the next save is of the same file, else of another one
    QTest::newRow("the next save of another file") << false;
    QTest::newRow("the next save of the same file") << true;
}

// A short lock whose release failed is not left to block the others for a
// minute: this process's next save takes it.
void FileLockTest::leftLockGoesAtTheNextSave()
{
    QFETCH(bool, sameFile);
    QTemporaryDir dir;
    const QString names = dir.filePath("Klasse 1.txt");
    FileLock left(names);
    leaveRefused(left);
    setFileFault({});

    const QString next = sameFile ? names : dir.filePath("Gruppen.lst");
    QElapsedTimer took;
    took.start();
    QVERIFY(withFileLock(next, [&](QString* error) { return writeLines(next, {"Anna"}, error); }));
    QVERIFY(took.elapsed() < 2000);
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(next).fileName()});
}

void FileLockTest::linkAnswers_data()
{
    // What the share answers when the lock's content file takes the lock's
    // name: a hard link first, then a rename that replaces nothing.
    QTest::addColumn<bool>("login"); // else a short lock
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("rename");
    // "EACCES", "EIO once", "done, EEXIST", "done, EIO": answered so;
    // "-": answered as the folder does; "EINVAL": no exclusive rename either.
    for (const bool login : {true, false}) {
        const char* kind = login ? "login lock" : "short lock";
        QTest::addRow("%s, EACCES on every link", kind) << login << "EACCES" << "-";
        QTest::addRow("%s, EACCES on every link, no exclusive rename", kind) << login << "EACCES" << "EINVAL";
        QTest::addRow("%s, one EIO on link", kind) << login << "EIO once" << "-";
        QTest::addRow("%s, link done but answered EEXIST", kind) << login << "done, EEXIST" << "-";
        QTest::addRow("%s, link done but answered EIO, then EEXIST", kind) << login << "done, EIO" << "-";
        QTest::addRow("%s, exclusive rename done but answered EEXIST", kind) << login << "EPERM" << "done, EEXIST";
    }
}

// Every answer a share gives to the lock taking its name: the lock is made,
// at once, by the way that works, and nothing is left beside it.
void FileLockTest::linkAnswers()
{
    QFETCH(bool, login);
    QFETCH(QString, link);
    QFETCH(QString, rename);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1_Jeppo.dat");
    const QString lock = login ? dir.filePath("Klasse 1_Jeppo.ply") : FileLock::lockPathOf(file);
    // The content file beside the lock, "<lock>.XXXXXX".
    auto contentFile = [&] {
        for (const QString& name : filesIn(dir.path()))
            if (isWriteLitterOf(name, QFileInfo(lock).fileName()))
                return dir.filePath(name);
        return QString();
    };
    int links = 0;
    bool linking = true; // a link is asked for; else the exclusive rename
    setFileFault([&](FileStep step, const QString& path) {
        if (step != FileStep::Link || path != lock)
            return 0;
        const QString& answer = linking ? link : rename;
        const int call = linking ? ++links : 0;
        if (answer == "EACCES" || answer == "EPERM") {
            linking = false;
            return answer == "EACCES" ? EACCES : EPERM;
        }
        if (answer == "EINVAL")
            return EINVAL;
        if (answer == "EIO once")
            return call == 1 ? EIO : 0;
        if (answer.startsWith("done") && (call <= 1)) {
            const QByteArray from = QFile::encodeName(contentFile());
            const QByteArray to = QFile::encodeName(lock);
            if ((linking ? ::link(from, to) : ::rename(from, to)) != 0)
                return errno;
            return answer.endsWith("EIO") ? EIO : EEXIST;
        }
        return 0;
    });
    QElapsedTimer took;
    took.start();
    QString why;
    QByteArray content;
    FileLock shortLock(file);
    if (login) {
        content = lockContent(QDate::currentDate(), m_here);
        QVERIFY2(makeLock(lock, content, &why), qPrintable(why));
    } else {
        QVERIFY2(shortLock.acquire(5000, &why), qPrintable(why));
        content = TestEnv::readBytes(lock);
        QCOMPARE(lockToken(content), shortLock.token());
    }
    setFileFault({});
    QVERIFY(took.elapsed() < 1000); // no wait for a holder
    QVERIFY(why.isEmpty());
    QCOMPARE(TestEnv::readBytes(lock), content);
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(lock).fileName()});
    if (login) {
        QVERIFY(releaseLock(lock, lockToken(content)));
    } else {
        shortLock.release();
    }
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void FileLockTest::shareWithoutLinks_data()
{
    QTest::addColumn<int>("exclusiveRename"); // what a rename that replaces nothing fails with, 0: it works
    QTest::newRow("no hard links") << 0;
    QTest::newRow("neither hard links nor exclusive renames") << EINVAL;
}

// Shares that refuse what makes a lock whole still get locks that one holder has.
void FileLockTest::shareWithoutLinks()
{
    QFETCH(int, exclusiveRename);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    int calls = 0;
    // Each lock asks for a link first, then for an exclusive rename.
    setFileFault([&](FileStep step, const QString&) { return step != FileStep::Link ? 0 : ++calls % 2 ? EPERM : exclusiveRename; });
    FileLock first(file);
    QVERIFY(first.acquire(100));
    QCOMPARE(calls, 2);
    QCOMPARE(lockToken(TestEnv::readBytes(first.lockPath())), first.token());
    FileLock second(file);
    QVERIFY(!second.acquire(100));
    QCOMPARE(lockToken(TestEnv::readBytes(first.lockPath())), first.token());
    first.release();
    QVERIFY(second.acquire(100));
    second.release();
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void FileLockTest::holderSlowerThanAMinute_data()
{
    QTest::addColumn<bool>("renews"); // the share lets the holder renew its lock meanwhile
    QTest::newRow("renewed meanwhile: kept, its save lands") << true;
    QTest::newRow("not renewed: broken, its save fails and says so") << false;
}

void FileLockTest::holderSlowerThanAMinute()
{
    QFETCH(bool, renews);
    setWorkstation(nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("Punkte.txt");
    const QString lock = FileLock::lockPathOf(file);
    Station slow({{"ZPB_STATION_HOLD", "1"}, {"ZPB_STATION_RENEW_MS", renews ? "50" : "0"}});
    slow.send("save " + file + " langsam");
    QCOMPARE(slow.answer(), QString("writing"));
    const QByteArray held = TestEnv::readBytes(lock);
    QCOMPARE(lockToken(held).size(), 32);

    // A minute and more goes by on the server while the data is synced.
    age(lock, 70);
    if (renews)
        QTRY_VERIFY_WITH_TIMEOUT(secondsOld(lock) < 10, 5000);

    // Another workstation wants the file meanwhile.
    FileLock other(file);
    QString why;
    QCOMPARE(other.acquire(300, &why), !renews);
    if (!renews)
        QVERIFY(writeLines(file, {"anderer"}));
    slow.send("go");
    const QString answer = slow.answer();
    if (renews) {
        // The slow workstation is this test program run again on this machine.
        QVERIFY2(why.contains("wird gerade von einem anderen Programm an diesem Arbeitsplatz geändert"), qPrintable(why));
        QCOMPARE(answer, QString("saved langsam"));
        QCOMPARE(*readLines(file), QStringList{"langsam"});
    } else {
        QVERIFY(answer.startsWith("failed langsam "));
        QVERIFY(answer.contains(QString::fromUtf8("gehört nicht mehr zu diesem Arbeitsplatz")));
        QCOMPARE(*readLines(file), QStringList{"anderer"});
        // The slow one's release left the lock of the one holding it now.
        QCOMPARE(lockToken(TestEnv::readBytes(lock)), other.token());
        other.release();
    }
    QVERIFY(!QFile::exists(lock));
}

void FileLockTest::processLookup_data()
{
    QTest::addColumn<int>("signalled");
    QTest::addColumn<QByteArray>("command"); // "-": cannot be read
    QTest::addColumn<qint64>("started");     // in /proc/<pid>/stat; -1: cannot be read
    QTest::addColumn<qint64>("lockStarted"); // in the lock; 0: an older lock without
    QTest::addColumn<bool>("running");
    QTest::newRow("this program") << 0 << QByteArray("zappelbuben") << -1LL << 0LL << true;
    QTest::newRow("another program under the id") << 0 << QByteArray("sleep") << -1LL << 0LL << false;
    QTest::newRow("no such process") << ESRCH << QByteArray("-") << -1LL << 0LL << false;
    QTest::newRow("another account's, /proc hidden") << EPERM << QByteArray("-") << -1LL << 0LL << true;
    QTest::newRow("another account's, /proc open") << EPERM << QByteArray("sleep") << -1LL << 0LL << true;
    QTest::newRow("ours, /proc unreadable") << 0 << QByteArray("-") << -1LL << 0LL << true;
    // Locks with a start time: the process that made it, whatever its program is called now.
    QTest::newRow("started then, under another file name") << 0 << QByteArray("zappelbuben-2") << 5000LL << 5000LL << true;
    QTest::newRow("the id taken by a later process of this program") << 0 << QByteArray("zappelbuben") << 6000LL << 5000LL
                                                                     << false;
    QTest::newRow("started then, /proc hidden") << EPERM << QByteArray("-") << -1LL << 5000LL << true;
    QTest::newRow("started then, gone") << ESRCH << QByteArray("-") << -1LL << 5000LL << false;
}

void FileLockTest::processLookup()
{
    QFETCH(int, signalled);
    QFETCH(QByteArray, command);
    QFETCH(qint64, started);
    QFETCH(qint64, lockStarted);
    QFETCH(bool, running);
    FakeLookup look;
    look.signalled = signalled;
    if (command != "-")
        look.other = command;
    if (started >= 0)
        look.statLine = statLine(4242, started);
    setProcessLookup(&look);
    setWorkstation(nullptr);
    Workstation& real = workstation();
    if (lockStarted == 0)
        QCOMPARE(real.programRunning(4242), running);
    else
        QCOMPARE(real.runningSince(4242, lockStarted), running);

    // A lock of this machine held by that process.
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QByteArray content = lockContent(QDate::currentDate(), real.hostName(), 4242, real.machineId(), real.bootId(),
                                           newLockToken(), lockStarted ? std::optional<qint64>(lockStarted) : std::nullopt);
    TestEnv::writeBytes(FileLock::lockPathOf(file), content);
    FileLock lock(file);
    QCOMPARE(lock.acquire(100), !running);
    QCOMPARE(TestEnv::readBytes(FileLock::lockPathOf(file)) == content, running);
    TestEnv::writeBytes(dir.filePath("Memo/Klasse 1_Anna.ply"), content);
    QCOMPARE(isLiveLock(dir.filePath("Memo/Klasse 1_Anna.ply")), running);
}

// The window goes on while another workstation finishes its change.
void FileLockTest::waitLetsTimersRun()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    TestEnv::writeBytes(FileLock::lockPathOf(file), ws02Lock());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QTimer::singleShot(300, [&] { QFile::remove(FileLock::lockPathOf(file)); });
    FileLock lock(file);
    QVERIFY(lock.acquire(5000));
    QVERIFY(ticks >= 5);
}

void FileLockTest::inputDuringTheWaitIsDropped_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::newRow("a click") << true;
    QTest::newRow("the space key") << false;
}

// Input given while the program waits for a lock would start the waiting
// action again afterwards; it goes nowhere, and a busy cursor shows.
void FileLockTest::inputDuringTheWaitIsDropped()
{
    QFETCH(bool, mouse);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    TestEnv::writeBytes(FileLock::lockPathOf(file), ws02Lock());
    QPushButton button("O.K.");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    button.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    std::optional<Qt::CursorShape> cursor;
    QTimer::singleShot(50, [&] {
        if (QGuiApplication::overrideCursor())
            cursor = QGuiApplication::overrideCursor()->shape();
        const QPointF at(button.rect().center());
        if (mouse) {
            QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton,
                                                                 Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton,
                                                                 Qt::NoButton, Qt::NoModifier));
        } else {
            QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
            QCoreApplication::postEvent(&button, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        }
    });
    QTimer::singleShot(300, [&] { QFile::remove(FileLock::lockPathOf(file)); });
    FileLock lock(file);
    QVERIFY(lock.acquire(5000));
    QCOMPARE(clicks, 0);
    lock.release();
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
    QCOMPARE(cursor, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    // Afterwards input counts again.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void FileLockTest::folderThatTakesNoLock_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("full") << false << QByteArray();
    QTest::newRow("read-only, stale lock of this machine")
        << true << lockContent(QDate::currentDate(), "ws01", 1234, "m1", "b1", QByteArray(32, 'd'));
}

void FileLockTest::folderThatTakesNoLock()
{
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, found);
    QTemporaryDir dir;
    zpb::test::Tmpfs disk;
    ZPB_MOUNT_TMPFS(disk, dir.filePath("disk"), 64 * 1024);
    const QString file = disk.folder() + "/Klasse 1.txt";
    if (!found.isEmpty())
        TestEnv::writeBytes(FileLock::lockPathOf(file), found);
    if (readOnly)
        QVERIFY(disk.remountReadOnly());
    else
        disk.fill();
    bool ran = false;
    QString error;
    QElapsedTimer took;
    took.start();
    QVERIFY(!withFileLock(file, [&](QString*) { return ran = true; }, &error));
    QVERIFY(took.elapsed() < 2000); // said at once, not after waiting for a holder
    QVERIFY(!ran);
    QVERIFY2(error.contains("voll oder nicht beschreibbar"), qPrintable(error));
    QCOMPARE(QFile::exists(FileLock::lockPathOf(file)), !found.isEmpty());
    if (readOnly)
        disk.remountWritable();
}

void FileLockTest::reconnectWhileMaking_data()
{
    QTest::addColumn<QString>("failing"); // the request the share fails
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("failingMs"); // by the retries' clock
    QTest::addColumn<bool>("made");
    // "link": the lock taking its name; "create": its content file;
    // "set-aside": a stale lock moved to be broken; "unlink": the stale lock
    // set aside, removed.
    for (const char* failing : {"link", "create", "set-aside", "unlink"}) {
        QTest::addRow("%s fails 2 s (EIO)", failing) << QString(failing) << EIO << 2000 << true;
        QTest::addRow("%s fails 12 s (EIO)", failing) << QString(failing) << EIO << 12000 << false;
    }
    QTest::newRow("link fails 2 s (ESTALE)") << "link" << ESTALE << 2000 << true;
    QTest::newRow("create fails 2 s (ENOTCONN)") << "create" << ENOTCONN << 2000 << true;
    QTest::newRow("set-aside fails 2 s (ETIMEDOUT)") << "set-aside" << ETIMEDOUT << 2000 << true;
    QTest::newRow("unlink fails 2 s (EHOSTDOWN)") << "unlink" << EHOSTDOWN << 2000 << true;
}

// A share that reconnects fails every request for some seconds: the lock
// is made, or a dead workstation's lock broken, once it answers again; after
// about ten seconds the save is refused with words that say the share does
// not answer, and nothing of this workstation's is left in the folder.
void FileLockTest::reconnectWhileMaking()
{
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(int, failingMs);
    QFETCH(bool, made);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = FileLock::lockPathOf(file);
    const QString lockName = QFileInfo(lock).fileName();
    const bool breaking = failing == "set-aside" || failing == "unlink";
    // A lock of this machine whose process is gone.
    const QByteArray dead = lockContent(QDate::currentDate(), "ws01", 1234, "m1", "b1", QByteArray(32, 'd'), 555);
    if (breaking)
        TestEnv::writeBytes(lock, dead);

    int requests = 0;
    const qint64 from = retryMs();
    setFileFault([&](FileStep step, const QString& path) {
        if (retryMs() - from >= failingMs)
            return 0;
        const QString name = QFileInfo(path).fileName();
        const bool hit = (failing == "link" && step == FileStep::Link && path == lock)
                      || (failing == "create" && step == FileStep::Write && path == lock)
                      || (failing == "set-aside" && step == FileStep::Rename && path == lock)
                      || (failing == "unlink" && step == FileStep::Remove && isWriteLitterOf(name, lockName));
        requests += hit;
        return hit ? error : 0;
    });
    FileLock shortLock(file);
    QString why;
    const bool acquired = shortLock.acquire(5000, &why);
    const qint64 took = retryMs() - from;
    setFileFault({});

    QCOMPARE(acquired, made);
    // A share that is down is not asked every few ms.
    QVERIFY2(requests <= 40, qPrintable(QString::number(requests)));
    if (made) {
        QVERIFY2(took >= failingMs && took < 3000, qPrintable(QString::number(took)));
        QCOMPARE(lockToken(TestEnv::readBytes(lock)), shortLock.token());
        shortLock.release();
        // A break leaves its break lock for some minutes, so that a late
        // breaker of the same lock cannot start again.
        const QStringList left = filesIn(dir.path());
        QCOMPARE(left.size(), breaking ? 1 : 0);
        if (breaking)
            QCOMPARE(lockFileName(left[0]), LockFileName::BreakLock);
    } else {
        QVERIFY2(took >= 10000 && took < 12000, qPrintable(QString::number(took)));
        QVERIFY2(why.contains("antwortet gerade nicht") && !why.contains("voll oder nicht beschreibbar"), qPrintable(why));
        // The dead lock stays as it was; nothing of this workstation's lies beside it.
        QCOMPARE(filesIn(dir.path()), breaking ? QStringList{lockName} : QStringList());
        if (breaking)
            QCOMPARE(TestEnv::readBytes(lock), dead);
    }
}

void FileLockTest::wordsNameTheCause_data()
{
    QTest::addColumn<int>("error"); // what the share answers to every create
    QTest::addColumn<bool>("notAnswering");
    QTest::newRow("ENOSPC") << ENOSPC << false;
    QTest::newRow("EDQUOT") << EDQUOT << false;
    QTest::newRow("EROFS") << EROFS << false;
    QTest::newRow("EACCES") << EACCES << false;
    QTest::newRow("EPERM") << EPERM << false;
    QTest::newRow("EIO") << EIO << true;
    QTest::newRow("ESTALE") << ESTALE << true;
    QTest::newRow("EAGAIN") << EAGAIN << true;
    QTest::newRow("EINTR") << EINTR << true;
    QTest::newRow("ETIMEDOUT") << ETIMEDOUT << true;
    QTest::newRow("ENOTCONN") << ENOTCONN << true;
    QTest::newRow("EHOSTDOWN") << EHOSTDOWN << true;
}

// "Full or not writable" only where it is so; a share that does not answer
// is told as such, after the retries, and a full one at once.
void FileLockTest::wordsNameTheCause()
{
    QFETCH(int, error);
    QFETCH(bool, notAnswering);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    setFileFault([&](FileStep step, const QString& path) {
        return step == FileStep::Write && path == FileLock::lockPathOf(file) ? error : 0;
    });
    const qint64 from = retryMs();
    QString why;
    QVERIFY(!withFileLock(file, [](QString*) { return true; }, &why));
    const qint64 took = retryMs() - from;
    setFileFault({});
    QVERIFY2(why.contains(systemErrorText(error)), qPrintable(why));
    QCOMPARE(why.contains("Der Datenordner im Netzwerk antwortet gerade nicht."), notAnswering);
    QCOMPARE(why.contains("Der Datenordner ist voll oder nicht beschreibbar."), !notAnswering);
    QCOMPARE(took >= 10000, notAnswering);
    QCOMPARE(filesIn(dir.path()), QStringList());
}

// A short lock this process could not release is its own, not an ended
// program's: so it is called where it cannot be removed; and every end
// takes it once the share lets it.
void FileLockTest::leftLockAtTheEnd()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    FileLock left(file);
    leaveRefused(left);

    // The share still refuses its removal.
    QString why;
    QVERIFY(!withFileLock(file, [](QString*) { return true; }, &why));
    QVERIFY2(why.contains("von einer früheren Änderung an diesem Arbeitsplatz übrig"), qPrintable(why));
    QVERIFY2(!why.contains("beendeten Programm"), qPrintable(why));
    QVERIFY2(why.contains("voll oder nicht beschreibbar"), qPrintable(why));

    // The end comes while the share still refuses for a moment.
    const qint64 from = retryMs();
    setFileFault([&](FileStep step, const QString& path) {
        return retryMs() - from < 2000 && step == FileStep::Rename && path.startsWith(left.lockPath()) ? EIO : 0;
    });
    QVERIFY(releaseAllAtEnd());
    setFileFault({});
    QCOMPARE(filesIn(dir.path()), QStringList());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kStation))
        return runStation(argc, argv);
    QApplication app(argc, argv);
    FileLockTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filelock.moc"
