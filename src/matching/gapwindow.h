#pragma once
// The design the answer window (Form8) and the rhyme window (Form7) share:
// the episode picture, a task of two text lines ending in a gap, three
// answer words with speaker icons dealt to random places, listen, next task,
// next and previous picture, "zurück" and the help beetle. Wrong clicks beep
// and count, the right word fills the gap; the grading happens on "zurück".

#include "matching/gaptasks.h"
#include "matching/parts.h"

#include <array>

namespace zpb {

class GapWindow : public Form {
    Q_OBJECT
public:
    explicit GapWindow(gap::Exercise exercise);

    PictureBox* Image1 = nullptr;   // the episode picture
    PictureBox* Image3 = nullptr;   // background, put in by the launcher
    RichTextBox* RichTextBox1 = nullptr;   // the task
    std::array<matching::AnswerLabel*, 3> Label1{};
    std::array<PictureBox*, 3> ImgSnd{};   // speaker icon of Label1(i)
    std::array<QString, 3> ImgSndTag{};    // "A1" the right word, "A2".."A6" a wrong one
    Button* Command1 = nullptr;     // previous picture
    Button* Command2 = nullptr;     // listen
    Button* Command3 = nullptr;     // next picture
    Button* Command4 = nullptr;     // next task on this picture
    Button* Command6 = nullptr;     // "zurück"
    PictureBox* Kaefer = nullptr;   // help beetle, object name "Käfer"

    // Lays out picture, text, answers and beetle.
    void Zentrieren();
    // Prepares the task of Bildnummer and Aufgabenversatz.
    void Textanzeige();
    // Deals the answers and sets the buttons for the task.
    void Reimwortbelegen();

    void Form_Load() override;
    void Form_Activate() override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();
    void Label1_Click(int index);
    void ImgSnd_Click(int index);
    void Kaefer_Click();

    gap::Exercise exercise() const { return m_exercise; }
    // False when the list had no readable task for the current place.
    bool taskReady() const { return m_taskReady; }

protected:
    // The task walk; true when the current task can be shown.
    bool walkToTask();
    gap::ListLines lines() const { return gap::ListLines::fromState(); }
    QString listFile() const;

private:
    bool answers() const { return m_exercise == gap::Exercise::Answers; }
    // A picture click: the new picture, or back to a picture that works.
    void turnPicture(int d);
    // The picture shown and the three after it in direction d, decoded in the background.
    void prefetchAhead(int d);
    void leave(bool graded);
    void leaveBroken();

    gap::Exercise m_exercise;
    bool m_taskReady = false;
    bool m_leaving = false;
};

} // namespace zpb
