#pragma once
// When the X server goes away (a log-off on a desktop without a session
// manager) Qt's X11 platform calls exit(1) on the GUI thread. libc's exit
// would run the exit handlers while a save may still write on its own
// thread, and leave the child's dots unsaved and its login lock behind.
// This file defines the process's exit(), which makes that the program's
// end as SIGTERM's is.

namespace zpb {

// From here on exit() called on the GUI thread of this process while the
// application object lives ends the program through endWithoutDisplay();
// any other exit() is libc's, also one in a child forked from this process. Call once, with the application object made. True when the
// plugins' calls of exit() come here (the executable exports it).
bool takeExitAsEnd();

} // namespace zpb
