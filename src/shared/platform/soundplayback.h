#pragma once
// Playback of MP3 and WAV files: libsndfile decodes (MP3 through mpg123) a
// few milliseconds at a time as the sound server has room, and a QAudioSink
// hands it over. No media framework is loaded, so a sound costs a couple of
// MiB instead of some forty, and the length is known as soon as the file is
// open.

#include "shared/platform/media.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QAudioSink;
class QIODevice;

namespace zpb {

class SoundFileReader;

class SoundPlayback : public QObject, public Playback {
    Q_OBJECT
public:
    SoundPlayback();
    ~SoundPlayback() override;

    // False at once for an empty path, a missing file or one that does not
    // decode (also a rate outside 4,000-192,000 Hz or more than 8 channels).
    bool renderFile(const QString& path) override;
    void run() override;
    void stop() override;
    std::optional<double> duration() override;
    // True after a failure of the sound server, after stop(), or once the
    // sound's length has passed since run().
    bool completed() override;

    // The server has been given sound and it has not ended.
    bool playing() const;
    // Sound handed to the server so far, in milliseconds.
    qint64 handedMs() const;

signals:
    // Completion noticed without being asked (server failure, length passed).
    void ended();

private:
    void feed();
    void release();
    void finish();

    std::unique_ptr<SoundFileReader> m_reader;
    // Guarded: the sinks still alive are closed when the application goes.
    QPointer<QAudioSink> m_sink;
    QIODevice* m_out = nullptr;
    QTimer m_feed;
    QByteArray m_pending; // decoded, not yet taken by the server
    qint64 m_handed = 0;
    QElapsedTimer m_clock;
    bool m_done = false;
    bool m_reachedLength = false;
};

std::unique_ptr<Playback> createSoundPlayback();

} // namespace zpb
