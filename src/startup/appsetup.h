#pragma once
// What the program sets on its application object before the first window.

namespace zpb {

// The program's name, version and window icon, Qt's own texts in German, the style and
// the size of Qt's pixmap cache. The benchmark's children start through it
// too, to be measured as the program.
void setUpApplication();

} // namespace zpb
