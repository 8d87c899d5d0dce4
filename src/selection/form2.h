#pragma once
// The selection window: episodes, exercise slots with their dots, the launcher.

#include "shared/platform/controls.h"
#include "selection/layout.h"
#include "shared/platform/form.h"

#include <QGroupBox>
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
    std::array<WrapAnywhereLabel*, 21> Label2{};
    std::array<Shape*, 21> Shape1{};

    PictureBox* Image2 = nullptr;   // the episode's mini picture
    Button* Command2 = nullptr;     // column "schnuppern"
    Button* Command3 = nullptr;     // column "üben"
    Button* Command4 = nullptr;     // column "können"
    Button* Command5 = nullptr;     // column "Extras"
    Button* Command6 = nullptr;     // "zurück": logout
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    std::array<PictureBox*, 21> Image1{}; // the slots' small pictures
    PictureBox* Kaefer = nullptr;    // help beetle
    QLabel* Label1 = nullptr;       // title
    int16_t LayoutFertig = 0;

    void unsichtbar();
    void Punktanzeige();
    // Grades the exercise being left.
    void Memosichern();
    void Lobholen();
    void Tadelholen();

    void Form_Load() override;
    void Form_Activate() override;
    void List1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    // The logout's save: on failure asks whether to try again; false keeps
    // the child logged in.
    bool saveForLogout();
    // The logout at every end of the program: save and delete the lock
    // without questions (nobody may be there to answer) when a child is
    // logged in, then give back every lock this process still holds.
    static void logoutAtEnd();
    void Image3_Click();
    void Label2_Click(int index);
    // Decodes the chosen exercise's first picture ahead of its start and
    // makes its window ready to be shown (chosen, the pointer over the
    // start button, the button pressed).
    void prefetchChosen();
    void Label2_MouseMove(int index);
    void Kaefer_Click();
    // The beetle over the row of column buttons, at a random place clear of every button.
    void placeBeetle(double r);

    // The caption of the classmates' exercise, with the child's name: in
    // readable type, on a second line where one is too short.
    void setListenerCaption(const QString& caption);

    // Frame of a slot's column.
    QGroupBox* frameOf(int slot) const;
    bool labelHighlighted(int index) const;
    // A column button's chosen look.
    static bool buttonChosen(const Button* b);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // The grading ran the unlock pass just before this window comes back:
    // its activation need not run it again.
    bool m_unlockedByGrading = false;
    void chooseColumn(Button* pressed, QGroupBox* frame);
    void setLabelHighlight(int index, bool on);
    void firstLayout();
    // The controls' sizes as the layout arithmetic takes them.
    SelectionSizes currentSizes() const;
    bool m_starting = false;
    QPointer<Form> m_prepared;
};

} // namespace zpb
