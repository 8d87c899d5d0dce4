/*
 * Configures the shared reward viewer for the quartet sheets: natural-size prints, a beetle that
 * keeps its left, and a count line at 2520 twips. The gate applies quartetGate to the current
 * sheet number.
 */
#include "extras/form20.h"

namespace zpb {

namespace {
ViewerDesign quartetDesign()
{
    ViewerDesign d;
    d.sheetPattern = QStringLiteral("Quartett/s%1.jpg");
    d.printPattern = QStringLiteral("Quartett/S%1Druck.jpg");
    d.printStretched = false;
    d.hint = QStringLiteral("E4.mp3");
    d.printCaption = QStringLiteral("Karten drucken");
    d.printTitle = QStringLiteral("Zappelbuben Quartett %1");
    d.beetleKeepsLeft = true;
    d.hasCountLine = true;
    d.countLeft = 2520;
    return d;
}
} // namespace

Form20::Form20() : RewardViewer(quartetDesign()) {}

void Form20::gate() { applyGate(rewards::quartetGate(G().Spielstand, G().Bildnummer)); }

} // namespace zpb
