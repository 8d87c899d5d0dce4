#pragma once
// Ending the program at once, when it cannot go on (no requirement profile).

#include <functional>

namespace zpb {

// Stops the sound and ends the process without running further handlers.
void endProgramNow(int code);
// Tests: record the end instead (empty function: the real end).
void setProgramEndHandler(std::function<void(int)> handler);

// From here on SIGTERM, SIGHUP and SIGINT and the end of the desktop session
// (shutdown, log-off) log the child out as the selection window's "zurück"
// does, without questions, and end the program; a normal quit logs out too.
// Call once, with the application object made.
void installSessionEnd();
// What those do: the logout, then the end.
void endSession();

} // namespace zpb
