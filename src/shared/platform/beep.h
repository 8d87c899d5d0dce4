#pragma once
// The platform's beep for a wrong answer. Desktop bells are mostly silent on
// Linux, so the beep is a short sound of the program folder
// (Toene/beep.wav), played beside whatever the sound service plays; the
// system bell rings only when that sound cannot be played.

#include <QString>
#include <functional>

namespace zpb {

void Beep();

// The sound file the beep plays.
QString beepFile();

// Tests: count the beeps instead (an empty function restores the sound).
void setBeepHandler(std::function<void()> handler);

} // namespace zpb
