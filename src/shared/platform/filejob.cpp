#include "shared/platform/filejob.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zpb {

bool InputDrop::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

Busy::Busy()
{
    // Without a display no input comes, and a cursor would be asked of a
    // connection that is gone.
    if (withoutWindow())
        return;
    QCoreApplication::instance()->installEventFilter(&m_drop);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
}

Busy::~Busy()
{
    QCoreApplication::instance()->removeEventFilter(&m_drop);
    if (m_cursor && !withoutWindow())
        QGuiApplication::restoreOverrideCursor();
}

namespace {
// GUI thread only.
bool g_running = false;

// Set by the job's own thread from its start to its end: an end without a
// display waits by it, as the queued end below needs the event loop.
std::mutex g_jobMutex;
std::condition_variable g_jobEnded;
bool g_jobBusy = false;

void setJobBusy(bool busy)
{
    {
        const std::lock_guard<std::mutex> hold(g_jobMutex);
        g_jobBusy = busy;
    }
    if (!busy)
        g_jobEnded.notify_all();
}

void waitForJobEnd()
{
    std::unique_lock<std::mutex> hold(g_jobMutex);
    g_jobEnded.wait(hold, [] { return !g_jobBusy; });
}

bool jobBusy()
{
    const std::lock_guard<std::mutex> hold(g_jobMutex);
    return g_jobBusy;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Handles events until `done`; the end of a job posts one, which wakes
// this. A frame waiting below a timer's sees its job's end once the frames
// above it have returned.
void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

void detail::runFileJob(const std::function<void()>& job)
{
    if (!onGuiThread()) {
        job();
        return;
    }
    if (withoutWindow()) {
        // The job that ran when the display went ends first. This one then
        // runs on a thread of its own as ever, the GUI thread blocked meanwhile:
        // nothing is left to paint.
        waitForJobEnd();
        setJobBusy(true);
        std::thread([&job] {
            job();
            setJobBusy(false);
        }).join();
        return;
    }
    Busy busy;
    waitUntil([] { return !g_running; });
    g_running = true;
    setJobBusy(true);
    bool ended = false;
    QCoreApplication* app = QCoreApplication::instance();
    std::thread worker([&job, &ended, app] {
        job();
        setJobBusy(false);
        // Told on the GUI thread: the next job may start from here on, even
        // while this frame still waits below a timer's.
        QMetaObject::invokeMethod(
            app,
            [&ended] {
                ended = true;
                g_running = false;
            },
            Qt::QueuedConnection);
    });
    waitUntil([&ended] { return ended; });
    worker.join();
}

void waitForFileJobs()
{
    if (!onGuiThread())
        return;
    if (withoutWindow()) {
        waitForJobEnd();
        return;
    }
    Busy busy;
    waitUntil([] { return !g_running; });
}

bool fileJobRunning() { return withoutWindow() ? jobBusy() : g_running; }

namespace {
std::atomic<bool> g_withoutWindow{false};
}

void runWithoutWindow() { g_withoutWindow = true; }

bool withoutWindow() { return g_withoutWindow; }

} // namespace zpb
