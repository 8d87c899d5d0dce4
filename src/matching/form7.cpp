#include "matching/form7.h"

#include "matching/form12.h"
#include "matching/tasktext.h"
#include "shared/platform/system.h"
#include "shared/state.h"

namespace zpb {

Form7::Form7() : PlaceholderForm(11, true)
{
    RichTextBox1 = makeTaskBox(this);
    Command4 = new Button(QString(), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAccessibleName(QString::fromUtf8("nächste Aufgabe"));
    setTwGeometry(Command4, 0, 0, 855, 855);
    Command4->hide();
}

void Form7::Form_Load()
{
    Randomize();
    // The answer labels take their pointer from the sentence window.
    Forms::get<Form12>();
}

void Form7::Textanzeige() { RichTextBox1->setText(firstTaskLine()); }

} // namespace zpb
