#pragma once
#include <QString>

namespace zpb::bench {
// The children on X, started by benchOnX; -1 when argv names none.
int xChild(int argc, char** argv);
// The real clicks, memory after using the windows and (when asked) the
// start-up against a bare Qt window, all on X.
void benchOnX(const QString& sample, bool startUp);
// Only the memory series by real clicks, with Qt's pixmap cache as the
// program sets it and held to another size, twice each in turn.
void pixmapCacheOnX(const QString& sample);
// A data folder in `lokal` with one group of one child, "Kind", made the
// program's data folder.
void makeData(const QString& lokal);
} // namespace zpb::bench
