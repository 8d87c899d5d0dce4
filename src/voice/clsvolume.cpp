/*
 * Reads and sets the sound card's wave and microphone levels through the platform mixer. The
 * constructor opens the mixer and records, for each control, its range and whether it exists.
 * Every getter and setter goes through read or write, which leave a closed mixer or a missing
 * control untouched.
 */
#include "voice/clsvolume.h"

#include "shared/platform/controls.h"

#include <limits>

namespace zpb {

namespace {
// Saturates the mixer's long values into int32: where long is 64-bit, 3000000000 becomes
// 2147483647, and where long is 32-bit every value passes through unchanged.
int32_t to32(long v)
{
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}
} // namespace

clsVolume::clsVolume() : m_mixer(createMixer())
{
    m_open = m_mixer && m_mixer->open();
    if (!m_open) {
        MsgBox(QStringLiteral("Es wurde kein Sound-Mixer gefunden!"), vbOKOnly);
        return;
    }
    long lo = 0, hi = 0;
    if (m_mixer->findControl(MixerControl::Wave, &lo, &hi)) {
        m_waveFound = true;
        m_minWave = to32(lo);
        m_maxWave = to32(hi);
    }
    lo = hi = 0;
    if (m_mixer->findControl(MixerControl::Mic, &lo, &hi)) {
        m_micFound = true;
        m_minMic = to32(lo);
        m_maxMic = to32(hi);
    }
}

clsVolume::~clsVolume() = default;

int32_t clsVolume::read(MixerControl c, bool found)
{
    long v = 0;
    // Zero stands alike for a closed mixer, a missing control or a refused read.
    if (!m_open || !found || !m_mixer->readControl(c, &v))
        return 0;
    return to32(v);
}

void clsVolume::write(MixerControl c, bool found, int32_t v, int32_t min, int32_t max)
{
    v = clampVolume(v, min, max);
    if (m_open && found)
        m_mixer->writeControl(c, v); // a refused write is lost silently
}

int32_t clsVolume::WaveVolume() { return read(MixerControl::Wave, m_waveFound); }
int32_t clsVolume::MicroVolume() { return read(MixerControl::Mic, m_micFound); }
void clsVolume::setWaveVolume(int32_t v) { write(MixerControl::Wave, m_waveFound, v, m_minWave, m_maxWave); }
void clsVolume::setMicroVolume(int32_t v) { write(MixerControl::Mic, m_micFound, v, m_minMic, m_maxMic); }

} // namespace zpb
