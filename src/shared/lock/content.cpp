/*
 * Builds and reads the text of lock files: a date line, then a holder line of host, pid, machine
 * id and boot id, then a token and, after the token, the process start time. holderOf parses the
 * holder line, and isStaleLock and isOtherLogin compare the result with the Workstation passed in.
 * wallNow reads the real clock unless setLockClock has stored a function in the static seam, which
 * every caller of today() shares.
 */
#include "shared/lock/content.h"

#include "shared/lock/filelock.h"
#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QRandomGenerator>
#include <QStringList>
#include <functional>

namespace zpb {

namespace lockimpl {
namespace {
std::function<QDateTime()>& clockSeam()
{
    // Empty until setLockClock stores a function; while empty, the real clock is read.
    static std::function<QDateTime()> now;
    return now;
}

bool isWholeNumber(const QString& s)
{
    // One leading sign is allowed, so "-5" and "+5" count, but "-" alone does not.
    const qsizetype from = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (s.size() <= from)
        return false;
    for (qsizetype i = from; i < s.size(); ++i)
        if (!s[i].isDigit())
            return false;
    return true;
}
} // namespace

QDateTime wallNow() { return clockSeam() ? clockSeam()() : QDateTime::currentDateTime(); }

QDate today() { return wallNow().date(); }

QString idField(const QString& id)
{
    const QString trimmed = id.trimmed();
    // An id that is empty or holds a space would break the space-separated holder line, so it
    // becomes "-". For example, " abc " becomes "abc".
    return trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')) ? QStringLiteral("-") : trimmed;
}

std::optional<Holder> holderOf(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 2)
        return std::nullopt;
    const QStringList fields = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Holder h;
    const qsizetype n = fields.size();
    qsizetype pidAt = -1;
    // Fields are counted from the end so that a host name with spaces survives. For "pc 1 12 m b"
    // (n=5), fields[2]="12" is the pid, "m" the machine id, "b" the boot id, and "pc 1" the host.
    if (n >= 4 && isWholeNumber(fields[n - 3])) {
        pidAt = n - 3;
        h.machineId = fields[n - 2];
        h.bootId = fields[n - 1];
        h.hasIds = true;
    } else if (n >= 2 && isWholeNumber(fields[n - 1])) {
        pidAt = n - 1;
    } else {
        return std::nullopt;
    }
    h.host = fields.mid(0, pidAt).join(QLatin1Char(' '));
    bool ok = false;
    h.pid = fields[pidAt].toLongLong(&ok);
    // A pid that does not parse, or that isProcessId rejects, marks the lock damaged, and
    // isStaleLock then judges it stale.
    h.damaged = !ok || !isProcessId(h.pid);
    // The fourth line counts only for a holder with ids, and only when it starts with a digit, so
    // a signed value is ignored.
    const QString start = lines.value(3).trimmed();
    if (h.hasIds && !start.isEmpty() && isWholeNumber(start) && start[0].isDigit())
        h.startTime = start.toLongLong(&ok);
    // A start time that fails to parse is dropped rather than kept as 0.
    if (!ok)
        h.startTime.reset();
    return h;
}

bool sameHost(const Holder& h, Workstation& here) { return h.host.compare(here.hostName(), Qt::CaseInsensitive) == 0; }

// The lock content of this process on `here`, with `token`.
QByteArray contentOf(const QDate& date, Workstation& here, const QByteArray& token)
{
    return lockContent(date, here.hostName(), here.processId(), here.machineId(), here.bootId(), token,
                       here.startTime(here.processId()));
}

QByteArray ownContent(const QByteArray& token) { return contentOf(today(), workstation(), token); }

bool isLockToken(const QByteArray& token)
{
    if (token.size() != 32)
        return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The holder's own: the token, or for a lock without one, one naming this process.
bool isOwn(const QByteArray& content, const QByteArray& token)
{
    if (!token.isEmpty())
        return lockToken(content) == token;
    // Without a token, a non-empty lock is its own when isOtherLogin finds it names this process.
    return !content.isEmpty() && !isOtherLogin(content, workstation());
}
} // namespace lockimpl

using namespace lockimpl;

QByteArray newLockToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // 16 random bytes in hex give the 32 lowercase digits that isLockToken accepts.
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId,
                       const QByteArray& token, std::optional<qint64> startTime)
{
    QByteArray out = date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n"
                   + encode1252(host + QLatin1Char(' ') + QString::number(pid) + QLatin1Char(' ') + idField(machineId)
                                + QLatin1Char(' ') + idField(bootId))
                   + "\r\n";
    if (!token.isEmpty()) {
        // The start time is written only after a token, as a fourth line.
        out += token + "\r\n";
        if (startTime)
            out += QByteArray::number(*startTime) + "\r\n";
    }
    return out;
}

QByteArray lockContent(const QDate& date, Workstation& here) { return contentOf(date, here, newLockToken()); }

QByteArray lockToken(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 3)
        return {};
    const QByteArray token = lines[2].trimmed().toLatin1();
    // A third line that is not 32 lowercase hex digits yields an empty token, as for a lock
    // without one.
    return isLockToken(token) ? token : QByteArray();
}

bool isStaleLock(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h)
        return false;
    // A damaged holder is stale before anything else is checked, even when another host wrote it.
    if (h->damaged)
        return true;
    if (!h->hasIds || !sameHost(*h, here))
        return false;
    // Without a machine id of its own a clone cannot be told from this machine.
    const QString machine = idField(here.machineId());
    if (machine == QStringLiteral("-") || h->machineId != machine)
        return false;
    const QString boot = idField(here.bootId());
    // Boot ids are compared only when both are known; a "-" on either side falls through to the
    // process checks.
    if (boot != QStringLiteral("-") && h->bootId != QStringLiteral("-") && h->bootId != boot)
        return true; // restarted since: nothing of that boot runs any more
    if (h->pid == here.processId())
        return true;
    // With a recorded start time, a pid reused by a later process still counts as stale.
    return h->startTime ? !here.runningSince(h->pid, *h->startTime) : !here.programRunning(h->pid);
}

bool isOtherLogin(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h)
        return false;
    // Another host or another pid is another holder.
    if (!sameHost(*h, here) || h->pid != here.processId())
        return true;
    if (h->startTime) {
        const auto own = here.startTime(here.processId());
        if (own && *own != *h->startTime)
            return true; // an earlier process under this id
    }
    // The same host and pid under another machine id or boot id belongs to another computer or an
    // earlier boot.
    return h->hasIds && (h->machineId != idField(here.machineId()) || h->bootId != idField(here.bootId()));
}

void setLockClock(std::function<QDateTime()> now) { clockSeam() = std::move(now); }

} // namespace zpb
