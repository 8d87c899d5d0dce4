#pragma once
// The loudspeaker and microphone volume of the sound card. An object opens
// the mixer when it is made, looks the two controls up with their ranges
// once, and asks the mixer for the current value on every read; a control
// that was not found is never addressed.

#include "shared/platform/media.h"

#include <cstdint>
#include <memory>

namespace zpb {

class clsVolume {
public:
    clsVolume();
    ~clsVolume();
    clsVolume(const clsVolume&) = delete;
    clsVolume& operator=(const clsVolume&) = delete;

    int32_t MinWaveVolume() const { return m_minWave; }
    int32_t MaxWaveVolume() const { return m_maxWave; }
    int32_t MinMicVolume() const { return m_minMic; }
    int32_t MaxMicVolume() const { return m_maxMic; }
    int32_t WaveVolume();
    int32_t MicroVolume();
    // Clamped into the control's range (minimum first), then sent.
    void setWaveVolume(int32_t v);
    void setMicroVolume(int32_t v);

private:
    int32_t read(MixerControl c, bool found);
    void write(MixerControl c, bool found, int32_t v, int32_t min, int32_t max);

    std::unique_ptr<Mixer> m_mixer;
    bool m_open = false;
    bool m_waveFound = false;
    bool m_micFound = false;
    int32_t m_minWave = 0, m_maxWave = 0, m_minMic = 0, m_maxMic = 0;
};

// The clamping of a written value: below the minimum gives the minimum, then
// above the maximum gives the maximum.
constexpr int32_t clampVolume(int32_t v, int32_t min, int32_t max)
{
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    return v;
}

} // namespace zpb
