#pragma once
// Ending the program at once, when it cannot go on (no requirement profile).

#include <functional>

namespace zpb {

// Stops the sound and ends the process without running further handlers.
void endProgramNow(int code);
// Tests: record the end instead (empty function: the real end).
void setProgramEndHandler(std::function<void(int)> handler);

} // namespace zpb
