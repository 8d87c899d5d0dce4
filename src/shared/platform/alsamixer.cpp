/*
 * Drives the sound card's volume controls through ALSA's simple mixer and shows them on one fixed
 * 0-65535 scale. AlsaMixer finds one element per control and reads or writes its raw steps.
 * ScaledMixer wraps any Mixer, converts with cardToFull and fullToCard, and keeps what it last
 * wrote in a MixerMemory. findControl must succeed for a control before readControl or
 * writeControl act on it. createAlsaMixer gives every mixer it builds the same memory.
 */
#include "shared/platform/alsamixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>

namespace zpb {

namespace {

struct Element {
    snd_mixer_elem_t* elem = nullptr;
    bool capture = false; // the volume is a capture volume
};

class AlsaMixer : public Mixer {
public:
    ~AlsaMixer() override
    {
        if (m_handle)
            snd_mixer_close(m_handle);
    }

    bool open() override
    {
        // A second open keeps the first handle; a failure after snd_mixer_open closes the
        // half-built handle so it does not leak.
        if (m_handle)
            return true;
        snd_mixer_t* h = nullptr;
        if (snd_mixer_open(&h, 0) < 0)
            return false;
        if (snd_mixer_attach(h, "default") < 0 || snd_mixer_selem_register(h, nullptr, nullptr) < 0
            || snd_mixer_load(h) < 0) {
            snd_mixer_close(h);
            return false;
        }
        m_handle = h;
        return true;
    }

    bool findControl(MixerControl c, long* min, long* max) override
    {
        Element& e = slot(c);
        // The slot is cleared first, so after a failed search readControl and writeControl refuse
        // this control instead of using an element found earlier.
        e = {};
        if (!m_handle)
            return false;
        // The first name the card knows, in order of preference.
        static const std::array<const char*, 3> wave{"Master", "PCM", "Speaker"};
        // The null entry ends the microphone list after two names and keeps both arrays the same
        // type for the conditional below.
        static const std::array<const char*, 3> mic{"Capture", "Mic", nullptr};
        for (const char* name : c == MixerControl::Wave ? wave : mic) {
            if (!name)
                break;
            snd_mixer_selem_id_t* id = nullptr;
            snd_mixer_selem_id_alloca(&id);
            snd_mixer_selem_id_set_index(id, 0);
            snd_mixer_selem_id_set_name(id, name);
            snd_mixer_elem_t* elem = snd_mixer_find_selem(m_handle, id);
            if (!elem)
                continue;
            // The microphone's level is what it records at; the loudspeaker's what it plays at.
            const bool capture = c == MixerControl::Mic ? snd_mixer_selem_has_capture_volume(elem) != 0 : false;
            const bool playback = snd_mixer_selem_has_playback_volume(elem) != 0;
            if (!capture && !playback)
                continue;
            long lo = 0, hi = 0;
            const int rc = capture ? snd_mixer_selem_get_capture_volume_range(elem, &lo, &hi)
                                   : snd_mixer_selem_get_playback_volume_range(elem, &lo, &hi);
            // A control that cannot move is no volume.
            if (rc < 0 || hi <= lo)
                continue;
            e = {elem, capture};
            *min = lo;
            *max = hi;
            return true;
        }
        return false;
    }

    bool readControl(MixerControl c, long* value) override
    {
        const Element& e = slot(c);
        if (!m_handle || !e.elem)
            return false;
        // Others may have changed the volume since the last look.
        snd_mixer_handle_events(m_handle);
        // Only the front-left channel is read, while a write sets every channel to the same step.
        const auto ch = SND_MIXER_SCHN_FRONT_LEFT;
        const int rc = e.capture ? snd_mixer_selem_get_capture_volume(e.elem, ch, value)
                                 : snd_mixer_selem_get_playback_volume(e.elem, ch, value);
        return rc >= 0;
    }

