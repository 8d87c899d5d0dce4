#include "matching/form19.h"

#include "matching/tasktext.h"

namespace zpb {

Form19::Form19() : PlaceholderForm(13, true) { RichTextBox1 = makeTaskBox(this); }

void Form19::Form_Activate()
{
    // Every opening and every return draws a new task.
    Aufgabe();
    PlaceholderForm::Form_Activate();
}

void Form19::Aufgabe()
{
    Satznummer = drawSentence();
    RichTextBox1->setText(sentenceText(Satznummer));
}

} // namespace zpb
