#include "shared/filelock.h"

#include "shared/platform/host.h"
#include "shared/textfile.h"
#include "startup/spielerkontrolle.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>

namespace zpb {

namespace {
constexpr int kPauseMs = 20;

// Lets the window repaint and its timers run while another workstation
// holds the lock (no clicks: the action waiting must not be started twice).
void pause()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kPauseMs);
    QThread::msleep(kPauseMs);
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
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QElapsedTimer waited;
    waited.start();
    int vanished = 0;
    for (;;) {
        QString why;
        if (createExclusive(m_lock, content, &why)) {
            m_held = true;
            return true;
        }
        if (errno != EEXIST && !QFileInfo::exists(m_lock)) {
            // Not there and not creatable: the folder is full, read-only or gone.
            if (error)
                *error = QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden (%2). Der Datenordner ist voll oder nicht beschreibbar.")
                             .arg(QDir::toNativeSeparators(m_lock), why);
            return false;
        }
        // Gone again when it was stale, or released just between the two
        // looks: try again at once (a few times, then wait as for a holder).
        if (removeStaleLock(m_lock, true) && ++vanished <= 3)
            continue;
        if (waited.elapsed() >= waitMs) {
            if (error)
                *error = QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz geändert.")
                             .arg(QDir::toNativeSeparators(m_lock.chopped(4)));
            return false;
        }
        pause();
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
