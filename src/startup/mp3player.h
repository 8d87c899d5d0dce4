#pragma once
// The sound service: one sound at a time, asynchronous; Tonlaeuft tells
// whether it still plays.

#include "shared/platform/form.h"
#include "shared/platform/media.h"

#include <QTimer>
#include <memory>

namespace zpb {

class mp3player : public Form {
    Q_OBJECT
public:
    mp3player();
    ~mp3player() override;
    // Plays G().Tondatei; false when it cannot be started (Tonlaeuft stays False).
    bool mp3();
    void Halt();

    QTimer* EndTimer = nullptr;   // armed with the sound's length
    QTimer* MusicTimer = nullptr; // completion watch, 200 ms
    void EndTimer_Timer();
    void MusicTimer_Timer();

    bool GraphLaeuft() const { return m_graphLaeuft; }
    Playback* Filtergraph() const { return m_filtergraph.get(); }

private:
    bool PlayMP3();
    void StopMP3();
    void Tonende();
    void armEndTimer(double seconds);

    std::unique_ptr<Playback> m_filtergraph;
    bool m_graphLaeuft = false;
    // Tells a late signal of a sound that has been replaced from the current one.
    quint64 m_sound = 0;
};

// The sound request: Tondatei := path; Halt while a sound plays; mp3.
// False when the sound could not be started.
bool playSound(const QString& path);
// Halt when a sound plays.
void stopSound();

} // namespace zpb
