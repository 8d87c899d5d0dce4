#pragma once
// "Bild zum Satz finden": one sentence, four pictures; find its picture.

#include "matching/sentencewindow.h"

#include <array>

namespace zpb {

class Form11 : public SentenceWindow {
    Q_OBJECT
public:
    Form11();

    std::array<PictureBox*, 4> Image1{};     // 0 lower left, 1 lower right, 2 upper left, 3 upper right
    matching::SentenceBox* RichTextBox1 = nullptr;  // the task sentence
    QString Command2Tag;                     // the number of the spoken sentence
    QTimer* Timer1 = nullptr;                // moves the found picture
    bool Gefunden = false;

    void Zentrieren() override;
    void Image1_Click(int index);
    void Command2_Click();
    void Timer1_Timer();
    bool solved() const override { return Gefunden; }

protected:
    void drawTask(int count) override;
    QWidget* beetleReference() const override { return RichTextBox1; }
    QString hintCode() const override { return QStringLiteral("U3"); }
};

} // namespace zpb
