#include "shared/platform/soundplayback.h"

#include "shared/textfile.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

#include <sndfile.h>

namespace zpb {

namespace {

// Every sink still alive, also those playing out or waiting for deletion.
// They are closed before the application goes: a stream left to the sound
// server connection's own teardown can abort the process at exit. They are
// not deleted then: the server thread may still be finishing a stream's
// last callback, and the process is ending anyway.
QSet<QAudioSink*>& liveSinks()
{
    static QSet<QAudioSink*> sinks;
    static const bool closedAtEnd = (qAddPostRoutine([] {
        for (QAudioSink* sink : std::exchange(liveSinks(), {}))
            sink->stop();
    }), true);
    Q_UNUSED(closedAtEnd);
    return sinks;
}

QAudioSink* newSink(const QAudioDevice& device, const QAudioFormat& format)
{
    auto* sink = new QAudioSink(device, format);
    liveSinks().insert(sink);
    QObject::connect(sink, &QObject::destroyed, [sink] { liveSinks().remove(sink); });
    return sink;
}

} // namespace

// The decoder: 16-bit frames, a few milliseconds at a time.
class SoundFileReader {
public:
    static constexpr int kMinRate = 4000;
    static constexpr int kMaxRate = 192000;
    static constexpr int kMaxChannels = 8;

    ~SoundFileReader()
    {
        if (m_file)
            sf_close(m_file);
    }

    bool open(const QString& path)
    {
        m_file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &m_info);
        // A header claiming a rate no sound is made at would make a small
        // file "play" for hours (1 Hz: 16 KB last 8,000 s): undecodable.
        return m_file && m_info.samplerate >= kMinRate && m_info.samplerate <= kMaxRate && m_info.channels > 0
            && m_info.channels <= kMaxChannels && m_info.frames > 0;
    }

    int rate() const { return m_info.samplerate; }
    int channels() const { return m_info.channels; }
    double seconds() const { return double(m_info.frames) / m_info.samplerate; }
    qsizetype frameBytes() const { return qsizetype(m_info.channels) * 2; }
    bool atEnd() const { return m_end; }

    // Fills `data` whole: with the file, and after its end with silence.
    void read(char* data, qsizetype bytes)
    {
        const sf_count_t frames = bytes / frameBytes();
        sf_count_t got = 0;
        if (!m_end) {
            got = std::max<sf_count_t>(0, sf_readf_short(m_file, reinterpret_cast<short*>(data), frames));
            m_end = got < frames;
        }
        std::memset(data + got * frameBytes(), 0, size_t((frames - got) * frameBytes()));
    }

private:
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
    bool m_end = false;
};

SoundPlayback::SoundPlayback()
{
    m_feed.setInterval(10);
    connect(&m_feed, &QTimer::timeout, this, &SoundPlayback::feed);
}

SoundPlayback::~SoundPlayback() { release(); }

void SoundPlayback::release()
{
    m_feed.stop();
    m_out = nullptr;
    m_pending.clear();
    if (m_sink) {
        m_sink->disconnect(this);
        QAudioSink* sink = m_sink.data();
        m_sink.clear();
        // The back end may run the event loop while a sink is destroyed;
        // that must not happen in the middle of a caller's sound request.
        auto dispose = [sink] {
            sink->stop();
            sink->deleteLater();
        };
        if (m_reachedLength && sink->error() == QAudio::NoError) {
            // Ended by its length: what the server still holds is the
            // sound's last moment, heard before the sink goes.
            const qint64 bytesPerSecond = qint64(sink->format().sampleRate()) * sink->format().bytesPerFrame();
            const int held = bytesPerSecond > 0 ? int(sink->bufferSize() * 1000 / bytesPerSecond) : 0;
            QTimer::singleShot(std::clamp(held, 0, 1000) + 50, sink, dispose);
        } else {
            dispose();
        }
    }
    m_reader.reset();
    m_handed = 0;
    m_reachedLength = false;
    m_clock.invalidate();
}

bool SoundPlayback::renderFile(const QString& path)
{
    release();
    m_done = false;
    if (path.isEmpty())
        return false;
    const QString file = resolvePath(path);
    if (!QFileInfo(file).isFile())
        return false;
    auto reader = std::make_unique<SoundFileReader>();
    if (!reader->open(file))
        return false;
    m_reader = std::move(reader);
    return true;
}

void SoundPlayback::run()
{
    if (!m_reader || m_sink || m_done)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        // No sound server: the sound is over before it began.
        finish();
        return;
    }
    QAudioFormat format;
    format.setSampleRate(m_reader->rate());
    format.setChannelCount(m_reader->channels());
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = newSink(device, format);
    // A quarter of a second ahead, so a busy moment of the user interface
    // is not heard.
    m_sink->setBufferSize(m_reader->rate() * m_reader->frameBytes() / 4);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
        if (s == QAudio::StoppedState && m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError)
            finish();
    });
    m_clock.start();
    // Written by us rather than pulled by the sink: the server starts a
    // stream only once its buffer is full, and the sink would pull whole
    // periods only, which need not add up to that.
    m_out = m_sink->start();
    if (!m_out) {
        finish();
        return;
    }
    feed();
    m_feed.start();
}

void SoundPlayback::feed()
{
    if (!m_sink || !m_out || m_done)
        return;
    const qsizetype frame = m_reader->frameBytes();
    qsizetype want = m_sink->bytesFree() / frame * frame;
    // After the file's end the server gets silence, so that a sound shorter
    // than its buffer starts all the same; the sound ends by its length.
    while (want > 0) {
        if (m_pending.isEmpty()) {
            m_pending.resize(std::min<qsizetype>(want, 16384 / frame * frame));
            m_reader->read(m_pending.data(), m_pending.size());
        }
        const qint64 put = m_out->write(m_pending.constData(), std::min<qint64>(m_pending.size(), want));
        if (put <= 0)
            break;
        m_pending.remove(0, put);
        m_handed += put;
        want -= put;
    }
    completed();
}

void SoundPlayback::stop()
{
    m_feed.stop();
    // The end timer of a caller may fire a little early (coarse timers);
    // stopped that close to its length, the sound still ends in full.
    if (m_reader && m_clock.isValid()) {
        const double ms = *duration() * 1000.0;
        if (m_clock.elapsed() >= ms - std::max(60.0, ms * 0.05))
            m_reachedLength = true;
    }
    if (m_reader)
        m_done = true;
    release();
}

std::optional<double> SoundPlayback::duration()
{
    if (!m_reader)
        return std::nullopt;
    return m_reader->seconds();
}

bool SoundPlayback::completed()
{
    if (!m_done && m_reader && m_clock.isValid() && m_clock.elapsed() >= *duration() * 1000.0) {
        m_reachedLength = true;
        finish();
    }
    return m_done;
}

bool SoundPlayback::playing() const
{
    return m_sink && !m_done && m_handed > 0;
}

qint64 SoundPlayback::handedMs() const
{
    if (!m_reader)
        return 0;
    return m_handed * 1000 / (qint64(m_reader->rate()) * m_reader->frameBytes());
}

void SoundPlayback::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_feed.stop();
    emit ended();
}

std::unique_ptr<Playback> createSoundPlayback() { return std::make_unique<SoundPlayback>(); }

} // namespace zpb
