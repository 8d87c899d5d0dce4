#pragma once
// The administration window: a child's dot grid with the progress bar, the
// group and name lists and the self-registration switch. The unlock rules
// live here because they colour this grid too.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QCheckBox>
#include <QLabel>
#include <array>

namespace zpb {

class Form17 : public Form {
    Q_OBJECT
public:
    Form17();
    QCheckBox* Check1 = nullptr; // self-registration allowed
    ListBox* List1 = nullptr;    // groups
    ListBox* List2 = nullptr;    // names
    Button* Command0 = nullptr;  // "zurück"

    // The dot grid, one array per episode: Shape1 has all 21 slots, Shape2..Shape7
    // only 0..14 and 20 (the others stay empty).
    std::array<Shape*, 21> Shape1{}, Shape2{}, Shape3{}, Shape4{}, Shape5{}, Shape6{}, Shape7{};
    std::array<QLabel*, 21> Label1{}; // row captions
    Shape* Shape8 = nullptr;     // progress bar frame
    Shape* Shape9 = nullptr;     // progress bar fill
    QLabel* Label14 = nullptr;   // percentage

    // The unlock rules over Spielstand; also colours the grid.
    void Logik();
    void Anzeigen();

    void Form_Activate() override;
    void List1_Click();
    void List2_Click();
    void Command0_Click();

    std::array<Shape*, 21>& grid(int episode);
};

} // namespace zpb
