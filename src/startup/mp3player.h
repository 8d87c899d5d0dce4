#pragma once
// The sound service: one sound at a time, asynchronous; Tonlaeuft tells
// whether it still plays.

#include "shared/platform/form.h"

namespace zpb {

class mp3player : public Form {
    Q_OBJECT
public:
    mp3player();
    ~mp3player() override;
    // Plays G().Tondatei; false when it cannot be started (Tonlaeuft stays False).
    bool mp3();
    void Halt();
};

// The sound request: Tondatei := path; Halt while a sound plays; mp3.
// False when the sound could not be started.
bool playSound(const QString& path);
// Halt when a sound plays.
void stopSound();

} // namespace zpb
