// Ends the program is not told of in time, and shares that stop answering
// at the worst moment: whatever of a lock this process began is given back
// by the end, once the share answers within the end's time; a lock the share
// made with its answer lost is this process's; an end has one time.

#include "shared/lock/aside.h"
#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/notes.h"
#include "shared/lock/wait.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <unistd.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// "<lock>.XXXXXX" beside the lock: its content file, or the lock set aside.
bool isSecondNameOf(const QString& name, const QString& lockName)
{
    return name.size() == lockName.size() + 7 && name.startsWith(lockName + '.');
}

QString secondNameIn(const QString& folder, const QString& lockName)
{
    for (const QString& name : filesIn(folder))
        if (isSecondNameOf(name, lockName))
            return folder + '/' + name;
    return {};
}

// The share links the lock's content file to `lock` itself, a request
// whose answer is then lost: 0, or why that link failed.
int linkedByTheShare(const QString& lock)
{
    const QString content = secondNameIn(QFileInfo(lock).path(), QFileInfo(lock).fileName());
    return ::link(QFile::encodeName(content), QFile::encodeName(lock)) == 0 ? 0 : errno;
}

} // namespace

class LockEndsTest : public QObject {
    Q_OBJECT

    QElapsedTimer m_clock;
    // The retries' clock runs 20 times as fast: ten seconds of a share that
    // does not answer take half a second.
    qint64 retryMs() const { return m_clock.elapsed() * 20; }

private slots:
    void init()
    {
        m_clock.start();
        setLockRetryClock([this] { return retryMs(); });
    }
    void cleanup()
    {
        setFileFault({});
        endEndTime();
        releaseAllAtEnd();
        setLockRetryClock({});
    }

    void endWhileTheLockIsMade_data();
    void endWhileTheLockIsMade();
    void lostAnswerIsOurLock_data();
    void lostAnswerIsOurLock();
    void lostLoginLockGoesAtTheNextChance_data();
    void lostLoginLockGoesAtTheNextChance();
    void notesPassAgainAtTheNextChance();
    void secondNamesGoAtTheEnd_data();
    void secondNamesGoAtTheEnd();
    void folderAwayAtTheEnd_data();
    void folderAwayAtTheEnd();
    void endHasOneTime();
    void waitForAHolderEndsWithTheEnd();
    void oneTimeForABreak_data();
    void oneTimeForABreak();
    void lostAnswerThenUnreadable();
    void lostAnswerThenRefused_data();
    void lostAnswerThenRefused();
    void putBackReplacesNothing_data();
    void putBackReplacesNothing();
    void lockMadeJustBeforeThePutBack();
    void releaseSetsAsideAnotherThreadsLock_data();
    void releaseSetsAsideAnotherThreadsLock();
};

void LockEndsTest::endWhileTheLockIsMade_data()
{
    QTest::addColumn<bool>("login"); // else a short lock
    QTest::addColumn<int>("step");   // the request the share fails with EIO for 1.5 s
    for (const bool login : {true, false}) {
        const char* kind = login ? "login lock" : "short lock";
        QTest::addRow("%s, link tried again", kind) << login << int(FileStep::Link);
        QTest::addRow("%s, removal of its content file's name tried again", kind) << login << int(FileStep::Unlink);
    }
}

// The end comes 0.3 s into the retries of a lock being made: nothing of it
// stays once the end is over.
void LockEndsTest::endWhileTheLockIsMade()
{
    QFETCH(bool, login);
    QFETCH(int, step);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1_Jeppo.dat");
    const QString lock = login ? dir.filePath("Klasse 1_Jeppo.ply") : FileLock::lockPathOf(file);
    const QString lockName = QFileInfo(lock).fileName();
    qint64 failingSince = -1;
    QStringList atEnd;
    bool ended = false;
    setFileFault([&](FileStep s, const QString& path) {
        const bool ours = int(s) == step && (path == lock || isSecondNameOf(QFileInfo(path).fileName(), lockName));
        if (!ours)
            return 0;
        if (failingSince < 0) {
            failingSince = retryMs();
            QTimer::singleShot(15, qApp, [&] {
                QVERIFY(retryMs() - failingSince < 1500);
                QVERIFY(releaseAllAtEnd());
                atEnd = filesIn(dir.path());
                ended = true;
            });
        }
        return retryMs() - failingSince < 1500 ? EIO : 0;
    });
    FileLock shortLock(file);
    if (login)
        makeLock(lock, lockContent(QDate::currentDate(), workstation()));
    else
        shortLock.acquire(5000);
    setFileFault({});
    QVERIFY(ended);
    QCOMPARE(atEnd, QStringList());
}

