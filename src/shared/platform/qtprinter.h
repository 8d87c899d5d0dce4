#pragma once
// The default printer through Qt Print Support: the whole sheet of paper,
// no dialog, sizes in twips as the printer reports them.

#include "shared/platform/media.h"

#include <memory>

namespace zpb {

std::unique_ptr<Printer> createQtPrinter();

} // namespace zpb
