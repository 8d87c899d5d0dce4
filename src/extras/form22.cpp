#include "extras/form22.h"

#include "shared/state.h"

namespace zpb {

Form22::Form22() : RewardViewer(17)
{
    Label1 = new QLabel(QString::fromUtf8("Dieses Bild kannst du noch nicht drucken."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(childFont(18));
    setTwGeometry(Label1, 2000, 600, 8000, 600);
}

int openSlots(int episode)
{
    if (episode < 0 || episode >= kEpisodes)
        return 0;
    int n = 0;
    for (int k = 0; k < kGradedSlots; ++k)
        n += G().Spielstand[episode][k][0] > 0 ? 1 : 0;
    return n;
}

void Form22::Bilderprüfung()
{
    Label1->show();
    Command4->hide();
    if (openSlots(G().Bildnummer - 1) >= 12) {
        Command4->show();
        Label1->hide();
    }
}

void Form22::Form_Activate()
{
    PlaceholderForm::Form_Activate();
    Bilderprüfung();
}

} // namespace zpb
