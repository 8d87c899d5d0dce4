#pragma once
// The login window.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QTimer>

namespace zpb {

class Form1 : public Form {
    Q_OBJECT
public:
    Form1();
    ListBox* List1 = nullptr;   // groups
    ListBox* List2 = nullptr;   // names of the chosen group
    Button* Command1 = nullptr; // login
    PictureBox* Image2 = nullptr; // help figure
    Button* image1 = nullptr;   // "ich bin neu"
    QTimer* Timer2 = nullptr;   // names poll

    // Deletes the logged-in child's lock file; never fails.
    void SpielerAbmeldung();

    // Moving the data folder (after the password): choose, switch, copy what is missing.
    void Netz();
    void Verzeichniskopie();
};

} // namespace zpb
