#include "matching/form11.h"

#include "matching/tasktext.h"

namespace zpb {

Form11::Form11() : PlaceholderForm(7, true) { RichTextBox1 = makeTaskBox(this); }

void Form11::Form_Activate()
{
    // Every opening and every return draws a new task.
    Aufgabe();
    PlaceholderForm::Form_Activate();
}

void Form11::Aufgabe()
{
    Satznummer = drawSentence();
    RichTextBox1->setText(sentenceText(Satznummer));
}

} // namespace zpb