void LockEndsTest::lostAnswerIsOurLock_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<bool>("shareBackAtOnce"); // else it fails every request until after the make
    for (const bool login : {true, false}) {
        const char* kind = login ? "login lock" : "short lock";
        QTest::addRow("%s, share back when the make gives up", kind) << login << true;
        QTest::addRow("%s, share still away then", kind) << login << false;
    }
}

// The share makes the link and loses its answer, then does not answer for
// longer than the make's time: the lock is this process's, given back when
// the make gives up, or at the end.
void LockEndsTest::lostAnswerIsOurLock()
{
    QFETCH(bool, login);
    QFETCH(bool, shareBackAtOnce);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = login ? dir.filePath("Klasse 1_Jeppo.ply") : FileLock::lockPathOf(file);
    const QString lockName = QFileInfo(lock).fileName();
    qint64 since = -1;
    bool away = true; // the share does not answer
    setFileFault([&](FileStep s, const QString& path) {
        if (path != lock && !isSecondNameOf(QFileInfo(path).fileName(), lockName))
            return 0;
        if (s == FileStep::Link && path == lock) {
            if (since < 0) {
                since = retryMs();
                // Done, and the answer lost.
                if (const int err = linkedByTheShare(lock))
                    return err;
            }
            return EIO;
        }
        return away && !shareBackAtOnce && since >= 0 ? EIO : 0;
    });
    QString why;
    bool made = false;
    FileLock shortLock(file);
    if (login) {
        made = makeLock(lock, lockContent(QDate::currentDate(), workstation()), &why);
        QVERIFY(isShareNotAnswering(errno));
    } else {
        made = shortLock.acquire(5000, &why);
    }
    QVERIFY(!made);
    QVERIFY2(why.contains(systemErrorText(EIO)), qPrintable(why));
    if (!login)
        QVERIFY2(why.contains("Der Datenordner im Netzwerk antwortet gerade nicht."), qPrintable(why));
    if (shareBackAtOnce) {
        QCOMPARE(filesIn(dir.path()), QStringList());
        return;
    }
    QVERIFY(QFile::exists(lock));
    away = false;
    QVERIFY(releaseAllAtEnd());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void LockEndsTest::lostLoginLockGoesAtTheNextChance_data()
{
    QTest::addColumn<bool>("save"); // else the logout
    QTest::newRow("next save") << true;
    QTest::newRow("logout") << false;
}

// A login lock the share made with its answer lost while it stayed away
// longer than the make's time refuses the child everywhere else: it goes
// at this process's next chance once the share answers, not only at its end.
void LockEndsTest::lostLoginLockGoesAtTheNextChance()
{
    QFETCH(bool, save);
    QTemporaryDir dir;
    const QString lock = dir.filePath("Klasse 1_Jeppo.ply");
    const QString lockName = QFileInfo(lock).fileName();
    bool linked = false;
    bool away = true;
    setFileFault([&](FileStep s, const QString& path) {
        if (!away || (path != lock && !isSecondNameOf(QFileInfo(path).fileName(), lockName)))
            return 0;
        if (s == FileStep::Link && path == lock && !linked) {
            linked = true;
            // Done, and the answer lost.
            if (const int err = linkedByTheShare(lock))
                return err;
        }
        return linked ? EIO : 0;
    });
    QVERIFY(!makeLock(lock, lockContent(QDate::currentDate(), workstation())));
    QVERIFY(isShareNotAnswering(errno));
    QVERIFY(QFile::exists(lock));
    away = false;
    if (save) {
        FileLock record(dir.filePath("Klasse 2_Ole.dat"));
        QVERIFY(record.acquire(100));
    } else {
        releaseLeftLocks();
    }
    QCOMPARE(filesIn(dir.path()).join(","), QString());
}

// The start's pass over the notes found the share away and kept a killed
// run's login lock: the next save of this run gives it back once the share
// answers, not only the next start.
void LockEndsTest::notesPassAgainAtTheNextChance()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    Workstation& here = workstation();
    const QByteArray token = newLockToken();
    // A run of this workstation killed while the child played.
    const QByteArray content = lockContent(QDate::currentDate(), here.hostName(), 2147480000LL, here.machineId(), here.bootId(), token, 12345);
    TestEnv::writeBytes(lock, content);
    const QString notes = env.localDir + "/Spielerkontrollen";
    QVERIFY(QDir().mkpath(notes));
    const QString note = notes + "/" + token + ".dat";
    TestEnv::writeBytes(note, lock.toUtf8().toPercentEncoding("/") + "\r\n" + content);
    setFileFault([lock](FileStep, const QString& path) { return path.startsWith(lock) ? EIO : 0; });
    startGivingBackLeftLoginLocks();
    waitForLeftLoginLocks();
    setFileFault({});
    QVERIFY(QFile::exists(lock));
    QVERIFY(QFile::exists(note));
    {
        FileLock record(env.dataDir + "/Memo/Klasse 1_Ole.dat");
        QVERIFY(record.acquire(100));
    }
    waitForLeftLoginLocks();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(note));
}

