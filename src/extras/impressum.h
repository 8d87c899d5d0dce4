#pragma once
// The credits window (its animation comes later).

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

namespace zpb {

class Impressum : public Form {
    Q_OBJECT
public:
    Impressum();
    Button* Command1 = nullptr; // "OK"
    void Command1_Click();
};

} // namespace zpb
