#include "shared/platform/alsamixer.h"

#include <alsa/asoundlib.h>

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
        e = {};
        if (!m_handle)
            return false;
        // The first name the card knows, in order of preference.
        static const std::array<const char*, 3> wave{"Master", "PCM", "Speaker"};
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
            if (rc < 0)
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

} // namespace

std::unique_ptr<Mixer> createAlsaMixer() { return std::make_unique<AlsaMixer>(); }

} // namespace zpb
