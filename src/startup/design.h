#pragma once
// The pictures the windows are designed with (logos, button faces,
// decoration), built into the program.

#include <QString>

namespace zpb {

QString designPicture(const QString& file);

} // namespace zpb
