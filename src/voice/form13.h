#pragma once
// Presenting the child's own narration page by page; the recordings check
// serves the unlock rules.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

namespace zpb {

class Form13 : public Form {
    Q_OBJECT
public:
    Form13();

    PictureBox* Image1 = nullptr;   // the page's story picture
    PictureBox* Image3 = nullptr;   // background, put in by the launcher
    Button* Command2 = nullptr;     // play the page's own recording
    Button* Command1 = nullptr;     // previous page
    Button* Command3 = nullptr;     // next page
    Button* Command6 = nullptr;     // "zurück"
    PictureBox* Kaefer = nullptr;   // help beetle, object name "Käfer"

    // Tonordner := the folder of Streich; HatAufnahmen := whether the child has
    // recorded enough pages of it.
    void Aufnahmenvorhanden();
    void Form_Activate() override;
    void Zentrieren();
    void Command2_Click();
    void Command3_Click();
    void Command1_Click();
    void Command6_Click();
    void Kaefer_Click();

private:
    void step(int d);
};

} // namespace zpb
