/*
 * Sets up the English narration window: sounds with the qxole- prefix, stopping before grading on
 * "zurück", and hint S4.
 */
#include "reading/form15.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design15()
{
    PageWindow::Design d;
    d.soundPrefix = QStringLiteral("qxole-");
    d.back = PageWindow::Back::StopThenGrade;
    return d;
}
} // namespace

Form15::Form15() : ReadingWindow(design15()) {}

QString Form15::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/S4.mp3")); }

} // namespace zpb
