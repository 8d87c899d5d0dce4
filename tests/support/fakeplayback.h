#pragma once
// A playback seam that plays nothing: it records what was asked of it and
// lets a test end the current sound. Files listed in `unplayable`, and any
// path that does not exist when `needFile` is set, cannot be rendered.

#include "shared/platform/media.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zpb::test {

class FakeAudio {
public:
    struct Sound {
        QString path;
        bool running = false;
        bool stopped = false;
        bool done = false;
    };

    QStringList played;              // every path that started, in order
    QSet<QString> unplayable;
    bool needFile = false;
    // Tells its own end, as the real player: the end timer then only stands in.
    bool endsItself = false;
    std::optional<double> length = 1.0;
    std::vector<std::shared_ptr<Sound>> sounds;

    void install()
    {
        setPlaybackFactory([this] { return std::unique_ptr<Playback>(new Fake(this)); });
    }
    std::shared_ptr<Sound> current() const { return sounds.empty() ? nullptr : sounds.back(); }
    // The platform reports the end of the current sound.
    void complete()
    {
        if (auto s = current())
            s->done = true;
    }

private:
    class Fake : public Playback {
    public:
        explicit Fake(FakeAudio* hub) : m_hub(hub) {}
        bool renderFile(const QString& path) override
        {
            if (path.isEmpty() || m_hub->unplayable.contains(path) || (m_hub->needFile && !QFileInfo(path).isFile()))
                return false;
            m_sound = std::make_shared<Sound>();
            m_sound->path = path;
            m_hub->sounds.push_back(m_sound);
            return true;
        }
        void run() override
        {
            if (!m_sound)
                return;
            m_sound->running = true;
            m_hub->played << m_sound->path;
        }
        void stop() override
        {
            if (m_sound && m_sound->running) {
                m_sound->running = false;
                m_sound->stopped = true;
            }
        }
        std::optional<double> duration() override { return m_hub->length; }
        bool completed() override { return m_sound && m_sound->done; }
        bool endsItself() const override { return m_hub->endsItself; }

    private:
        FakeAudio* m_hub;
        std::shared_ptr<Sound> m_sound;
    };
};

} // namespace zpb::test
