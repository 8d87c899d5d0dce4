#pragma once
// The locks on the data folder and every rule about them: making, renewing,
// judging stale, breaking and releasing.
//
// A login lock `Memo/<Klasse>_<Spielername>.ply` exists while the child is
// logged in somewhere. A short lock `<file>.lck` beside a shared file is held
// while a list or a progress record is read, changed and written back, so
// that the changes of two workstations cannot interleave. Both hold
//   "MM-dd-yyyy" CR LF
//   "<host> <pid> <machine id> <boot id>" CR LF
//   "<token>" CR LF
// where the token (32 lowercase hex digits, random) tells the lock's maker
// from anyone else: only the holder of the token removes the lock. Older
// versions wrote the first line, or the first two, and read no further;
// their locks are judged by the lines they have.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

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
// The lines above; without a token the two lines of older versions. An
// unknown id is written as "-".
QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId,
                       const QByteArray& token = {});
// The lock this process writes now, with a fresh token.
QByteArray lockContent(const QDate& date, Workstation& here);
// The token a lock holds; empty for locks of older versions.
QByteArray lockToken(const QByteArray& content);

// A lock that this machine wrote (host name and machine id) in an earlier
// boot, or whose process no longer runs the program (or is this very
// process, which has no child logged in while it logs one in). A lock of
// another machine, a lock without machine and boot id (older programs), an
// empty one and anything that cannot be read are not stale by content.
bool isStaleLock(const QByteArray& content, Workstation& here);

// A lock that names a holder other than this process.
bool isOtherLogin(const QByteArray& content, Workstation& here);

enum class LockBreak {
    Gone,         // not there (any more): whoever is quicker may make one
    Live,         // held, or being broken by another workstation just now
    NotRemovable, // stale, but the data folder lets nothing be changed
};
// Removes the lock at `path` when it is stale. Of several workstations that
// find it stale at once exactly one removes it: each first makes the break
// lock "<path>.brk" (the others wait), looks again, sets the lock aside
// under a name of its own, and removes it only when what it moved is the
// lock it judged; anything else goes back.
LockBreak breakStaleLock(const QString& path, LockKind kind, QString* why = nullptr);

// The lock file at `path` is stale (see LockKind); with `anyOld` judged as a
// short lock. A missing or unreadable lock is not stale.
bool isStaleLockFile(const QString& path, bool anyOld = false);
// breakStaleLock(); true when the lock is gone then (also when it was not
// there at all).
bool removeStaleLock(const QString& path, bool anyOld = false);
// The login lock at `path` exists and is not stale: its child is playing
// somewhere. A lock that cannot be read counts as live.
bool isLiveLock(const QString& path);

// Removes the lock at `path` only while it holds `token` (set aside first,
// so that a lock made meanwhile by another holder is never removed); a lock
// holding another token stays. Without a token (a lock made by an older
// version of this code) a lock naming this process counts as its own. True
// when this process's lock is gone afterwards; false with a reason when it
// could not be removed (it then stays where it was).
bool releaseLock(const QString& path, const QByteArray& token, QString* error = nullptr);

// A short lock beside `file`, owned by this object.
class FileLock {
public:
    explicit FileLock(const QString& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting up to `waitMs` for another holder and breaking
    // a stale lock. While it waits, the program's timers and painting go on;
    // clicks and keys given meanwhile are dropped, and a busy cursor shows.
    // False with a reason when it could not be had.
    bool acquire(int waitMs = 5000, QString* error = nullptr);
    // Removes the lock while it still holds this object's token.
    void release();
    bool held() const { return m_held; }
    QString lockPath() const { return m_lock; }
    QByteArray token() const { return m_token; }
    // Whether the lock at the path still holds this object's token; renews
    // its time when it does. Whole-file writes ask this right before their
    // rename.
    bool stillHeld(QString* why = nullptr) const;

    static QString lockPathOf(const QString& file);

private:
    QString m_lock;
    QByteArray m_token;
    quint64 m_registration = 0;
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
