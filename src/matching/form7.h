#pragma once
// Rhyme gaps ("Reime finden"): until its own page is built, the task's first line.

#include "selection/placeholder.h"

namespace zpb {

class Form7 : public PlaceholderForm {
    Q_OBJECT
public:
    Form7();
    RichTextBox* RichTextBox1 = nullptr; // the task
    Button* Command4 = nullptr;          // next task
    void Form_Load() override;
    // Shows the first task line.
    void Textanzeige();
};

} // namespace zpb
