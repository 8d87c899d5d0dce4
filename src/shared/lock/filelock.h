#pragma once
// The locks on the data folder and every rule about them: who makes, renews,
// judges stale, breaks and releases a lock. The rest of the program asks
// here; the files beside this one each keep one part of it (names.h names
// every file the lock code makes; ledger.h keeps, by token, every lock this
// process holds or still has to give back, and the rest act on it).
//
// A login lock `Memo/<Klasse>_<Spielername>.ply` exists while the child is
// logged in somewhere. A short lock `<file>.lck` beside a shared file is held
// while a list or a progress record is read, changed and written back, so
// that the changes of two workstations cannot interleave. Both hold
//   "MM-dd-yyyy" CR LF
//   "<host> <pid> <machine id> <boot id>" CR LF
//   "<token>" CR LF
// where the token (32 lowercase hex digits, random) tells the lock's maker
// from anyone else: only the holder of the token removes the lock. Locks
// made now add a fourth line
//   "<start time>" CR LF
// when the process started (field 22 of /proc/<pid>/stat), which tells the
// process from a later one under the same id. Older versions wrote the
// first line, or the first two, or the first three, and read no further;
// their locks are judged by the lines they have.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "shared/lock/names.h"

namespace zpb {

class Workstation;

enum class LockKind {
    // Not renewed (an idle child must not cost requests): stale by its
    // content only, or when empty and older than a minute.
    Login,
    // Renewed while held: stale when its time is more than a minute behind
    // the file server's, or by its content.
    Short,
};

// 32 random hex digits.
QByteArray newLockToken();
// The lines above; without a token the two lines of older versions, without
// a start time the three. An unknown id is written as "-".
QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId,
                       const QByteArray& token = {}, std::optional<qint64> startTime = {});
// The lock this process writes now, with a fresh token.
QByteArray lockContent(const QDate& date, Workstation& here);
// The token a lock holds; empty for locks of older versions.
QByteArray lockToken(const QByteArray& content);

// A lock that this machine wrote (host name and machine id) in an earlier
// boot, or whose process is gone (or is this very process, which has no
// child logged in while it logs one in): a lock with a start time by its
// process id and start time, whatever the program is called; an older one
// by a process of this program under its id. A process id no process can
// have (outside pid_t) is damage: stale wherever it was written. A lock of
// another machine, a lock without machine and boot id (older programs), an
// empty one and anything that cannot be read are not stale by content.
bool isStaleLock(const QByteArray& content, Workstation& here);

// A lock that names a holder other than this process.
bool isOtherLogin(const QByteArray& content, Workstation& here);
// The lock at `path` names this very process: one it could not release
// before. Looked at once; false when it cannot be read.
bool namesThisProcess(const QString& path);

enum class LockBreak {
    Gone,         // not there (any more): whoever is quicker may make one
    Live,         // held, or being broken by another workstation just now
    NotRemovable, // stale, but the data folder lets nothing be changed
};
// Makes the lock at `path` holding `content`, whole before it has the name:
// the content goes into a file of its own beside it ("<path>.XXXXXX"),
// which then takes the lock's name only while nothing has it (a hard link,
// or an exclusive rename where the share has no links). False with a reason
// when it could not be made; errno EEXIST when a lock is there. A lock of
// this process's content is held (holdUntilReleased()) from the first
// request on, so that an end while it is made gives back whatever of it
// the share made. When the make gives up, a name that holds its token all
// the same (the share did it and lost its answer) is given back then, or
// else left in the ledger and given back at the next chance
// (releaseLeftLocks()) or end, whichever comes first.
bool makeLock(const QString& path, const QByteArray& content, QString* error = nullptr);

