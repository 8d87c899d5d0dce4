#include "matching/form8.h"

#include "matching/tasktext.h"
#include "shared/platform/system.h"

namespace zpb {

Form8::Form8() : PlaceholderForm(12, true) { RichTextBox1 = makeTaskBox(this); }

void Form8::Form_Load() { Randomize(); }

void Form8::Textanzeige() { RichTextBox1->setText(firstTaskLine()); }

} // namespace zpb
