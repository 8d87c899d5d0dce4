#include "matching/form12.h"

#include "matching/tasktext.h"

namespace zpb {

Form12::Form12() : PlaceholderForm(8, true) { RichTextBox1 = makeTaskBox(this); }

void Form12::Form_Activate()
{
    // Every opening and every return draws a new task.
    Aufgabe();
    PlaceholderForm::Form_Activate();
}

void Form12::Aufgabe()
{
    Satznummer = drawSentence();
    RichTextBox1->setText(sentenceText(Satznummer));
}

} // namespace zpb
