#pragma once
// The message window: a text for the child, "weiter" and up to two spoken phrases.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QTimer>
#include <QVariant>
#include <array>

namespace zpb {

class Meldung : public Form {
    Q_OBJECT
public:
    Meldung();
    RichTextBox* Meldungstext = nullptr;
    Button* Command1 = nullptr;                // "weiter"
    QTimer* Timer1 = nullptr;                  // waits for the first phrase, then speaks the second
    Shape* Shape1 = nullptr;                   // the blue frame
    std::array<PictureBox*, 7> Image1{};       // beetles, decoration only

    void Form_Load() override;
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click();
    // The text in the largest type up to the design's that shows it whole.
    void fitText();

protected:
    void showEvent(QShowEvent* e) override;
};

// The message request: phrase numbers (100 = none), text, modal show.
void showMessage(const QString& text, const QVariant& ton1 = 100, const QVariant& ton2 = 100);

// A message for the child with a note for the teacher below it in small type
// (which file, what the system said); no phrases.
void showMessageWithNote(const QString& text, const QString& note);

// Toene/LT/<prefix><which><n>.mp3 in the program folder.
QString phraseFile(const QVariant& prefix, int which, const QVariant& number);

} // namespace zpb
