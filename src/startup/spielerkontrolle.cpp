#include "startup/spielerkontrolle.h"

#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

namespace {
constexpr qint64 kAbandonedAfterMs = 60 * 1000;

QString idField(const QString& id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')) ? QStringLiteral("-") : trimmed;
}

struct Holder {
    QString host;
    qint64 pid = 0;
    bool hasIds = false; // older programs wrote host and process only
    QString machineId;
    QString bootId;
};

std::optional<Holder> holderOf(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 2)
        return std::nullopt;
    const QStringList fields = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto pidAt = [&](qsizetype i) {
        bool ok = false;
        const qint64 pid = fields.value(i).toLongLong(&ok);
        return ok && pid > 0 ? pid : 0;
    };
    Holder h;
    const qsizetype n = fields.size();
    if (n >= 4 && pidAt(n - 3) > 0) {
        h.pid = pidAt(n - 3);
        h.host = fields.mid(0, n - 3).join(QLatin1Char(' '));
        h.machineId = fields[n - 2];
        h.bootId = fields[n - 1];
        h.hasIds = true;
    } else if (n >= 2 && pidAt(n - 1) > 0) {
        h.pid = pidAt(n - 1);
        h.host = fields.mid(0, n - 1).join(QLatin1Char(' '));
    } else {
        return std::nullopt;
    }
    return h;
}

bool sameHost(const Holder& h, Workstation& here) { return h.host.compare(here.hostName(), Qt::CaseInsensitive) == 0; }

struct Seen {
    bool shortLock = false;
    QByteArray content;
    QDateTime changed; // asked of the file system only when the age counts
};

// The lock read through one open; its age from the open file, not by a
// second look at the path. `missing` tells a lock that is not there from one
// that cannot be read.
std::optional<Seen> look(const QString& path, bool anyOld, bool* missing = nullptr)
{
    if (missing)
        *missing = false;
    const int fd = openExact(path, kSmallFileLimit);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return std::nullopt;
    }
    Seen s{anyOld, {}, {}};
    auto content = readAllFrom(fd, kSmallFileLimit);
    if (!content) {
        ::close(fd);
        return std::nullopt;
    }
    s.content = *content;
    if (s.content.isEmpty() || anyOld) {
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            s.changed = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    }
    ::close(fd);
    return s;
}

bool staleSeen(const Seen& s)
{
    // The file system's time against this workstation's clock: a lock from
    // the future (clocks apart) is not old.
    if (s.changed.isValid() && s.changed.msecsTo(QDateTime::currentDateTime()) > kAbandonedAfterMs)
        return true;
    // A short lock of this very process is held by a caller further up.
    if (s.shortLock && !isOtherLogin(s.content, workstation()) && !s.content.isEmpty())
        return false;
    return isStaleLock(s.content, workstation());
}
} // namespace

QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId)
{
    return date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n"
         + encode1252(host + QLatin1Char(' ') + QString::number(pid) + QLatin1Char(' ') + idField(machineId) + QLatin1Char(' ')
                      + idField(bootId))
         + "\r\n";
}

QByteArray lockContent(const QDate& date, Workstation& here)
{
    return lockContent(date, here.hostName(), here.processId(), here.machineId(), here.bootId());
}

bool isStaleLock(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h || !h->hasIds || !sameHost(*h, here))
        return false;
    // Without a machine id of its own a clone cannot be told from this machine.
    const QString machine = idField(here.machineId());
    if (machine == QStringLiteral("-") || h->machineId != machine)
        return false;
    const QString boot = idField(here.bootId());
    if (boot != QStringLiteral("-") && h->bootId != QStringLiteral("-") && h->bootId != boot)
        return true; // restarted since: nothing of that boot runs any more
    return h->pid == here.processId() || !here.programRunning(h->pid);
}

bool isOtherLogin(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h)
        return false;
    if (!sameHost(*h, here) || h->pid != here.processId())
        return true;
    return h->hasIds && (h->machineId != idField(here.machineId()) || h->bootId != idField(here.bootId()));
}

bool isStaleLockFile(const QString& path, bool anyOld)
{
    const auto seen = look(path, anyOld);
    return seen && staleSeen(*seen);
}

bool removeStaleLock(const QString& path, bool anyOld)
{
    bool missing = false;
    const auto seen = look(path, anyOld, &missing);
    if (!seen)
        return missing;
    if (!staleSeen(*seen))
        return false;
    // Another workstation may have broken it and made its own meanwhile:
    // remove only what was judged.
    const auto again = look(path, anyOld, &missing);
    if (!again)
        return missing;
    if (again->content != seen->content || again->changed != seen->changed)
        return false;
    return removeFile(path);
}

bool isLiveLock(const QString& path)
{
    bool missing = false;
    const auto seen = look(path, false, &missing);
    if (!seen)
        return !missing;
    return !staleSeen(*seen);
}

} // namespace zpb
