#pragma once
// Answer gaps ("Inhalt kennen"): until its own page is built, the task's first line.

#include "selection/placeholder.h"

namespace zpb {

class Form8 : public PlaceholderForm {
    Q_OBJECT
public:
    Form8();
    RichTextBox* RichTextBox1 = nullptr; // the task
    void Form_Load() override;
    void Textanzeige();
};

} // namespace zpb
