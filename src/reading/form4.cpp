/*
 * Builds the reading-along window. Its listen button plays "qx-" page sounds, "zurück" grades
 * before stopping sound, and a step that finds no page focuses the listen button.
 */
#include "reading/form4.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design4()
{
    PageWindow::Design d;
    d.soundPrefix = QStringLiteral("qx-");
    d.back = PageWindow::Back::GradeThenStop;
    d.focusListenOnUndo = true;
    return d;
}
} // namespace

Form4::Form4() : ReadingWindow(design4()) {}

QString Form4::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/S2.mp3")); }

} // namespace zpb
