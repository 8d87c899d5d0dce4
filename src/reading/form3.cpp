/*
 * Sets up the story viewer, which fits the story picture into the space the back button leaves
 * free. Its design sets the sound prefix, stopping first and clearing the background on "zurück",
 * focus on the listen button on undo, and the counting of listening.
 */
#include "reading/form3.h"

#include "reading/layout.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design storyDesign()
{
    PageWindow::Design d;
    d.soundPrefix = QStringLiteral("qxox-");
    d.back = PageWindow::Back::StopFirstClearBackground;
    d.storyViewer = true;
    d.focusListenOnUndo = true;
    d.countsListening = true;
    return d;
}
} // namespace

Form3::Form3() : PageWindow(storyDesign())
{
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // Picture1 is created hidden and is never shown in this file.
    Picture1->hide();
}

void Form3::Zentrieren()
{
    // The beetle is hidden while the picture is refitted and only comes back through placeBeetle.
    Kaefer->hide();
    const double tpp = twipsPerPixel();
    const QSize nat = Image1->naturalSize();
    const double clear = reading::clearance(twTop(Command6), twHeight(Command6));
    // The natural size in pixels is turned into twips before the fit, so the picture and the
    // window are in the same unit.
    const reading::StoryFit fit = reading::storyFit(ScaleWidth(), ScaleHeight(), nat.width() * tpp, nat.height() * tpp, clear);
    Image1->setStretch(fit.stretch);
    setTwGeometry(Image1, fit.image.left, fit.image.top, fit.image.width, fit.image.height);
    placeBeetle(false);
    // The picture is shown only after its stretch and place have been set.
    Image1->show();
}

QString Form3::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/S1.mp3")); }

} // namespace zpb
