#include "startup/spielerkontrolle.h"

#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QFile>
#include <optional>

namespace zpb {

QByteArray lockContent(const QDate& date, const QString& host, qint64 pid)
{
    return date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n"
         + encode1252(host + QLatin1Char(' ') + QString::number(pid)) + "\r\n";
}

namespace {
struct Holder {
    QString host;
    qint64 pid = 0;
};

std::optional<Holder> holderOf(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 2)
        return std::nullopt;
    const QString holder = lines[1].trimmed();
    const int cut = holder.lastIndexOf(QLatin1Char(' '));
    if (cut <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 pid = holder.mid(cut + 1).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return Holder{holder.left(cut), pid};
}
} // namespace

bool isStaleLock(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h || h->host.compare(here.hostName(), Qt::CaseInsensitive) != 0)
        return false;
    return h->pid == here.processId() || !here.programRunning(h->pid);
}

bool isOtherLogin(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    return h && (h->host.compare(here.hostName(), Qt::CaseInsensitive) != 0 || h->pid != here.processId());
}

bool removeStaleLock(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    f.close();
    return isStaleLock(content, workstation()) && removeFile(path);
}

bool isLiveLock(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.exists();
    const QByteArray content = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return true;
    return !isStaleLock(content, workstation());
}

} // namespace zpb
