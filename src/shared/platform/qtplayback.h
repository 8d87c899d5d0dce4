#pragma once
// Playback of MP3 and WAV files through Qt Multimedia. The player loads the
// media on its own threads: the length becomes known a moment after the start
// and an undecodable file shows up as an error some time later; both are
// announced by signals.

#include "shared/platform/media.h"

#include <QObject>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace zpb {

class QtPlayback : public QObject, public Playback {
    Q_OBJECT
public:
    QtPlayback();
    ~QtPlayback() override;

    // False at once for an empty path, a missing file or no media back end.
    bool renderFile(const QString& path) override;
    void run() override;
    void stop() override;
    std::optional<double> duration() override;
    bool completed() override;

    QMediaPlayer* player() const { return m_player; }

signals:
    void durationKnown(double seconds);
    // End of media or a decoding error.
    void ended();

private:
    void finish();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    bool m_done = false;
};

std::unique_ptr<Playback> createQtPlayback();

} // namespace zpb
