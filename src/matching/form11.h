#pragma once
// "Bild zum Satz finden": until its own page is built, one drawn sentence.

#include "selection/placeholder.h"

namespace zpb {

class Form11 : public PlaceholderForm {
    Q_OBJECT
public:
    Form11();
    RichTextBox* RichTextBox1 = nullptr; // the drawn sentence
    int16_t Satznummer = 0;              // the task's sentence, 1..Zeilenzahl
    void Form_Activate() override;
    // Draws a new task from the sentences.
    void Aufgabe();
};

} // namespace zpb
