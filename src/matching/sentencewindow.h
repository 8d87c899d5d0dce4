#pragma once
// What the three picture-and-sentence windows share: the button row, the
// next button, "zurück", the help beetle, the task history and how a task
// that cannot be shown sends the child back with a message for the teacher.

#include "matching/draw.h"
#include "matching/parts.h"

#include <array>

namespace zpb {

class SentenceWindow : public Form {
    Q_OBJECT
public:
    SentenceWindow();

    PictureBox* Image3 = nullptr;   // background, put in by the launcher
    Button* Command1 = nullptr;     // hidden; marks the row's left place
    Button* Command2 = nullptr;
    Button* Command3 = nullptr;     // next task
    Button* Command6 = nullptr;     // "zurück"
    PictureBox* Kaefer = nullptr;   // help beetle, object name "Käfer"

    // The task: the number shown, the history of the last four.
    int AufgabeNr = 0;
    int Loesung = 0;
    draw::History Zuletzt;

    // Draws a task and fills the controls.
    void Aufgabe();
    virtual void Zentrieren() = 0;
    void Form_Activate() override;
    void Command3_Click();
    void Command6_Click();
    void Kaefer_Click();

    // The task has been solved: the next button works.
    virtual bool solved() const = 0;
    bool taskReady() const { return m_problem.isEmpty(); }

protected:
    // Draws a task of `count` sentences and fills the controls.
    virtual void drawTask(int count) = 0;
    // The control the beetle stands on, and its hint code.
    virtual QWidget* beetleReference() const = 0;
    virtual QString hintCode() const = 0;
    // Loads picture `number` of the episode. A missing picture (an
    // installation fault) leaves an empty place of the usual size, so the
    // task can still be answered.
    void loadPicture(PictureBox* box, int number);
    // The natural size in twips; the empty place for a missing picture.
    static QSizeF naturalTwips(const PictureBox* box);
    QString sentence(int number) const;
    void placeBeetle();
    void makeRow();
    // A click on one of the choices (pictures or sentences): the right one
    // counts and stays alone among them while `moveFound` takes it to its
    // place; a wrong one counts as a miss and goes. Returns whether it was right.
    template <class Choice, std::size_t N>
    bool choose(const std::array<Choice*, N>& choices, int index, int solution, QTimer* moveFound)
    {
        const bool right = index == solution;
        countAnswer(right);
        if (!right) {
            choices[std::size_t(index)]->hide();
            return false;
        }
        for (std::size_t i = 0; i < N; ++i)
            if (int(i) != solution)
                choices[i]->hide();
        moveFound->start();
        return true;
    }

private:
    static void countAnswer(bool right);
    void leave(bool graded);
    void leaveBroken();
    QString m_problem;
    bool m_leaving = false;
};

} // namespace zpb
