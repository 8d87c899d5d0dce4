#pragma once
// The drawn faces of the paging buttons and the help beetle.

#include <QPixmap>

namespace zpb::reading {

// A blue arrow over a walking beetle, pointing left or right.
QPixmap arrowFace(bool pointsRight);
// A rooster's head: the listen button.
QPixmap roosterFace();
// The small help beetle.
QPixmap beetleFace();

} // namespace zpb::reading
