#pragma once
// Playback of MP3 and WAV files: libsndfile decodes (MP3 through mpg123) a
// few milliseconds at a time as the sound server has room, and a QAudioSink
// hands it over. No media framework is loaded, so a sound costs a couple of
// MiB instead of some forty, and the length is known as soon as the file is
// open. The sinks are kept for the program's life, one per output format in
// use at a time, and fed sound after sound: a sink made and destroyed for
// every sound races the sound server's thread.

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
    // server has played the whole sound: every frame handed over and the
    // sink's played position past the sound's length. Late on a busy
    // computer, never early.
    bool completed() override;
    bool endsItself() const override { return true; }

    // The server has been given sound and it has not ended.
    bool playing() const;
    // Sound handed to the server so far, in milliseconds.
    qint64 handedMs() const;

signals:
    // Completion noticed without being asked (server failure, played out).
    void ended();

private:
    void feed();
    void closeStream(); // stops feeding and lends the sink back
    void release();
    void finish();

    std::unique_ptr<SoundFileReader> m_reader;
    // Lent by the program's sinks for this sound; guarded, since they go
    // with the application.
    QPointer<QAudioSink> m_sink;
    QIODevice* m_out = nullptr;
    QTimer m_feed;
    QByteArray m_pending; // decoded, not yet taken by the server
    qint64 m_handed = 0;
    // The server's played position when it last moved, and since when.
    qint64 m_played = -1;
    QElapsedTimer m_stall;
    bool m_done = false;
};

std::unique_ptr<Playback> createSoundPlayback();

// The sinks the program keeps (lent and idle) and how many it has made so
// far, for the benchmark and tests.
int soundSinkCount();
int soundSinksMade();

} // namespace zpb
