#include "shared/filelock.h"

#include "shared/platform/host.h"
#include "shared/textfile.h"
#include "startup/spielerkontrolle.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace zpb {

namespace {
constexpr qint64 kStaleAfterMs = 60 * 1000;

// A lock whose holder is gone, or that has stood longer than any read,
// change and write could take.
bool isStale(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return false;
    const QDateTime changed = info.lastModified();
    if (changed.isValid() && changed.msecsTo(QDateTime::currentDateTime()) > kStaleAfterMs)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return isStaleLock(f.readAll(), workstation());
}
} // namespace

FileLock::FileLock(const QString& file)
    : m_lock(lockPathOf(file))
{
}

FileLock::~FileLock() { release(); }

QString FileLock::lockPathOf(const QString& file) { return file + QStringLiteral(".lck"); }

bool FileLock::acquire(int waitMs, QString* error)
{
    if (m_held)
        return true;
    Workstation& here = workstation();
    const QByteArray content = lockContent(QDate::currentDate(), here.hostName(), here.processId());
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (createExclusive(m_lock, content)) {
            m_held = true;
            return true;
        }
        if (!QFileInfo::exists(m_lock)) {
            // Not there and not creatable: the folder is full, read-only or gone.
            if (error)
                *error = QStringLiteral("%1 kann nicht angelegt werden.").arg(m_lock);
            return false;
        }
        if (isStale(m_lock)) {
            removeFile(m_lock);
            continue;
        }
        if (waited.elapsed() >= waitMs) {
            if (error)
                *error = QStringLiteral("%1 ist gesperrt.").arg(m_lock);
            return false;
        }
        QThread::msleep(20);
    }
}

void FileLock::release()
{
    if (!m_held)
        return;
    removeFile(m_lock);
    m_held = false;
}

bool withFileLock(const QString& file, const std::function<bool(QString* error)>& change, QString* error, int waitMs)
{
    FileLock lock(file);
    if (!lock.acquire(waitMs, error))
        return false;
    return change(error);
}

} // namespace zpb
