#include "shared/lock/wait.h"

#include "shared/lock/advice.h"

#include "shared/lock/filelock.h"
#include "shared/lock/look.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <limits>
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
// When the end's time is up, by the retry clock; none while no end runs.
std::atomic<qint64> g_endUntil{std::numeric_limits<qint64>::max()};
// Until when an end waits for another workstation's lock: half its time, so
// that what it holds itself can still be given back.
std::atomic<qint64> g_endWaitUntil{std::numeric_limits<qint64>::max()};
} // namespace

qint64 endUntilMs() { return g_endUntil; }

namespace {
thread_local int t_givingBack = 0;
} // namespace

GivingBack::GivingBack() { ++t_givingBack; }

GivingBack::~GivingBack() { --t_givingBack; }

int endRefuses()
{
    if (t_givingBack == 0 || g_endUntil == std::numeric_limits<qint64>::max() || retryNowMs() < g_endUntil)
        return 0;
    return ETIMEDOUT;
}

int requestFault(FileStep step, const QString& path)
{
    if (const int refused = endRefuses())
        return refused;
    return fileFault(step, path);
}

qint64 endWaitUntilMs() { return g_endWaitUntil; }

qint64 retryNowMs()
{
    if (retryClockSeam())
        return retryClockSeam()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Wait::pause(int ms)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || withoutWindow()) {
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

void Wait::step(const std::function<bool()>& over)
{
    // In short pauses, so that an end that begins meanwhile is not kept
    // waiting for the rest of a long step.
    QElapsedTimer paused;
    paused.start();
    while (paused.elapsed() < m_stepMs && !over())
        pause(int(std::min<qint64>(kPauseMs, m_stepMs - paused.elapsed())));
    m_stepMs = std::min(m_stepMs * 2, kWaitStepMaxMs);
}

Standing lookWhileHeld(const QString& path, Retry& retry, QByteArray* holder)
{
    bool missing = false;
    const auto seen = look(path, retry, &missing);
    if (!seen)
        return missing ? Standing::Free : Standing::Judge;
    if (holder)
        *holder = lockToken(seen->content);
    return staleSeen(*seen, LockKind::Short, path) ? Standing::Judge : Standing::Held;
}

Retry::Retry(int forMs, Spells spells)
    : m_until(std::min(retryNowMs() + forMs, endUntilMs()))
    , m_spells(spells)
{
}

bool Retry::spent() const { return retryNowMs() >= m_until; }

bool Retry::again(int err) { return retryAfterPause(err, isTransient(err) || (m_spells == Spells::TransientReadOnly && err == EROFS)); }

bool Retry::againWhileAway(int err) { return retryAfterPause(err, true); }

bool Retry::retryAfterPause(int err, bool passing)
{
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

void beginEndTime(int ms)
{
    // A second end keeps the first one's time.
    if (endTimeRuns())
        return;
    const qint64 now = lockimpl::retryNowMs();
    lockimpl::g_endWaitUntil = now + ms / 2;
    lockimpl::g_endUntil = now + ms;
}

void endEndTime()
{
    lockimpl::g_endUntil = std::numeric_limits<qint64>::max();
    lockimpl::g_endWaitUntil = std::numeric_limits<qint64>::max();
}

bool endTimeRuns() { return lockimpl::g_endUntil != std::numeric_limits<qint64>::max(); }

void setLockRetryClock(std::function<qint64()> nowMs) { lockimpl::retryClockSeam() = std::move(nowMs); }

} // namespace zpb
