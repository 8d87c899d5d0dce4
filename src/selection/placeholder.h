#pragma once
// A plain exercise page used until a window's own page is built: the common
// controls every exercise window has (picture, background, next button,
// "zurück") and a short note in place of the exercise.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>

namespace zpb {

class PlaceholderForm : public Form {
    Q_OBJECT
public:
    // grades: "zurück" hands the run to the grading first.
    PlaceholderForm(int slot, bool grades);

    PictureBox* Image1 = nullptr;  // the current picture
    PictureBox* Image3 = nullptr;  // background, copied from the selection window
    Button* Command3 = nullptr;    // next
    Button* Command6 = nullptr;    // "zurück"
    QLabel* Hinweis = nullptr;     // the placeholder note

    void Form_Activate() override;
    virtual void Command6_Click();
    virtual void Zentrieren();

protected:
    int m_slot;
    bool m_grades;
};

} // namespace zpb
