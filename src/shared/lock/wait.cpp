#include "shared/lock/wait.h"

#include "shared/lock/filelock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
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
    case EROFS:
        return true;
    default:
        return false;
    }
}

void pauseBetweenReads() { std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs)); }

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

} // namespace lockimpl

void setLockRetryClock(std::function<qint64()> nowMs) { lockimpl::retryClockSeam() = std::move(nowMs); }

} // namespace zpb
