#pragma once
// Recording from the microphone the sound server chose through Qt Multimedia.
// The take is kept in memory while it runs; "save" writes it as a whole WAV
// file through a temporary file and a rename, so a crash leaves the old state
// or a whole file, never a truncated one.

#include "shared/platform/media.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <memory>

class QAudioSource;

namespace zpb {

class QtRecorder : public QObject, public Recorder {
    Q_OBJECT
public:
    QtRecorder();
    ~QtRecorder() override;

    bool open(const QString& path) override;
    bool record() override;
    bool stop() override;
    bool save(QString* error = nullptr) override;
    bool close() override;
    bool play() override;
    bool playing() override;

private:
    void stopCapture();

    QString m_path;
    bool m_open = false;
    bool m_recorded = false;
    QAudioFormat m_format;
    QAudioSource* m_source = nullptr;
    QByteArray m_pcm;
    QBuffer m_buffer;
    std::unique_ptr<Playback> m_playback;
};

// The input whose id is the sound server's default source name; Qt's own
// choice when no server answered or the list has no such input.
QAudioDevice recordingInput(const QList<QAudioDevice>& inputs, const QString& serverDefault,
                            const QAudioDevice& qtDefault);

// A WAV file's bytes for PCM samples of the given format.
QByteArray wavFile(const QAudioFormat& format, const QByteArray& pcm);

std::unique_ptr<Recorder> createQtRecorder();

} // namespace zpb
