#pragma once
// The application's style: the platform's own, except that the few icons
// Qt reads for the login window's menu bar are read as the PNGs they are.
// Read without naming their format, they made Qt load every image plugin
// (TIFF, WebP, ...) just to show the login window.

namespace zpb {

// Before the first window is made.
void installStyle();

} // namespace zpb