void LockEndsTest::secondNamesGoAtTheEnd_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("content file's name, its removal failing 12 s") << "content";
    QTest::newRow("name a release set the lock aside under, removals failing 14 s") << "aside";
}

// What the lock code made under names of its own goes at the end, once the
// share answers.
void LockEndsTest::secondNamesGoAtTheEnd()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString lock = dir.filePath("Klasse 1_Jeppo.ply");
    const QString lockName = QFileInfo(lock).fileName();
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    const QByteArray token = lockToken(content);
    const qint64 from = retryMs();
    if (what == "content") {
        setFileFault([&](FileStep s, const QString& path) {
            return s == FileStep::Unlink && isSecondNameOf(QFileInfo(path).fileName(), lockName) && retryMs() - from < 12000 ? EIO
                                                                                                                           : 0;
        });
        QVERIFY(makeLock(lock, content));
        setFileFault({});
        QVERIFY(releaseLock(lock, token));
    } else {
        QVERIFY(makeLock(lock, content));
        setFileFault([&](FileStep s, const QString& path) {
            const bool ours = path == lock || isSecondNameOf(QFileInfo(path).fileName(), lockName);
            return ours && (s == FileStep::Remove || s == FileStep::Unlink) && retryMs() - from < 14000 ? EIO : 0;
        });
        QString why;
        QVERIFY(!releaseLock(lock, token, &why));
        QVERIFY(QFile::exists(lock)); // back under its name
        setFileFault({});
    }
    QVERIFY(!secondNameIn(dir.path(), lockName).isEmpty());
    QVERIFY(releaseAllAtEnd());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void LockEndsTest::folderAwayAtTheEnd_data()
{
    QTest::addColumn<int>("awayMs");
    QTest::addColumn<bool>("gone");
    QTest::newRow("back after 2 s") << 2000 << true;
    QTest::newRow("away for the whole end") << 30000 << false;
}

// A data folder that is missing at the end (a share unmounted at log-off, a
// mount reconnecting) is a share that does not answer, not a lock removed.
void LockEndsTest::folderAwayAtTheEnd()
{
    QFETCH(int, awayMs);
    QFETCH(bool, gone);
    QTemporaryDir dir;
    const QString memo = dir.filePath("Memo");
    QVERIFY(QDir().mkpath(memo));
    const QString lock = memo + "/Klasse 1_Jeppo.ply";
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QVERIFY(makeLock(lock, content));
    holdUntilReleased(lock, lockToken(content));

    QVERIFY(QDir().rename(memo, memo + ".weg"));
    beginEndTime();
    const qint64 from = retryMs();
    setFileFault([&](FileStep, const QString&) {
        if (retryMs() - from >= awayMs && !QFileInfo::exists(memo))
            QDir().rename(memo + ".weg", memo);
        return 0;
    });
    QCOMPARE(releaseAllAtEnd(), gone);
    const qint64 took = retryMs() - from;
    setFileFault({});
    endEndTime();
    QVERIFY(took <= kEndMs + 1000);
    if (!gone) {
        QVERIFY(took >= kEndMs);
        QVERIFY(QDir().rename(memo + ".weg", memo));
    }
    QCOMPARE(QFile::exists(lock), !gone);
    if (!gone)
        QVERIFY(releaseLock(lock, lockToken(content)));
    QCOMPARE(filesIn(memo), QStringList());
    // Nothing made in its place meanwhile.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Memo"});
}

