#pragma once
// The login lock Memo/<Klasse>_<Spielername>.ply: its existence says that the
// child is logged in somewhere. First line the login date, second line the
// workstation and process that hold it (host name, process id, machine id,
// boot id), so that a lock left by a killed program can be told from one in
// use, also among cloned computers that share a host name.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace zpb {

class Workstation;

// "MM-dd-yyyy" CR LF "<host> <pid> <machine id> <boot id>" CR LF; an unknown
// id is written as "-".
QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId);
// The lock this process writes now.
QByteArray lockContent(const QDate& date, Workstation& here);

// A lock that this machine wrote (host name and machine id) in an earlier
// boot, or whose process no longer runs the program (or is this very
// process, which has no child logged in while it logs one in). A lock of
// another machine, a lock without machine and boot id (older programs), an
// empty one and anything that cannot be read are not stale by content.
bool isStaleLock(const QByteArray& content, Workstation& here);

// A lock that names a holder other than this process: another login, made
// after the repair had deleted this one's lock.
bool isOtherLogin(const QByteArray& content, Workstation& here);

// The lock file at `path` is stale: by its content, or empty and older than
// a minute (a live holder writes its lines at once, so a program killed
// between creating and writing left it). With `anyOld` every lock older than
// a minute is stale (the short locks beside shared files are held only for
// a read, change and write), and one of this very process is not (it is held
// further up). A missing or unreadable lock is not stale.
bool isStaleLockFile(const QString& path, bool anyOld = false);

// Removes the lock at `path` when it is stale; true when it is gone then
// (also when it was not there at all, e.g. released just now).
bool removeStaleLock(const QString& path, bool anyOld = false);

// The lock at `path` exists and is not stale: its child is playing somewhere.
// A lock that cannot be read counts as live.
bool isLiveLock(const QString& path);

} // namespace zpb
