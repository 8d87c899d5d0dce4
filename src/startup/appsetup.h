#pragma once
// What the program sets on its application object before the first window.

namespace zpb {

// The program's name and version, Qt's own texts in German, the style and
// the size of Qt's pixmap cache; the window icon follows once the first
// window has been painted. The benchmark's children start through it too, to
// be measured as the program.
void setUpApplication();

} // namespace zpb
