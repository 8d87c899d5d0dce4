#pragma once
// The selection window: episodes, exercise slots with their dots, the launcher.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>
#include <array>

namespace zpb {

class Form2 : public Form {
    Q_OBJECT
public:
    Form2();
    ListBox* List1 = nullptr;       // episodes
    PictureBox* Image3 = nullptr;   // background picture
    Button* Command1 = nullptr;     // start button
    std::array<QLabel*, 21> Label2{};
    std::array<Shape*, 21> Shape1{};

    void Punktanzeige();
    // Grades the exercise being left.
    void Memosichern();
};

} // namespace zpb
