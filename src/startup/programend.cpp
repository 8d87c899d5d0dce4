#include "startup/programend.h"

#include "selection/form2.h"
#include "shared/lock/filelock.h"
#include "shared/platform/filejob.h"
#include "shared/platform/form.h"
#include "startup/mp3player.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zpb {

namespace {
std::function<void(int)> g_handler;
// From an end's beginning until the process is gone.
bool g_ending = false;
int g_endsBegun = 0;
// The signal handler only writes a byte here; the event loop does the rest.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &byte, 1);
    errno = saved;
}
} // namespace

void setProgramEndHandler(std::function<void(int)> handler) { g_handler = std::move(handler); }

void endProgramNow(int code)
{
    if (g_handler) {
        g_handler(code);
        return;
    }
    if (auto* p = qobject_cast<mp3player*>(Forms::find(QStringLiteral("mp3player"))))
        p->Halt();
    std::fflush(nullptr);
    // At once: we may be inside the load of a window that is about to be shown.
    std::_Exit(code);
}

namespace {
// False when an end is under way already.
bool logoutOnce()
{
    if (g_ending)
        return false;
    g_ending = true;
    ++g_endsBegun;
    beginEndTime();
    Form2::logoutAtEnd();
    return true;
}
} // namespace

void endProgram(int code)
{
    if (!logoutOnce())
        return;
    endProgramNow(code);
    // Only a test's end handler comes back here.
    endEndTime();
    g_ending = false;
}

void endWithoutDisplay(int code)
{
    runWithoutWindow();
    if (!g_ending) {
        endProgram(code);
        return;
    }
    // The end under way waits in an event loop that will not come back: its
    // logout goes on here. What it did already is harmless to do again.
    beginEndTime();
    Form2::logoutAtEnd();
    endProgramNow(code);
}

int programEndsBegun() { return g_endsBegun; }

void endSession() { endProgram(0); }

void installSessionEnd()
{
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
            std::perror("zappelbuben: socketpair");
            return;
        }
        ::fcntl(g_signalPipe[0], F_SETFL, ::fcntl(g_signalPipe[0], F_GETFL) | O_NONBLOCK);
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buffer[16];
            [[maybe_unused]] const auto n = ::read(g_signalPipe[1], buffer, sizeof buffer);
            endSession();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(sig, &sa, nullptr);
    }
    // Qt refuses unique connections to lambdas, so the application object
    // remembers that it is connected already.
    QCoreApplication* core = QCoreApplication::instance();
    if (!core || core->property("zpbSessionEnd").toBool())
        return;
    core->setProperty("zpbSessionEnd", true);
    if (auto* app = qobject_cast<QGuiApplication*>(core))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager&) { endSession(); });
    // The process ends once main() returns: a signal after it has nothing left to do.
    QObject::connect(core, &QCoreApplication::aboutToQuit, core, [] { logoutOnce(); });
}

} // namespace zpb
