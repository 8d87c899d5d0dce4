#pragma once
// The window's own pictures (background, button faces, beetle), built into
// the program as ":/res/<name>.png". A missing one leaves the control empty.

#include <QPixmap>
#include <QString>

namespace zpb {

QPixmap resourcePicture(const QString& name);

} // namespace zpb
