#include "startup/programend.h"

#include "shared/platform/form.h"
#include "startup/mp3player.h"

#include <cstdio>
#include <cstdlib>

namespace zpb {

namespace {
std::function<void(int)> g_handler;
}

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

} // namespace zpb
