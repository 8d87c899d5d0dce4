#pragma once
#include <QString>

namespace zpb::bench {
// The program on X driven by real clicks from outside: a child process runs
// the windows, this process clicks through XTEST and watches the screen.
int clickChild(int argc, char** argv);
// Click to the window mapped and to the screen settled: opening the story
// viewer, opening it again at once and after 2.5 s, page turns (also through
// the program folder `photos` when given); then the memory after every kind
// of exercise window once, chosen by the column buttons, the praise window on.
void benchClicks(const QString& display, const QString& sample, const QString& photos);
// The memory series with Qt's pixmap cache as the program sets it and held
// to another size, in turn `rounds` times, with the column buttons' and the
// page turns' times of each.
void benchPixmapCache(const QString& display, const QString& sample, int rounds);
} // namespace zpb::bench
