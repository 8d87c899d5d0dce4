/*
 * Converts between knob tops on the volume rail and mixer values, in twips. make derives every
 * measure from the knob and rail, topFor and valueAt map between values and tops through a
 * units-per-twip factor, and afterKey and trackStep give the next top for a key or a track step.
 */
#include "voice/volumescale.h"

#include "shared/textfile.h"

#include <Qt>
#include <limits>

namespace zpb {

int32_t roundVb(double v)
{
    // Clamps instead of wrapping when the rounded value leaves the int32 range.
    const long long r = roundHalfEven(v);
    if (r < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (r > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

VolumeScale VolumeScale::make(double knobHeight, double railTop, double railHeight)
{
    VolumeScale s;
    // Integer halving: a knob height of 285 gives 142.
    s.halfKnob = roundVb(knobHeight) / 2;
    s.railTop = roundVb(railTop);
    s.railBottom = roundVb(railTop + railHeight);
    s.range = roundVb(railHeight);
    s.tenth = s.range / 10;
    s.hundredth = s.range / 100;
    return s;
}

float VolumeScale::factor(int32_t min, int32_t max) const
{
    // A zero-height rail gives factor 0, which topFor then refuses.
    if (range == 0)
        return 0.0f;
    return float((double(max) - double(min)) / double(range));
}

std::optional<double> VolumeScale::topFor(int32_t value, float factor) const
{
    const int32_t r = roundVb(factor);
    if (r == 0)
        return std::nullopt;
    // Integer division by the rounded factor: 32768 / 24 = 1365, so the top is 3615 - 142 - 1365 =
    // 2108.
    return double(railBottom) - halfKnob - (value / r);
}

int32_t VolumeScale::valueAt(double top, float factor) const
{
    const double d = double(range) + railTop - top - halfKnob;
    return roundVb(double(factor) * d);
}

double VolumeScale::afterKey(int key, double top) const
{
    switch (key) {
    case Qt::Key_PageUp: return top - tenth >= topEnd() ? top - tenth : top;
    case Qt::Key_PageDown: return top + tenth <= bottomEnd() ? top + tenth : top;
    case Qt::Key_End: return bottomEnd();
    case Qt::Key_Home: return topEnd();
    case Qt::Key_Up: return top - hundredth >= topEnd() ? top - hundredth : top;
    case Qt::Key_Down: return top + hundredth <= bottomEnd() ? top + hundredth : top;
    default: return top;
    }
}

int32_t VolumeScale::trackStep(int32_t current, int32_t target) const
{
    if (current > target)
        return current - tenth;
    if (current < target)
        return current + tenth;
    return current;
}

} // namespace zpb
