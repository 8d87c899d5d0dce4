#pragma once
// A recorder and a mixer that only remember what was asked of them.

#include "shared/platform/media.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <map>

namespace zpb::test {

// Commands in order ("open <path>", "record", "stop", ...); "save" writes a
// small file to the open path through the program's writer when a take is
// recording or recorded, so a full or read-only folder fails it for real.
class FakeRecorderHub {
public:
    QStringList log;
    bool deviceWorks = true;

    void install()
    {
        setRecorderFactory([this] { return std::unique_ptr<Recorder>(new Fake(this)); });
    }
    QStringList commands() const
    {
        QStringList c;
        for (const QString& l : log)
            c << l.section(' ', 0, 0);
        return c;
    }

private:
    class Fake : public Recorder {
    public:
        explicit Fake(FakeRecorderHub* hub) : m_hub(hub) {}
        bool open(const QString& path) override
        {
            m_hub->log << "open " + path;
            if (m_open || path.isEmpty() || !m_hub->deviceWorks)
                return false;
            m_open = true;
            m_path = path;
            return true;
        }
        bool record() override
        {
            m_hub->log << "record";
            if (!m_open)
                return false;
            m_taken = true;
            return true;
        }
        bool stop() override
        {
            m_hub->log << "stop";
            return m_open;
        }
        bool save(QString* error = nullptr) override
        {
            m_hub->log << "save";
            if (!m_open || !m_taken)
                return false;
            return writeFileWhole(resolvePath(m_path), "RIFF take", error);
        }
        bool close() override
        {
            m_hub->log << "close";
            const bool was = m_open;
            m_open = m_taken = false;
            return was;
        }
        bool play() override
        {
            m_hub->log << "play";
            return m_open && QFileInfo::exists(m_path);
        }
        bool playing() override { return false; }

    private:
        FakeRecorderHub* m_hub;
        bool m_open = false;
        bool m_taken = false;
        QString m_path;
    };
};

// A mixer with two controls whose ranges and presence a test sets.
class FakeMixerHub {
public:
    bool opens = true;
    struct Control {
        bool present = true;
        long min = 0, max = 65535, value = 0;
        QList<long> writes;
    };
    std::map<MixerControl, Control> controls{{MixerControl::Wave, {}}, {MixerControl::Mic, {}}};
    int reads = 0;

    Control& wave() { return controls[MixerControl::Wave]; }
    Control& mic() { return controls[MixerControl::Mic]; }

    void install()
    {
        setMixerFactory([this] { return make(); });
    }
    // A mixer over these controls, for a test that wraps it.
    std::unique_ptr<Mixer> make() { return std::unique_ptr<Mixer>(new Fake(this)); }

private:
    class Fake : public Mixer {
    public:
        explicit Fake(FakeMixerHub* hub) : m_hub(hub) {}
        bool open() override { return m_hub->opens; }
        bool findControl(MixerControl c, long* min, long* max) override
        {
            const Control& k = m_hub->controls[c];
            if (!k.present)
                return false;
            *min = k.min;
            *max = k.max;
            return true;
        }
        bool readControl(MixerControl c, long* value) override
        {
            ++m_hub->reads;
            *value = m_hub->controls[c].value;
            return m_hub->controls[c].present;
        }
        bool writeControl(MixerControl c, long value) override
        {
            Control& k = m_hub->controls[c];
            k.writes << value;
            k.value = value;
            return k.present;
        }

    private:
        FakeMixerHub* m_hub;
    };
};

} // namespace zpb::test
