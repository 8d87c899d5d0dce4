#pragma once
// "Satz zum Bild finden": one picture, four sentences; find its sentence.

#include "matching/sentencewindow.h"

#include <array>

namespace zpb {

class Form12 : public SentenceWindow {
    Q_OBJECT
public:
    Form12();

    PictureBox* Image1 = nullptr;                          // the task picture
    std::array<matching::SentenceBox*, 4> RichTextBox1{};  // box 0 lowest
    std::array<PictureBox*, 4> ImgSnd{};                   // speaker icon left of each box
    std::array<QString, 4> ImgSndTag{};                    // the number of the box's sentence
    QTimer* Timer1 = nullptr;                              // moves the found sentence
    bool Gefunden = false;

    void Zentrieren() override;
    void RichTextBox1_Click(int index);
    void ImgSnd_Click(int index);
    void Timer1_Timer();
    bool solved() const override { return Gefunden; }

protected:
    void drawTask(int count) override;
    QWidget* beetleReference() const override { return Image1; }
    QString hintCode() const override { return QStringLiteral("U4"); }
};

} // namespace zpb
