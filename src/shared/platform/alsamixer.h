#pragma once
// The sound card's mixer through ALSA's simple-mixer interface on the card
// "default": with a sound server that is the server's own volumes, on a bare
// machine the card's.

#include "shared/platform/media.h"

#include <memory>

namespace zpb {

std::unique_ptr<Mixer> createAlsaMixer();

} // namespace zpb
