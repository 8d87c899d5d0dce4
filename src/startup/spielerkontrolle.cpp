#include "startup/spielerkontrolle.h"

#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QFile>

namespace zpb {

QByteArray lockContent(const QDate& date, const QString& host, qint64 pid)
{
    return date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n"
         + encode1252(host + QLatin1Char(' ') + QString::number(pid)) + "\r\n";
}

bool isStaleLock(const QByteArray& content, Workstation& here)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 2)
        return false;
    const QString holder = lines[1].trimmed();
    const int cut = holder.lastIndexOf(QLatin1Char(' '));
    if (cut <= 0)
        return false;
    bool ok = false;
    const qint64 pid = holder.mid(cut + 1).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    if (holder.left(cut).compare(here.hostName(), Qt::CaseInsensitive) != 0)
        return false;
    return pid == here.processId() || !here.programRunning(pid);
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

} // namespace zpb