// A login lock, a short lock being held and short locks left by failed
// releases, every request failing: the end is over within its one time, and
// a lock released once within it is not released again.
void LockEndsTest::endHasOneTime()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("Klasse 1_Jeppo.ply");
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QVERIFY(makeLock(lock, content));
    QList<FileLock*> left;
    for (const char* name : {"Gruppen.lst", "Klasse 1.txt", "Klasse 2.txt"}) {
        auto* l = new FileLock(dir.filePath(name));
        QVERIFY(l->acquire(100));
        left << l;
    }
    int lockRequests = 0;
    setFileFault([&](FileStep, const QString& path) {
        lockRequests += path == lock;
        return EIO;
    });
    for (FileLock* l : left)
        l->release(); // left to the end
    const qint64 from = retryMs();
    beginEndTime();
    QVERIFY(!releaseLock(lock, lockToken(content)));
    const int afterLogout = lockRequests;
    QVERIFY(!releaseAllAtEnd());
    const qint64 took = retryMs() - from;
    QCOMPARE(lockRequests, afterLogout);
    QVERIFY2(took <= kEndMs + 1000, qPrintable(QString::number(took)));
    setFileFault({});
    endEndTime();
    qDeleteAll(left);
    QVERIFY(releaseAllAtEnd());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

// A save whose lock another workstation holds gives up when the end's time
// is up, not after its own wait on top of it.
void LockEndsTest::waitForAHolderEndsWithTheEnd()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1_Jeppo.dat");
    QVERIFY(makeLock(FileLock::lockPathOf(file), lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 99)));
    QElapsedTimer took;
    took.start();
    beginEndTime(1000 * 20); // one real second
    FileLock lock(file);
    QString why;
    QVERIFY(!lock.acquire(5000, &why));
    endEndTime();
    QVERIFY2(took.elapsed() < 2500, qPrintable(QString::number(took.elapsed())));
    QVERIFY2(why.contains("an einem anderen Arbeitsplatz"), qPrintable(why));
}

void LockEndsTest::oneTimeForABreak_data()
{
    QTest::addColumn<QString>("first"); // what fails first, for 6 s, before the break fails for good
    QTest::newRow("acquire: the content file's create, then the break") << "create";
    QTest::newRow("break: the look at the lock, then the break of an older breaker's lock") << "older";
}

// One operation a person waits for shares one time, whatever it consists of.
void LockEndsTest::oneTimeForABreak()
{
    QFETCH(QString, first);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = FileLock::lockPathOf(file);
    // Left by a process of this machine that is gone: stale.
    const QByteArray dead = lockContent(QDate::currentDate(), workstation().hostName(), 2147480000LL, workstation().machineId(),
                                        workstation().bootId(), newLockToken(), 1);
    TestEnv::writeBytes(lock, dead);
    const QString older = lock + ".brk";
    if (first == "older")
        TestEnv::writeBytes(older, dead);
    const qint64 from = retryMs();
    setFileFault([&](FileStep s, const QString& path) {
        const bool early = retryMs() - from < 6000;
        if (first == "create" && s == FileStep::Write && early)
            return EIO;
        if (first == "older" && s == FileStep::Read && path == lock && early)
            return EIO;
        // The lock to be broken cannot be set aside.
        return s == FileStep::Rename && (path == lock || path == older) ? EIO : 0;
    });
    if (first == "create") {
        FileLock l(file);
        QVERIFY(!l.acquire(60000));
    } else {
        QVERIFY(breakStaleLock(lock, LockKind::Short) != LockBreak::Gone);
    }
    const qint64 took = retryMs() - from;
    setFileFault({});
    QVERIFY2(took <= 10000 + 1000, qPrintable(QString::number(took)));
}

