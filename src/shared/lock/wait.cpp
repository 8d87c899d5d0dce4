#include "shared/lock/wait.h"

#include "shared/lock/filelock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

namespace zpb {

namespace lockimpl {
namespace {
std::function<qint64()>& retryClockSeam()
{
    static std::function<qint64()> now;
    return now;
}
} // namespace

qint64 retryNowMs()
{
    if (retryClockSeam())
        return retryClockSeam()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool isTransient(int err)
{
    switch (err) {
    case EIO:
    case ESTALE:
    case EAGAIN:
    case EINTR:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
        return true;
    default:
        return false;
    }
}

bool isRefusal(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
        return true;
    default:
        return false;
    }
}

QString withAdvice(const QString& reason, int err)
{
    const QString advice = folderFaultAdvice(err);
    return advice.isEmpty() ? reason : reason + QLatin1Char(' ') + advice;
}

void Wait::pause(int ms)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (!m_busy)
        m_busy.emplace();
    // The loop sleeps until the timer's event, or any other, wakes it.
    bool due = false;
    QTimer::singleShot(ms, app, [&due] { due = true; });
    while (!due)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

Retry::Retry(int forMs, Spells spells)
    : m_until(retryNowMs() + forMs)
    , m_spells(spells)
{
}

bool Retry::spent() const { return retryNowMs() >= m_until; }

bool Retry::again(int err)
{
    const bool passing = isTransient(err) || (m_spells == Spells::TransientReadOnly && err == EROFS);
    if (!passing || spent()) {
        errno = err;
        return false;
    }
    // Measured by the retries' clock, in short waits, so that the pause
    // ends with the time even where tests make that clock go faster.
    const qint64 resume = std::min(retryNowMs() + m_pauseMs, m_until);
    while (retryNowMs() < resume)
        m_wait.pause(kPauseMs);
    m_pauseMs = std::min(m_pauseMs * 2, kRetryPauseMaxMs);
    errno = err;
    return true;
}

} // namespace lockimpl

QString folderFaultAdvice(int err)
{
    if (lockimpl::isRefusal(err))
        return QStringLiteral("Der Datenordner ist voll oder nicht beschreibbar.");
    if (lockimpl::isTransient(err))
        return QStringLiteral("Der Datenordner im Netzwerk antwortet gerade nicht. Bitte in einem Moment noch einmal versuchen.");
    if (err == ENOENT || err == ENOTDIR)
        return QString::fromUtf8("Der Datenordner ist nicht erreichbar.");
    return {};
}

void setLockRetryClock(std::function<qint64()> nowMs) { lockimpl::retryClockSeam() = std::move(nowMs); }

} // namespace zpb
