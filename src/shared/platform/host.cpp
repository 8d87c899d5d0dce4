#include "shared/platform/host.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <limits>
#include <sys/types.h>

namespace zpb {

namespace {

// Field 22 of a /proc/<pid>/stat line; the program name before it may hold
// blanks and parentheses.
std::optional<qint64> startTimeIn(const QByteArray& stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // Fields from the third on follow the name.
    constexpr int kStartField = 22 - 3;
    bool ok = false;
    const qint64 start = fields.value(kStartField).toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

class RealLookup : public ProcessLookup {
public:
    int signalZero(qint64 pid) override
    {
        if (!isProcessId(pid))
            return ESRCH;
        return ::kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno;
    }
    std::optional<QByteArray> command(const QString& pid) override
    {
        QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll().trimmed();
    }
};

RealLookup g_realLookup;
ProcessLookup* g_lookup = &g_realLookup;

// The first line of the first of these files that can be read; read once,
// as neither changes while the program runs.
QString firstLineOf(std::initializer_list<const char*> paths)
{
    for (const char* path : paths) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QString line = QString::fromLatin1(f.readLine(200)).trimmed();
            if (!line.isEmpty())
                return line;
        }
    }
    return {};
}

class RealWorkstation : public Workstation {
public:
    QString hostName() override { return QSysInfo::machineHostName(); }
    qint64 processId() override { return QCoreApplication::applicationPid(); }
    bool programRunning(qint64 pid) override
    {
        if (!isProcessId(pid))
            return false;
        const int signalled = g_lookup->signalZero(pid);
        if (signalled == ESRCH)
            return false;
        // Another account's (a terminal server where many children share one
        // machine): it runs, and may well be this program.
        if (signalled != 0)
            return true;
        const auto own = g_lookup->command(QStringLiteral("self"));
        const auto other = g_lookup->command(QString::number(pid));
        // Without /proc, or with it hidden, the id alone has to do.
        if (!own || own->isEmpty() || !other)
            return true;
        return *other == *own;
    }
    std::optional<qint64> startTime(qint64 pid) override
    {
        const auto line = isProcessId(pid) ? g_lookup->stat(pid) : std::nullopt;
        return line ? startTimeIn(*line) : std::nullopt;
    }
    bool runningSince(qint64 pid, qint64 start) override
    {
        if (!isProcessId(pid))
            return false;
        const int signalled = g_lookup->signalZero(pid);
        if (signalled == ESRCH)
            return false;
        if (const auto now = startTime(pid))
            return *now == start;
        return true;
    }
};

RealWorkstation g_real;
Workstation* g_current = &g_real;

} // namespace

QString Workstation::machineId()
{
    static const QString id = firstLineOf({"/etc/machine-id", "/var/lib/dbus/machine-id"});
    return id;
}

QString Workstation::bootId()
{
    static const QString id = firstLineOf({"/proc/sys/kernel/random/boot_id"});
    return id;
}

std::optional<qint64> Workstation::startTime(qint64) { return std::nullopt; }

bool Workstation::runningSince(qint64 pid, qint64) { return programRunning(pid); }

std::optional<QByteArray> ProcessLookup::stat(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool isProcessId(qint64 pid) { return pid > 0 && pid <= std::numeric_limits<pid_t>::max(); }

Workstation& workstation() { return *g_current; }
void setProcessLookup(ProcessLookup* lookup) { g_lookup = lookup ? lookup : &g_realLookup; }
void setWorkstation(Workstation* w) { g_current = w ? w : &g_real; }

} // namespace zpb
