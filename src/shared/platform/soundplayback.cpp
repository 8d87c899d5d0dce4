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
#include <vector>

#include <sndfile.h>
#include <unistd.h>

namespace zpb {

namespace {

// How far ahead the server is given sound: a busy moment of the program is
// not heard, and a stop still silences at once (the stream is closed).
constexpr int kAheadMs = 500;
// A server whose played position has not moved for this long does not play:
// the sound ends rather than keep its caller waiting.
constexpr int kStallMs = 5000;
// Idle sinks kept beside the busy ones.
constexpr int kIdleSinks = 4;

int g_made = 0;

// The program's sinks: made once per output device and format, then lent to
// sound after sound. Between sounds a sink holds no stream, so no server
// callback can reach it; when the application goes, every stream is closed
// before its sink is deleted.
class Sinks {
public:
    QAudioSink* lend(const QAudioDevice& device, const QAudioFormat& format)
    {
        for (Entry& e : m_entries)
            if (!e.lent && e.device == device.id() && e.sink->format() == format) {
                e.lent = true;
                return e.sink;
            }
        auto* sink = new QAudioSink(device, format);
        ++g_made;
        m_entries.insert(m_entries.begin(), {sink, device.id(), true});
        return sink;
    }

    // Closes the sink's stream at once (what the server still holds is not
    // heard) and keeps the sink for the next sound.
    void giveBack(QAudioSink* sink)
    {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [sink](const Entry& e) { return e.sink == sink; });
        if (it == m_entries.end())
            return;
        sink->stop();
        // The most recently used first; beyond a few idle ones the oldest go.
        Entry e = *it;
        e.lent = false;
        m_entries.erase(it);
        m_entries.insert(m_entries.begin(), e);
        int idle = 0;
        for (auto i = m_entries.begin(); i != m_entries.end();) {
            if (!i->lent && ++idle > kIdleSinks) {
                // Stopped, it holds no stream; deleted from the event loop,
                // never inside a caller's sound request.
                i->sink->deleteLater();
                i = m_entries.erase(i);
            } else {
                ++i;
            }
        }
    }

    int count() const { return int(m_entries.size()); }

    ~Sinks()
    {
        for (const Entry& e : m_entries) {
            e.sink->stop();
            delete e.sink;
        }
    }

private:
    struct Entry {
        QAudioSink* sink;
        QByteArray device;
        bool lent;
    };
    std::vector<Entry> m_entries;
};

Sinks*& currentSinks()
{
    static Sinks* sinks = nullptr;
    return sinks;
}

Sinks& sinks()
{
    if (!currentSinks()) {
        currentSinks() = new Sinks;
        qAddPostRoutine([] { delete std::exchange(currentSinks(), nullptr); });
    }
    return *currentSinks();
}

} // namespace

int soundSinkCount() { return currentSinks() ? currentSinks()->count() : 0; }
int soundSinksMade() { return g_made; }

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
        // Opened by us: a FIFO or a device in the data folder must not block
        // the program; the decoder gets the open file.
        const int fd = openForReading(path, kAnySize);
        if (fd < 0)
            return false;
        m_file = sf_open_fd(fd, SFM_READ, &m_info, SF_TRUE);
        if (!m_file)
            ::close(fd);
        // A header claiming a rate no sound is made at would make a small
        // file "play" for hours (1 Hz: 16 KB last 8,000 s): undecodable.
        return m_file && m_info.samplerate >= kMinRate && m_info.samplerate <= kMaxRate && m_info.channels > 0
            && m_info.channels <= kMaxChannels && m_info.frames > 0;
    }

    int rate() const { return m_info.samplerate; }
    int channels() const { return m_info.channels; }
    double seconds() const { return double(m_info.frames) / m_info.samplerate; }
    qint64 bytes() const { return qint64(m_info.frames) * frameBytes(); }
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

void SoundPlayback::closeStream()
{
    m_feed.stop();
    m_out = nullptr;
    m_pending.clear();
    if (m_sink) {
        QAudioSink* sink = m_sink.data();
        m_sink.clear();
        if (currentSinks())
            currentSinks()->giveBack(sink);
    }
}

void SoundPlayback::release()
{
    closeStream();
    m_reader.reset();
    m_handed = 0;
    m_played = -1;
    m_stall.invalidate();
}

bool SoundPlayback::renderFile(const QString& path)
{
    release();
    m_done = false;
    if (path.isEmpty())
        return false;
    auto reader = std::make_unique<SoundFileReader>();
    if (!reader->open(path))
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
    m_sink = sinks().lend(device, format);
    m_sink->setBufferSize(qsizetype(m_reader->rate()) * m_reader->frameBytes() * kAheadMs / 1000);
    // Written by us rather than pulled by the sink: the server starts a
    // stream only once its buffer is full, and the sink would pull whole
    // periods only, which need not add up to that.
    m_out = m_sink->start();
    if (!m_out) {
        finish();
        return;
    }
    m_stall.start();
    feed();
    m_feed.start();
}

void SoundPlayback::feed()
{
    if (!m_sink || !m_out || m_done)
        return;
    const qsizetype frame = m_reader->frameBytes();
    qsizetype want = m_sink->bytesFree() / frame * frame;
    // After the file's end the server gets silence until the sound has been
    // played: a sound shorter than the buffer starts all the same, and the
    // stream never runs dry (the server's thread then calls into the sink).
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
    // The child's stop or the next sound: silent at once.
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
    if (m_done || !m_reader || !m_sink)
        return m_done;
    if (m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        // The server failed or went away.
        finish();
        return m_done;
    }
    const qint64 played = m_sink->processedUSecs();
    if (played != m_played) {
        m_played = played;
        m_stall.start();
    }
    const qint64 bytes = m_reader->bytes();
    // Handed over, taken by the server from the stream, and played.
    const qint64 held = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const bool handed = m_handed >= bytes;
    const bool taken = m_handed - held >= bytes;
    const bool heard = played >= qint64(*duration() * 1e6);
    if ((handed && taken && heard) || m_stall.elapsed() >= kStallMs)
        finish();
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
    return std::min(m_handed, m_reader->bytes()) * 1000 / (qint64(m_reader->rate()) * m_reader->frameBytes());
}

void SoundPlayback::finish()
{
    if (m_done)
        return;
    m_done = true;
    // Played or failed: the stream closes now, whoever asks later.
    closeStream();
    emit ended();
}

std::unique_ptr<Playback> createSoundPlayback() { return std::make_unique<SoundPlayback>(); }

} // namespace zpb
