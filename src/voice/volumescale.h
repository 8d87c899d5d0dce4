#pragma once
// The arithmetic of the volume dialog's knobs, in twips: a knob stands on its
// rail when its centre lies on it; its Top runs from the top end (loudest) to
// the bottom end (volume 0), and the rise above the bottom end times the
// control's factor is the value sent.

#include <cstdint>
#include <optional>

namespace zpb {

struct VolumeScale {
    int32_t halfKnob = 0;   // HalbeKnopfhoehe
    int32_t railTop = 0;    // SchieneOben
    int32_t railBottom = 0; // SchieneUnten
    int32_t range = 0;      // Bereich
    int32_t tenth = 0;      // Zehntelschritt
    int32_t hundredth = 0;  // Hundertstelschritt

    // From the knob height and the rail's top and height (design values).
    static VolumeScale make(double knobHeight, double railTop, double railHeight);

    double topEnd() const { return railTop - halfKnob; }
    double bottomEnd() const { return railBottom - halfKnob; }

    // Mixer units per twip of rail, kept in single precision.
    float factor(int32_t min, int32_t max) const;
    // The knob's Top for a value: nothing when the rounded factor is 0 (a
    // range too small for the rail), which the dialog reports.
    std::optional<double> topFor(int32_t value, float factor) const;
    // The value of a knob at Top t.
    int32_t valueAt(double top, float factor) const;
    // The Top after a key (Qt key code); the Top unchanged for other keys or
    // a step beyond the rail's ends.
    double afterKey(int key, double top) const;
    // One step of a pressed track toward the aimed Top.
    int32_t trackStep(int32_t current, int32_t target) const;
};

// Nearest whole number, halves to the even one.
int32_t roundVb(double v);

} // namespace zpb
