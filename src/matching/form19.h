#pragma once
// "Bilder ordnen": three pictures and three sentences; find the one picture
// and the one sentence that belong together.

#include "matching/sentencewindow.h"

#include <array>

namespace zpb {

class Form19 : public SentenceWindow {
    Q_OBJECT
public:
    Form19();

    std::array<PictureBox*, 3> Image1{};                   // one picture per row
    std::array<matching::SentenceBox*, 3> RichTextBox1{};  // one sentence per row
    QTimer* Timer1 = nullptr;                              // moves the found picture
    QTimer* Timer2 = nullptr;                              // moves the found sentence
    int SatzLoesung = 0;
    bool BildGefunden = false;
    bool SatzGefunden = false;

    void Zentrieren() override;
    void Image1_Click(int index);
    void RichTextBox1_Click(int index);
    void Timer1_Timer();
    void Timer2_Timer();
    bool solved() const override { return BildGefunden; }

protected:
    void drawTask(int count) override;
    QWidget* beetleReference() const override { return RichTextBox1[0]; }
    QString hintCode() const override { return QStringLiteral("K4"); }

private:
    // A found half moves onto the answer line; next shows once both are there.
    void settle(QWidget* found, bool& thisFound, bool otherFound, QTimer* timer);
};

} // namespace zpb
