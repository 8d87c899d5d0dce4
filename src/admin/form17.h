#pragma once
// The administration window.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QCheckBox>

namespace zpb {

class Form17 : public Form {
    Q_OBJECT
public:
    Form17();
    QCheckBox* Check1 = nullptr; // self-registration allowed
    ListBox* List1 = nullptr;    // groups
    ListBox* List2 = nullptr;    // names

    // The unlock rules over Spielstand; also colours the grid.
    void Logik();
    void Anzeigen();
};

} // namespace zpb
