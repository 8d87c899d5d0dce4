#include "startup/mp3player.h"

#include "shared/state.h"

namespace zpb {

mp3player::mp3player() = default;
mp3player::~mp3player() = default;

bool mp3player::mp3()
{
    G().Tonlaeuft = False;
    return false;
}

void mp3player::Halt() { G().Tonlaeuft = False; }

bool playSound(const QString& path)
{
    G().Tondatei = path;
    if (G().Tonlaeuft)
        Forms::get<mp3player>().Halt();
    return Forms::get<mp3player>().mp3();
}

void stopSound()
{
    if (G().Tonlaeuft)
        Forms::get<mp3player>().Halt();
}

} // namespace zpb
