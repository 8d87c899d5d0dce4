#pragma once
// Listening to a classmate's narration: a list of the classmates who told
// the episode; a chosen one's recordings play page after page with the
// pictures (the chain), a page without a recording passes silently.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>
#include <QTimer>

namespace zpb {

class Form14 : public Form {
    Q_OBJECT
public:
    Form14();

    QLabel* Label1 = nullptr;       // "Wen willst du hören?"
    ListBox* List2 = nullptr;       // classmates with recordings of the episode
    Button* Command6 = nullptr;     // "zurück"
    PictureBox* Kaefer = nullptr;   // help beetle, object name "Käfer"
    PictureBox* Image1 = nullptr;   // the page's story picture
    PictureBox* Image3 = nullptr;   // background, put in by the launcher
    Button* Command2 = nullptr;     // play the page
    Button* Command4 = nullptr;     // stop and back to the list
    Button* Command1 = nullptr;     // previous page
    Button* Command3 = nullptr;     // next page
    QTimer* Timer1 = nullptr;       // the chain, 1000 ms

    QString AndererName;
    bool Ende = false;
    bool MeldungGezeigt = false;

    // Fills List2 with the classmates who recorded episode Streich under
    // Tonordner: from `classmates`, else from the login window's names.
    void Aufnahmeprüfung(const ListBox* classmates = nullptr);
    void Form_Activate() override;
    void Zentrieren();
    void List2_Click();
    void Command2_Click();
    void Command3_Click();
    void Command1_Click();
    void Command4_Click();
    void Command6_Click();
    void Timer1_Timer();
    void Kaefer_Click();

private:
    void step(int d);
};

} // namespace zpb
