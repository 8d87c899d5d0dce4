/*
 * Sets up the reading-alone window, where "zurück" grades first and then stops, with hint U2.
 */
#include "reading/form10.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design10()
{
    PageWindow::Design d;
    d.back = PageWindow::Back::GradeThenStop;
    return d;
}
} // namespace

Form10::Form10() : ReadingWindow(design10()) {}

QString Form10::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/U2.mp3")); }

} // namespace zpb
