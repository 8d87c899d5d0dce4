#pragma once
// The author's life and a poem ("Lebenslauf Grimbold").

#include "selection/placeholder.h"

namespace zpb {

class Form18 : public PlaceholderForm {
    Q_OBJECT
public:
    Form18();
    RichTextBox* RichTextBox1 = nullptr; // the author's life
    RichTextBox* RichTextBox2 = nullptr; // the poem
    void Zentrieren() override;
};

} // namespace zpb
