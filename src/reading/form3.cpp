#include "reading/form3.h"

namespace zpb {

Form3::Form3()
{
    Picture1 = new PictureBox(this);
    Picture1->hide();
    Command3 = new Button(QString(), this);
}

} // namespace zpb
