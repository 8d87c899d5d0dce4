/*
 * Configures the shared reward viewer for the poster parts, with a preview pattern for parts still
 * locked and a centred count line. The gate applies posterGate to the current sheet number.
 */
#include "extras/form21.h"

namespace zpb {

namespace {
ViewerDesign posterDesign()
{
    ViewerDesign d;
    d.sheetPattern = QStringLiteral("Poster/s%1.jpg");
    d.printPattern = QStringLiteral("Poster/S%1Druck.jpg");
    d.lockedPattern = QStringLiteral("Poster/s%1wass.jpg");
    d.hint = QStringLiteral("E5.mp3");
    d.printCaption = QStringLiteral("Posterteil drucken");
    d.printTitle = QStringLiteral("Zappelbuben Posterteil %1");
    d.hasCountLine = true;
    d.countLeft = 2400;
    d.countCentred = true;
    return d;
}
} // namespace

Form21::Form21() : RewardViewer(posterDesign()) {}

void Form21::gate() { applyGate(rewards::posterGate(G().Spielstand, G().Bildnummer)); }

} // namespace zpb
