#include "reading/form5.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design5()
{
    PageWindow::Design d;
    d.back = PageWindow::Back::GradeThenStop;
    return d;
}
} // namespace

Form5::Form5() : ReadingWindow(design5()) {}

QString Form5::hintPath() const
{
    // The original text (slot 9) has its own hint.
    return joinPath(G().Programmordner, G().Originaltext ? QStringLiteral("Toene/LT/U5.mp3") : QStringLiteral("Toene/LT/U1.mp3"));
}

} // namespace zpb
