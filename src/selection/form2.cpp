#include "selection/form2.h"

#include "shared/tables.h"

namespace zpb {

Form2::Form2()
{
    List1 = new ListBox(this);
    Image3 = new PictureBox(this);
    Command1 = new Button(QString(), this);
    for (int i = 0; i < 21; ++i) {
        Label2[i] = new QLabel(QString::fromUtf8(slotTable()[i].label), this);
        Shape1[i] = new Shape(Shape::Circle, this);
    }
}

void Form2::Punktanzeige() {}
void Form2::Memosichern() {}

} // namespace zpb
