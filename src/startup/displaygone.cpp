#include "startup/displaygone.h"

#include "startup/programend.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {
// The process that takes exit() as its end; 0 before takeExitAsEnd(). A
// child forked from it has the same memory but not its locks or windows.
std::atomic<pid_t> g_endingProcess{0};
// Its end runs: an exit() asked during it ends the process at once.
std::atomic<bool> g_endRuns{false};

[[noreturn]] void libcExit(int code)
{
    using Exit = void (*)(int);
    static const auto next = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    if (next)
        next(code);
    std::_Exit(code);
}

bool onLivingGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && !QCoreApplication::closingDown() && QThread::currentThread() == app->thread();
}
} // namespace

namespace zpb {

bool takeExitAsEnd()
{
    g_endingProcess = ::getpid();
    return ::dlsym(RTLD_DEFAULT, "exit") == reinterpret_cast<void*>(&::exit);
}

} // namespace zpb

// Exported by the executable (CMakeLists.txt), so that the plugin's call
// binds here rather than in libc. The status stays the one asked for (1 for
// a lost display): the program did not end by the child's or the session's
// wish, and whoever started it may want to know.
extern "C" void exit(int code) noexcept
{
    if (g_endingProcess == ::getpid() && onLivingGuiThread()) {
        if (!g_endRuns.exchange(true))
            zpb::endWithoutDisplay(code);
        // Past a test's end handler, or asked again while the end runs: never
        // the exit handlers, which free what a file job may still use.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    libcExit(code);
}
