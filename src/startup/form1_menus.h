#pragma once
// Helpers of the login window's menus and buttons.

#include <QStringList>

namespace zpb {

// The windows "Ende" unloads, in this order, before the login window itself.
QStringList windowsUnloadedAtEnd();

} // namespace zpb
