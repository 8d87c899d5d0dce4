#include "reading/form23.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design23()
{
    PageWindow::Design d;
    d.back = PageWindow::Back::NoGrading;
    d.scheme = PageWindow::Scheme::SecondStory;
    d.beetleKeepsLeft = true;
    return d;
}
} // namespace

Form23::Form23() : ReadingWindow(design23())
{
    // The layout never moves the beetle sideways: its design place is over the picture column.
    setTwLeft(Kaefer, 3000);
    // The selection window gives the other windows' next buttons the story's
    // size when it loads; this one is made later, so it takes it itself.
    Command3->resize(Command1->size());
}

QString Form23::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/E2.mp3")); }

} // namespace zpb
