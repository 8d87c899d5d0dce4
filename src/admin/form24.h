#pragma once
// The requirement-profile dialog: the three minimums of one graded exercise.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLineEdit>

namespace zpb {

class Form24 : public Form {
    Q_OBJECT
public:
    Form24();
    QLineEdit* Text1 = nullptr; // minimum time in seconds
    QLineEdit* Text2 = nullptr; // minimum pages or tasks
    QLineEdit* Text3 = nullptr; // minimum right answers
    Button* Command1 = nullptr; // "übernehmen"

    // The cell being edited, set by the administration's grid.
    int ProfilStreich = 0;
    int ProfilUebung = 0;

    void Command1_Click();
};

} // namespace zpb
