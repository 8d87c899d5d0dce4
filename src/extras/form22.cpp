/*
 * Configures the reward viewer for the colouring pictures: small sheets on screen, large files for
 * print, and sound stopped on leaving. Its gate bypasses applyGate and switches between print
 * button and a fixed hint using only colouringGate's printable flag.
 */
#include "extras/form22.h"

namespace zpb {

namespace {
ViewerDesign colouringDesign()
{
    ViewerDesign d;
    d.sheetPattern = QStringLiteral("Ausmalbilder/Mini/Streich_%1.jpg");
    d.printPattern = QStringLiteral("Ausmalbilder/Streich_%1.jpg");
    d.hint = QStringLiteral("E3.mp3");
    d.printCaption = QStringLiteral("Ausmalbild drucken");
    d.printTitle = QStringLiteral("Zappelbuben Ausmalbild %1");
    d.backStopsSound = true;
    return d;
}
} // namespace

Form22::Form22() : RewardViewer(colouringDesign())
{
    // Set once here, because Bilderprüfung never writes a gate's hint into Label1.
    Label1->setText(QString::fromUtf8("Du brauchst wenigstens 10 grüne Übungspunkte zum Drucken."));
    Label1->adjustSize();
}

void Form22::Bilderprüfung()
{
    // Shows the hint first: a sheet without an episode stays locked.
    Label1->show();
    Command4->hide();
    if (rewards::colouringGate(G().Spielstand, G().Bildnummer).printable) {
        Command4->show();
        Label1->hide();
    }
}

} // namespace zpb
