#include "voice/form14.h"

#include "selection/form2.h"
#include "shared/state.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "voice/recordings.h"

namespace zpb {

Form14::Form14() : PlaceholderForm(14, true)
{
    List2 = new ListBox(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setFont(childFont(18));
    setTwGeometry(List2, 1000, 2000, 4000, 4000);
}

void Form14::Aufnahmeprüfung()
{
    ProgramState& g = G();
    List2->Clear();
    const ListBox* names = Forms::get<Form1>().List2;
    const int pages = g.SeitenProStreich[g.Streich];
    for (int i = 0; i < names->ListCount(); ++i) {
        const QString name = names->List(i);
        if (name == g.Spielername)
            continue;
        if (enoughRecordings(countRecordings(g.Speicherpfad, g.Tonordner, g.Klasse, name, pages), pages))
            List2->AddItem(name);
    }
}

void Form14::Form_Activate()
{
    PlaceholderForm::Form_Activate();
    // Once per opening; the message's own closing activates this window again.
    if (List2->ListCount() == 0 && !m_toldNobody) {
        m_toldNobody = true;
        showMessage(QString::fromUtf8("Leider hat noch kein anderes Kind diesen Streich selbst erzählt und aufgezeichnet.\r\n\r\n"
                                      "Deswegen kannst du hier noch keine Geschichte hören."));
    }
}

void Form14::Command6_Click()
{
    m_toldNobody = false;
    if (List2->ListCount() > 0)
        Forms::get<Form2>().Memosichern();
    Hide();
}

} // namespace zpb
