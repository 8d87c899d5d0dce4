#pragma once
// The program's title and version from its build.

#include <QString>

namespace zpb {

inline QString programTitle() { return QStringLiteral("Zappelbuben"); }
inline QString programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(ZPB_VERSION_MAJOR).arg(ZPB_VERSION_MINOR).arg(ZPB_VERSION_PATCH);
}

} // namespace zpb
