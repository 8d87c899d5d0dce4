/*
 * Sets up the French narration window: sounds with the qxolf- prefix, stopping before grading on
 * "zurück", and hint S5.
 */
#include "reading/form16.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design16()
{
    PageWindow::Design d;
    d.soundPrefix = QStringLiteral("qxolf-");
    d.back = PageWindow::Back::StopThenGrade;
    return d;
}
} // namespace

Form16::Form16() : ReadingWindow(design16()) {}

QString Form16::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/S5.mp3")); }

} // namespace zpb
