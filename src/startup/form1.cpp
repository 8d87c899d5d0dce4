#include "startup/form1.h"

namespace zpb {

Form1::Form1()
{
    List1 = new ListBox(this);
    List2 = new ListBox(this);
    Command1 = new Button(QString(), this);
    Image2 = new PictureBox(this, QStringLiteral("Hilfe"));
    image1 = new Button(QStringLiteral("ich bin neu"), this);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
}

void Form1::SpielerAbmeldung() {}

} // namespace zpb
