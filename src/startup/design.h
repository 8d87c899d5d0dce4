#pragma once
// The pictures the windows are designed with (logos, button faces,
// decoration), kept in the program folder under Bilder/Design.

#include <QString>

namespace zpb {

QString designPicture(const QString& file);

} // namespace zpb
