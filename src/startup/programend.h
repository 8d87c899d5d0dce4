#pragma once
// Ending the program: from outside, by "Ende", or when it cannot go on.

#include <functional>

namespace zpb {

// Stops the sound and ends the process without running further handlers.
void endProgramNow(int code);
// Tests: record the end instead (empty function: the real end).
void setProgramEndHandler(std::function<void(int)> handler);

// The end of the program from anywhere: the logout without questions
// (Form2::logoutAtEnd(), which also gives back every lock still held), then
// endProgramNow(code). Its work with the data folder has the end's time
// (beginEndTime()). An end asked for while one is under way (a signal
// while "Ende" gives the locks back) leaves it to that one.
void endProgram(int code);
// The display is gone: the end of endProgram(code) without a window and
// without the event loop (runWithoutWindow()). An end under way then is
// taken over, as its wait in the event loop will not come back.
void endWithoutDisplay(int code);
// How many ends have begun. A handler that let events run sees by it that
// the program was ended meanwhile (only a test's end handler comes back).
int programEndsBegun();

// From here on SIGTERM, SIGHUP and SIGINT and the end of the desktop session
// (shutdown, log-off) log the child out as the selection window's "zurück"
// does, without questions, and end the program; a quit (the last window
// closed) logs out too, once. Call once, with the application object made.
void installSessionEnd();
// What those do: endProgram(0).
void endSession();

} // namespace zpb
