#include "admin/form17.h"

namespace zpb {

Form17::Form17()
{
    Check1 = new QCheckBox(QStringLiteral(" erlaubt (Ich bin neu)"), this);
    Check1->setChecked(true);
    List1 = new ListBox(this);
    List2 = new ListBox(this);
}

void Form17::Logik() {}
void Form17::Anzeigen() {}

} // namespace zpb
