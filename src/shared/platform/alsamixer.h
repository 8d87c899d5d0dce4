#pragma once
// The sound card's mixer through ALSA's simple-mixer interface on the card
// "default": with a sound server that is the server's own volumes, on a bare
// machine the card's.
//
// Cards have ranges of their own (0-31, 0-87, -6000-0, the server 0-65536);
// the mixer handed to the volume dialog always works in 0-65535. A card
// step reads as the nearest value of 0-65535, a value as the nearest card
// step. A value this program set reads back as set while the card still
// holds the step it became; otherwise, on a card of fewer than 65535 steps,
// it reads back as the nearest step's value.

#include "shared/platform/media.h"

#include <memory>

namespace zpb {

constexpr long kMixerFull = 65535;

// Nearest value of 0-65535 for a card step of lo..hi, and back (halves up;
// values outside the range are clamped first).
long cardToFull(long card, long lo, long hi);
long fullToCard(long value, long lo, long hi);

// What this program last set on a control, and the card step it became.
struct MixerMemory {
    struct Entry {
        bool set = false;
        long lo = 0, hi = 0, card = 0, value = 0;
    };
    Entry wave, mic;
};

// The card's mixer seen in 0-65535; `memory` outlives one opening of the
// dialog, so a knob is found where it was left.
std::unique_ptr<Mixer> scaledMixer(std::unique_ptr<Mixer> card, std::shared_ptr<MixerMemory> memory);

std::unique_ptr<Mixer> createAlsaMixer();

} // namespace zpb