// The share makes a login lock and loses its answer; the link asked again
// finds the name taken, and then neither the content file nor the lock can
// be looked at for the rest of the make's time. The lock may be this
// process's: it stays in the ledger with its note, and goes at the next
// chance once the share answers.
void LockEndsTest::lostAnswerThenUnreadable()
{
    TestEnv env;
    env.makeDataFolder();
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    const QString lockName = QFileInfo(lock).fileName();
    const QString memo = QFileInfo(lock).path();
    bool made = false;
    bool away = true;
    setFileFault([&](FileStep s, const QString& path) {
        if (!away || (path != lock && !isSecondNameOf(QFileInfo(path).fileName(), lockName)))
            return 0;
        if (s == FileStep::Link && path == lock) {
            if (made)
                return 0; // asked again: the name is taken by the first one's work
            // Done, and the answer lost; the content file itself cannot be
            // told from the lock by its links any more.
            made = true;
            TestEnv::writeBytes(lock, TestEnv::readBytes(secondNameIn(memo, lockName)));
            return EIO;
        }
        return made ? EIO : 0;
    });
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    const QString note = env.localDir + "/Spielerkontrollen/" + lockToken(content) + ".dat";
    QVERIFY(!makeLock(lock, content));
    QVERIFY(made);
    QCOMPARE(TestEnv::readBytes(lock), content);
    QVERIFY(QFile::exists(note));
    away = false;
    releaseLeftLocks();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(note));
    QCOMPARE(filesIn(memo).filter(lockName), QStringList());
}

void LockEndsTest::lostAnswerThenRefused_data()
{
    QTest::addColumn<int>("refusal"); // how the share refuses the link asked again
    QTest::newRow("read-only") << EROFS;
    QTest::newRow("full") << ENOSPC;
    QTest::newRow("not answering") << EIO;
}

// A short lock's link is done and its answer lost; the link asked again is
// refused, and the share keeps refusing changes for a while. The lock there
// is this acquire's own, not a live lock of another workstation: no wait,
// the folder's fault is named, and the lock goes at the next chance.
void LockEndsTest::lostAnswerThenRefused()
{
    QFETCH(int, refusal);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1.txt");
    const QString lock = FileLock::lockPathOf(file);
    const QString lockName = QFileInfo(lock).fileName();
    bool linked = false;
    bool away = true;
    setFileFault([&](FileStep s, const QString& path) {
        if (!away || (path != lock && !isSecondNameOf(QFileInfo(path).fileName(), lockName)))
            return 0;
        if (s == FileStep::Link && path == lock && !linked) {
            linked = true;
            // Done, and the answer lost.
            if (const int err = linkedByTheShare(lock))
                return err;
            return EIO;
        }
        return linked && s != FileStep::Read ? refusal : 0;
    });
    FileLock shortLock(file);
    QString why;
    QElapsedTimer took;
    took.start();
    QVERIFY(!shortLock.acquire(3000, &why));
    QVERIFY(linked);
    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    QVERIFY2(!why.contains("anderen Arbeitsplatz"), qPrintable(why));
    QVERIFY2(why.contains(systemErrorText(refusal)), qPrintable(why));
    away = false;
    releaseLeftLocks();
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void LockEndsTest::putBackReplacesNothing_data()
{
    QTest::addColumn<bool>("own");          // the lock set aside is the one being released
    QTest::addColumn<bool>("ourProcess");   // else another workstation's
    QTest::addColumn<bool>("newLockThere"); // another lock was made meanwhile
    QTest::addColumn<bool>("back");
    QTest::newRow("the lock released: stays aside, locks nothing") << true << true << false << false;
    QTest::newRow("this process's other lock: made anew there") << false << true << false << true;
    QTest::newRow("another's, name free: made anew there") << false << false << false << true;
    QTest::newRow("another's, a new lock there: that one stays") << false << false << true << false;
}

// On a share with neither hard links nor exclusive renames a lock goes back
// only where nothing stands, never by a rename that would replace a lock.
void LockEndsTest::putBackReplacesNothing()
{
    QFETCH(bool, own);
    QFETCH(bool, ourProcess);
    QFETCH(bool, newLockThere);
    QFETCH(bool, back);
    QTemporaryDir dir;
    const QString lock = dir.filePath("Klasse 1.txt.lck");
    const QString aside = lock + ".a1b2c3";
    const QByteArray moved = ourProcess ? lockContent(QDate::currentDate(), workstation())
                                        : lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 99);
    const QByteArray releasing = own ? lockToken(moved) : newLockToken();
    const QByteArray meanwhile = lockContent(QDate::currentDate(), "ws03", 77, "m3", "b3", newLockToken(), 5);
    TestEnv::writeBytes(aside, moved);
    if (newLockThere)
        TestEnv::writeBytes(lock, meanwhile);
    int calls = 0;
    // A link first, then an exclusive rename: neither is there.
    setFileFault([&](FileStep s, const QString&) { return s != FileStep::Link ? 0 : ++calls % 2 ? EPERM : EINVAL; });
    lockimpl::Retry retry;
    const auto result = lockimpl::putBack(aside, lock, moved, retry, releasing);
    setFileFault({});
    QCOMPARE(result == lockimpl::PutBack::Back, back);
    if (back) {
        QCOMPARE(TestEnv::readBytes(lock), moved);
        QVERIFY(!QFile::exists(aside));
    } else {
        QCOMPARE(TestEnv::readBytes(aside), moved);
        QCOMPARE(QFile::exists(lock), newLockThere);
        if (newLockThere)
            QCOMPARE(TestEnv::readBytes(lock), meanwhile);
    }
}

