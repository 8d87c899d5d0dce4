#pragma once
// The login lock Memo/<Klasse>_<Spielername>.ply: its existence says that the
// child is logged in somewhere. First line the login date, second line the
// workstation and process that hold it, so that a lock left by a killed
// program can be told from one in use.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace zpb {

class Workstation;

// "MM-dd-yyyy" CR LF "<host> <pid>" CR LF.
QByteArray lockContent(const QDate& date, const QString& host, qint64 pid);

// A lock that this workstation wrote and whose process no longer runs (or is
// this very process, which has no child logged in while it logs one in).
// A lock of another workstation, an older one-line lock and anything that
// cannot be read are not stale.
bool isStaleLock(const QByteArray& content, Workstation& here);

// A lock that names a holder other than this process: another login, made
// after the repair had deleted this one's lock.
bool isOtherLogin(const QByteArray& content, Workstation& here);

// Removes the lock at `path` when it is stale; true when it is gone then.
bool removeStaleLock(const QString& path);

// The lock at `path` exists and is not stale: its child is playing somewhere.
// A lock that cannot be read counts as live.
bool isLiveLock(const QString& path);

} // namespace zpb
