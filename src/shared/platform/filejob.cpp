#include "shared/platform/filejob.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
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
    QCoreApplication::instance()->installEventFilter(&m_drop);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
}

Busy::~Busy()
{
    QCoreApplication::instance()->removeEventFilter(&m_drop);
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
}

namespace {
// GUI thread only.
bool g_running = false;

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
    Busy busy;
    waitUntil([] { return !g_running; });
    g_running = true;
    bool ended = false;
    QCoreApplication* app = QCoreApplication::instance();
    std::thread worker([&job, &ended, app] {
        job();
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
    Busy busy;
    waitUntil([] { return !g_running; });
}

bool fileJobRunning() { return g_running; }

namespace {
std::atomic<bool> g_withoutWindow{false};
}

void runWithoutWindow() { g_withoutWindow = true; }

bool withoutWindow() { return g_withoutWindow; }

} // namespace zpb