// Removes the lock at `path` when it is stale. Of several workstations that
// find it stale at once exactly one acts on it: the one that makes the break
// lock named after what it judged ("<path>.brk-" and 16 hex digits of the
// content and time), made as makeLock() makes a lock; the others wait. It
// looks again, sets the lock aside under a name of its own only when it is
// still the very lock judged, and removes it only when what it moved is
// that lock; anything else goes back, or where a new lock stands by then,
// stays aside for its holder. After a break its break lock stays a few
// minutes (the litter sweep takes it), so that a late breaker of the same
// lock cannot start again. A break lock whose maker is gone before it broke
// the lock (no longer running on this machine, or a minute old by the
// share's clock) gives way to the next of its series ("-2", "-3", ...).
// "<path>.brk" of older versions is honoured: while it is live, nobody
// breaks; a stale one is broken first, the same way.
// Every request of it rides out a share that fails for a moment (about ten
// seconds in all, the break of an older breaker's lock included). With
// NotRemovable, and with Live for a lock that could not be read, `err` (and
// errno) tell why; 0 otherwise.
LockBreak breakStaleLock(const QString& path, LockKind kind, QString* why = nullptr, int* err = nullptr);

// The lock file at `path` is stale (see LockKind); with `anyOld` judged as a
// short lock. A missing or unreadable lock is not stale.
bool isStaleLockFile(const QString& path, bool anyOld = false);
// breakStaleLock(); true when the lock is gone then (also when it was not
// there at all).
bool removeStaleLock(const QString& path, bool anyOld = false);
// The login lock at `path` exists and is not stale: its child is playing
// somewhere. A lock that cannot be read counts as live.
bool isLiveLock(const QString& path);

// Removes the lock at `path` only while it holds `token`: read, set aside,
// read there and removed only when it is this holder's, so that a lock made
// meanwhile by another holder is never removed; a lock holding another
// token, or one that cannot be read, stays. Without a token (a lock made by
// an older version of this code) a lock naming this process counts as its
// own. A look, set-aside or removal that the share fails for a moment (a
// reconnect, a read-only spell) is tried again for about ten seconds: off
// the GUI thread asleep between tries, on it with the window going on and a
// busy cursor, as a lock wait does. At an end, a lock whose whole folder
// is missing (a share unmounted or reconnecting) is asked again in the same
// way, not taken for gone. True when this process's lock is gone
// afterwards; false with a reason when it could not be removed: it then went
// back to its name, or, when the folder lets it neither go nor go back, lies
// aside under a name of its own (locking nothing) and the reason says so.
// Either way this process's lock was not seen gone: the ledger keeps it, left
// for the next chance (releaseLeftLocks()) and every end, a login lock with
// its note on this workstation's disk.
bool releaseLock(const QString& path, const QByteArray& token, QString* error = nullptr);
// The clock, in ms, by which the lock code measures how long it has tried
// a request again; tests make its time go faster. An empty function
// restores the steady clock.
void setLockRetryClock(std::function<qint64()> nowMs);

// The next chance for what this process left behind: a lock whose release
// failed (a short one would block the others for a minute, a login lock
// refuses the child at every other workstation), and a lock the share made
// with its answer lost after its make gave up. Each is tried once
// more at the next acquire of any short lock (a save, a login) and at the
// logout (here), and again at every end (releaseAllAtEnd()); outside an
// end, so is what they left under names of their own, and the start's pass
// over the login-lock notes when it could not settle one (notes.h).
void releaseLeftLocks();

// The login lock at `path` holding `token` is this process's from its
// first request on (makeLock() says so here) until a release saw it gone.
// Every end of the program gives it back (releaseAllAtEnd()), and while it
// is held a note on this workstation's own disk lets the next start give
// it back should this process end without its end (notes.h).
void holdUntilReleased(const QString& path, const QByteArray& token);
// At every end of the program: releases every lock this process still
// holds or is making (login locks not released, short and break locks being
// made or held, short locks left by a failed release, short locks whose
// holder will never return), tried again in rounds while the share fails
// (a release's retries, a missing folder at an end included), and removes
// what the lock code made under names of its own and could not remove (a
// lock's content file, a lock set aside) while it still holds this
// process's token. Within an end's time (beginEndTime()) all of them share
// it, and a lock whose release the end tried already is not tried again.
// Blocks between tries off the GUI thread: call it through runFileJob()
// there. False when one of them stays.
bool releaseAllAtEnd();
// Tests: forgets every lock this process holds as a login lock or left
// behind, and the names the lock code made, as a new process would; a
// fixture's data folder goes with it.
void forgetLocksOfThisProcess();

