#include "extras/impressum.h"

namespace zpb {

Impressum::Impressum()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Impressum"));
    setFixedSize(toPixels(6000), toPixels(4500));
    Command1 = new Button(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    setTwGeometry(Command1, 4200, 3700, 1500, 500);
    connect(Command1, &QPushButton::clicked, this, &Impressum::Command1_Click);
}

void Impressum::Command1_Click() { Hide(); }

} // namespace zpb
