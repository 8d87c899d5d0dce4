/*
 * Records a take into memory from the input the sound server names, and saves it as a WAV file.
 * open fixes the path, and record starts a QAudioSource that writes into m_buffer, a QBuffer over
 * m_pcm. stopCapture ends the capture, save writes a header plus the samples, play replays the
 * saved file through a new Playback, and close frees everything. Recording and playing exclude
 * each other: record stops playback, and play refuses while capturing.
 */
#include "shared/platform/qtrecorder.h"

#include "shared/lock/notes.h"
#include "shared/platform/pulseserver.h"
#include "shared/textfile.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QtEndian>

namespace zpb {

namespace {
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    // RIFF fields are little-endian.
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
} // namespace

QByteArray wavFile(const QAudioFormat& format, const QByteArray& pcm)
{
    const quint16 channels = quint16(format.channelCount());
    const quint16 bits = quint16(format.bytesPerSample() * 8);
    const quint32 rate = quint32(format.sampleRate());
    const bool isFloat = format.sampleFormat() == QAudioFormat::Float;
    QByteArray b;
    // 44 header bytes: 12 for RIFF, 24 for the fmt chunk, 8 for the data chunk header.
    b.reserve(44 + pcm.size());
    b.append("RIFF", 4);
    // The RIFF size counts everything after its first eight bytes: 36 header bytes plus the
    // samples.
    put32(b, quint32(36 + pcm.size()));
    b.append("WAVEfmt ", 8);
    put32(b, 16);
    // Format tag 3 marks float samples, 1 integer PCM.
    put16(b, isFloat ? 3 : 1);
    put16(b, channels);
    put32(b, rate);
    // Bytes per second: 48000 Hz stereo 16-bit gives 48000*2*16/8 = 192000, with a block align of
    // 4.
    put32(b, rate * channels * bits / 8);
    put16(b, quint16(channels * bits / 8));
    put16(b, bits);
    b.append("data", 4);
    put32(b, quint32(pcm.size()));
    b.append(pcm);
    return b;
}

QAudioDevice recordingInput(const QList<QAudioDevice>& inputs, const QString& serverDefault,
                            const QAudioDevice& qtDefault)
{
    // No server answer means no search, only Qt's choice.
    if (!serverDefault.isEmpty()) {
        const QByteArray id = serverDefault.toUtf8();
        for (const QAudioDevice& d : inputs)
            if (d.id() == id)
                return d;
    }
    return qtDefault;
}

// Samples the source writes into m_buffer land in m_pcm.
QtRecorder::QtRecorder() : m_buffer(&m_pcm) {}

QtRecorder::~QtRecorder()
{
    stopCapture();
}

bool QtRecorder::open(const QString& path)
{
    // A second open without close is refused.
    if (m_open || path.isEmpty())
        return false;
    m_path = path;
    m_open = true;
    m_recorded = false;
    m_pcm.clear();
    return true;
}

bool QtRecorder::record()
{
    if (!m_open || m_source)
        return false;
    // Asked at every take, so a headset plugged in meanwhile is used.
    const QAudioDevice device =
        recordingInput(QMediaDevices::audioInputs(), defaultSourceName(), QMediaDevices::defaultAudioInput());
    if (device.isNull())
        return false;
    // The device's own rate and channels, as 16-bit samples every player reads.
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    // If the device does not take Int16, its own preferred format is kept; wavFile then marks
    // float samples as such.
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    // A format with no rate, channel or sample size could not make a usable header.
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.bytesPerSample() <= 0)
        return false;
    if (m_playback)
        m_playback->stop();
    m_format = format;
    m_pcm.clear();
    // Together with the clear above, a new take replaces the last one.
    m_buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_source = new QAudioSource(device, format, this);
    m_source->start(&m_buffer);
    if (m_source->error() != QAudio::NoError) {
        stopCapture();
        return false;
    }
    // Set only after a successful start; save refuses without it.
    m_recorded = true;
    return true;
}

void QtRecorder::stopCapture()
{
    if (!m_source)
        return;
    m_source->stop();
    delete m_source;
    m_source = nullptr;
    m_buffer.close();
}

bool QtRecorder::stop()
{
    if (!m_open)
        return false;
    // The result tells whether capture or playback was running.
    const bool was = m_source || playing();
    stopCapture();
    if (m_playback)
        m_playback->stop();
    return was;
}

bool QtRecorder::save(QString* error)
{
    if (!m_open || !m_recorded)
        return false;
    // Ending capture first makes m_pcm complete before it is written.
    stopCapture();
    // The folder may be missing in a data folder made by hand; an existing
    // file of another letter case is replaced rather than doubled.
    const QFileInfo file(m_path);
    const QString dir = resolvePath(file.path());
    // A data folder the child logged in to that is away now (a share
    // unmounted) is not made anew on this disk, where nobody would find it.
    if (!QFileInfo(dir).isDir() && loginDataFolderAway(dir)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 ist nicht erreichbar.").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    QString why;
    if (writeFileWhole(resolvePath(joinPath(dir, file.fileName())), wavFile(m_format, m_pcm), &why))
        return true;
    // A failed write always has a reason: the window tells only those.
    if (error)
        *error = why.isEmpty() ? QStringLiteral("Die Datei konnte nicht geschrieben werden.") : why;
    return false;
}

bool QtRecorder::close()
{
    if (!m_open)
        return false;
    stopCapture();
    if (m_playback) {
        m_playback->stop();
        m_playback.reset();
    }
    m_pcm.clear();
    // Gives the memory of a long take back.
    m_pcm.squeeze();
    m_recorded = false;
    m_open = false;
    return true;
}

bool QtRecorder::play()
{
    if (!m_open || m_source)
        return false;
    // A fresh playback for each play; renderFile fails if nothing was saved at m_path yet.
    m_playback = createPlayback();
    if (!m_playback->renderFile(m_path)) {
        m_playback.reset();
        return false;
    }
    m_playback->run();
    return true;
}

bool QtRecorder::playing() { return m_playback && !m_playback->completed(); }

std::unique_ptr<Recorder> createQtRecorder() { return std::make_unique<QtRecorder>(); }

} // namespace zpb