// Another workstation makes its lock in the very moment between the look
// that found the name free and the put-back: that lock stays, and the one
// set aside stays aside.
void LockEndsTest::lockMadeJustBeforeThePutBack()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("Klasse 1.txt.lck");
    const QString aside = lock + ".a1b2c3";
    const QByteArray moved = lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 99);
    const QByteArray meanwhile = lockContent(QDate::currentDate(), "ws03", 77, "m3", "b3", newLockToken(), 5);
    TestEnv::writeBytes(aside, moved);
    bool made = false;
    int links = 0;
    setFileFault([&](FileStep s, const QString& path) {
        // A link first, then an exclusive rename: neither is there.
        if (s == FileStep::Link)
            return ++links % 2 ? EPERM : EINVAL;
        // The put-back's own request: the other lock is made just before it.
        if (s == FileStep::Rename && path == aside && !made) {
            made = true;
            TestEnv::writeBytes(lock, meanwhile);
        }
        return 0;
    });
    lockimpl::Retry retry;
    const auto result = lockimpl::putBack(aside, lock, moved, retry);
    setFileFault({});
    QVERIFY(made);
    QVERIFY(result == lockimpl::PutBack::Aside);
    QCOMPARE(TestEnv::readBytes(lock), meanwhile);
    QCOMPARE(TestEnv::readBytes(aside), moved);
}

void LockEndsTest::releaseSetsAsideAnotherThreadsLock_data()
{
    QTest::addColumn<bool>("links"); // else a share with neither links nor exclusive renames
    QTest::newRow("links") << true;
    QTest::newRow("no links") << false;
}

// One thread releases its short lock; between its look and its set-aside the
// lock goes, and another thread of this process (a save) makes its own. The
// release sets that one aside by mistake: it goes back under its name, since
// it is not the lock released, though this process holds it.
void LockEndsTest::releaseSetsAsideAnotherThreadsLock()
{
    QFETCH(bool, links);
    QTemporaryDir dir;
    const QString file = dir.filePath("Klasse 1_Jeppo.dat");
    FileLock released(file);
    QVERIFY(released.acquire(100));
    const QString lock = released.lockPath();
    const QByteArray saveToken = newLockToken();
    const QByteArray saveLock = lockimpl::ownContent(saveToken);
    int linkCalls = 0;
    bool swapped = false;
    setFileFault([&](FileStep s, const QString& path) {
        if (s == FileStep::Link && !links)
            return ++linkCalls % 2 ? EPERM : EINVAL;
        if (s == FileStep::Rename && path == lock && !swapped) {
            // The released lock is broken, and the save makes its own.
            swapped = true;
            QFile::remove(lock);
            TestEnv::writeBytes(lock, saveLock);
        }
        return 0;
    });
    released.release();
    setFileFault({});
    QVERIFY(swapped);
    QCOMPARE(TestEnv::readBytes(lock), saveLock);
    QCOMPARE(filesIn(dir.path()), QStringList{QFileInfo(lock).fileName()});
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    LockEndsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lockends.moc"
