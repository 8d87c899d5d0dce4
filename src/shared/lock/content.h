#pragma once
// Lock content and judging a lock by it (internal to the lock code; the
// public side is in filelock.h).

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zpb {
class Workstation;
}

namespace zpb::lockimpl {

// This workstation's clock as the locks read it (setLockClock()).
QDateTime wallNow();
QDate today();

// An id as a lock line carries it: "-" for none.
QString idField(const QString& id);

// Who a lock names.
struct Holder {
    QString host;
    qint64 pid = 0;
    bool damaged = false; // a process id no process can have
    bool hasIds = false;  // older programs wrote host and process only
    QString machineId;
    QString bootId;
    std::optional<qint64> startTime; // written since processes are told by it
};
std::optional<Holder> holderOf(const QByteArray& content);
bool sameHost(const Holder& h, Workstation& here);

// The lock content of this process on `here`, with `token`.
QByteArray contentOf(const QDate& date, Workstation& here, const QByteArray& token);
// This process's lock content of today.
QByteArray ownContent(const QByteArray& token);
// 32 lowercase hex digits, as newLockToken() makes them.
bool isLockToken(const QByteArray& token);
// The holder's own: the token, or for a lock without one, one naming this process.
bool isOwn(const QByteArray& content, const QByteArray& token);

} // namespace zpb::lockimpl