    bool writeControl(MixerControl c, long value) override
    {
        const Element& e = slot(c);
        if (!m_handle || !e.elem)
            return false;
        const int rc = e.capture ? snd_mixer_selem_set_capture_volume_all(e.elem, value)
                                 : snd_mixer_selem_set_playback_volume_all(e.elem, value);
        return rc >= 0;
    }

private:
    Element& slot(MixerControl c) { return c == MixerControl::Wave ? m_wave : m_mic; }

    snd_mixer_t* m_handle = nullptr;
    Element m_wave;
    Element m_mic;
};

class ScaledMixer : public Mixer {
public:
    ScaledMixer(std::unique_ptr<Mixer> card, std::shared_ptr<MixerMemory> memory)
        : m_card(std::move(card)), m_memory(std::move(memory))
    {
    }

    bool open() override { return m_card->open(); }

    bool findControl(MixerControl c, long* min, long* max) override
    {
        Range& r = range(c);
        r = {};
        long lo = 0, hi = 0;
        if (!m_card->findControl(c, &lo, &hi) || hi <= lo)
            return false;
        r = {true, lo, hi};
        *min = 0;
        *max = kMixerFull;
        return true;
    }

    bool readControl(MixerControl c, long* value) override
    {
        const Range& r = range(c);
        long card = 0;
        if (!r.found || !m_card->readControl(c, &card))
            return false;
        const MixerMemory::Entry& m = memory(c);
        *value = m.set && m.lo == r.lo && m.hi == r.hi && m.card == card ? m.value : cardToFull(card, r.lo, r.hi);
        return true;
    }

    bool writeControl(MixerControl c, long value) override
    {
        const Range& r = range(c);
        if (!r.found)
            return false;
        value = std::clamp(value, 0L, kMixerFull);
        const long card = fullToCard(value, r.lo, r.hi);
        MixerMemory::Entry& m = memory(c);
        if (!m_card->writeControl(c, card)) {
            m.set = false; // the card may hold anything now
            return false;
        }
        m = {true, r.lo, r.hi, card, value};
        return true;
    }

private:
    struct Range {
        bool found = false;
        long lo = 0, hi = 0;
    };
    Range& range(MixerControl c) { return c == MixerControl::Wave ? m_wave : m_mic; }
    MixerMemory::Entry& memory(MixerControl c) { return c == MixerControl::Wave ? m_memory->wave : m_memory->mic; }

    std::unique_ptr<Mixer> m_card;
    std::shared_ptr<MixerMemory> m_memory;
    Range m_wave, m_mic;
};

} // namespace

long cardToFull(long card, long lo, long hi)
{
    if (hi <= lo)
        return 0;
    card = std::clamp(card, lo, hi);
    // In 128 bits: a card's range may span most of a long.
    const __int128 span = __int128(hi) - lo;
    // Doubling the numerator and denominator lets adding span act as adding one half, which rounds
    // half up. Example: step 16 of 0-31 gives 2097151 / 62 = 33825.
    return long((2 * (__int128(card) - lo) * kMixerFull + span) / (2 * span));
}

long fullToCard(long value, long lo, long hi)
{
    if (hi <= lo)
        return lo;
    value = std::clamp(value, 0L, kMixerFull);
    const __int128 span = __int128(hi) - lo;
    // The same half-up rounding in the other direction. Example: 32768 on 0-31 gives (2031616 +
    // 65535) / 131070 = 16.
    return long(lo + (2 * __int128(value) * span + kMixerFull) / (2 * kMixerFull));
}

std::unique_ptr<Mixer> scaledMixer(std::unique_ptr<Mixer> card, std::shared_ptr<MixerMemory> memory)
{
    // When no memory is passed, a fresh one is made, and its values last only as long as this
    // mixer.
    return std::make_unique<ScaledMixer>(std::move(card), memory ? std::move(memory) : std::make_shared<MixerMemory>());
}

std::unique_ptr<Mixer> createAlsaMixer()
{
    // One memory for the run: each opening of the dialog makes a new mixer.
    static const auto memory = std::make_shared<MixerMemory>();
    return scaledMixer(std::make_unique<AlsaMixer>(), memory);
}

} // namespace zpb
