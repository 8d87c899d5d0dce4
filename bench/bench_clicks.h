#pragma once
#include <QString>

namespace zpb::bench {
// The program on X driven by real clicks from outside: a child process runs
// the windows, this process clicks through XTEST and watches the screen.
int clickChild(int argc, char** argv);
// Click to the window mapped and to the screen settled: opening the story
// viewer, opening it again at once and after 2.5 s, page turns; then the
// memory after every kind of exercise window once, the praise window on.
void benchClicks(const QString& display, const QString& sample);
} // namespace zpb::bench
