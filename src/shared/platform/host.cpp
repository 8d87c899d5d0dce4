#include "shared/platform/host.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace zpb {

namespace {

// The program name the kernel keeps for a process; empty when unknown.
QByteArray commandOf(const QString& pid)
{
    QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().trimmed();
}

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
        if (pid <= 0)
            return false;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
            return false;
        const QByteArray own = commandOf(QStringLiteral("self"));
        const QByteArray other = commandOf(QString::number(pid));
        // Without /proc the id alone has to do.
        if (own.isEmpty())
            return true;
        if (other.isEmpty()) // gone meanwhile, or not readable: then assume it runs
            return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
        return other == own;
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

Workstation& workstation() { return *g_current; }
void setWorkstation(Workstation* w) { g_current = w ? w : &g_real; }

} // namespace zpb
