#include "startup/meldung.h"

#include "shared/state.h"

namespace zpb {

Meldung::Meldung()
{
    Meldungstext = new RichTextBox(this);
    Command1 = new Button(QStringLiteral("weiter"), this);
    connect(Command1, &QPushButton::clicked, this, &Meldung::Command1_Click);
}

void Meldung::Command1_Click() { Hide(); }

void showMessage(const QString& text, const QVariant& ton1, const QVariant& ton2)
{
    G().Meldungston1 = ton1;
    G().Meldungston2 = ton2;
    Meldung& m = Forms::get<Meldung>();
    m.Meldungstext->setText(text);
    m.ShowModal();
}

} // namespace zpb