// The sentence that names the cause of a failure of the data folder: full
// or not writable, or a share that does not answer; empty when errno `err`
// says neither.
QString folderFaultAdvice(int err);
// A share that does not answer (a reconnect, a server away): errno `err`
// is worth another try later.
bool isShareNotAnswering(int err);

// An end of the program has about this long for everything it still does
// with the data folder: the save, the logout, every lock still held.
constexpr int kEndMs = 10 * 1000;
// From here on every retry of the lock code ends when the end's time is up,
// and every wait for a lock another holds when half of it is: the rest is
// for giving back what this process holds. The end's order: the child's
// record first (its save gives back nothing before it, and its short lock
// after the login lock), then the login lock, then every other lock. Every
// try to give back a lock in an end is the end's: a lock it tried is not
// tried again within it. Once the time is up, a give-back asks the share
// nothing more (nor once the share failed a request as not answering after
// that time), so that the end is over within its time and the request in
// flight: a login lock not given back by then is given back by its note at
// the next start, a short lock goes stale. Other requests (a save's) are
// still asked once. A save under way when the end begins is held to it too.
void beginEndTime(int ms = kEndMs);
// The end's time is over (only a test's end comes back).
void endEndTime();
// Whether an end's time runs.
bool endTimeRuns();


// A short lock beside `file`, owned by this object.
class FileLock {
public:
    explicit FileLock(const QString& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting up to `waitMs` for another holder and breaking
    // a stale lock; its makes and breaks share one time to ride out a share
    // that fails, and an end's time ends the wait too. While it waits, the
    // program's timers and painting go on; clicks and keys given meanwhile
    // are dropped, and a busy cursor shows. False with a reason when it could
    // not be had, the reason naming what holds it (another workstation,
    // another program of this one, a break that did not end).
    bool acquire(int waitMs = 5000, QString* error = nullptr);
    // Removes the lock after reading this object's token there; one that
    // cannot be removed is tried again later (releaseLeftLocks()).
    void release();
    bool held() const { return m_held; }
    QString lockPath() const { return m_lock; }
    QByteArray token() const { return m_token; }
    // Whether the lock at the path still holds this object's token; renews
    // its time when it does. Whole-file writes ask this right before their
    // rename. A lock that cannot be read is looked at again a few times, and
    // then gives no verdict: false, the reason says so, and the lock is not
    // taken for lost.
    bool stillHeld(QString* why = nullptr) const;

    static QString lockPathOf(const QString& file);

private:
    QString m_lock;
    QByteArray m_token;
    bool m_held = false;
};

// Runs `change` while the lock beside `file` is held. False with a reason,
// `change` not run, when the lock cannot be had; otherwise what `change`
// returns. A whole-file write inside `change` writes nothing and fails when
// the lock was taken from this holder meanwhile.
bool withFileLock(const QString& file, const std::function<bool(QString* error)>& change,
                  QString* error = nullptr, int waitMs = 5000);

// Renews the time of every short lock this process holds. A thread of the
// program does it every few seconds while one is held, so that a holder held
// up by a slow share is not taken for stale; tests call it instead.
void renewHeldLocks();
// How often that thread renews; 0 stops it (tests playing a hung share).
void setLockRenewInterval(int ms);

// This workstation's clock as the locks read it (the date line); tests set
// it wrong by minutes. An empty function restores the real one.
void setLockClock(std::function<QDateTime()> now);

} // namespace zpb
