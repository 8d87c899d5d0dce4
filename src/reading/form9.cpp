/*
 * Sets up the original-text reading window with "qxo-" page sounds and grading before sound stops
 * on "zurück". It adds a 300 ms timer that waits for the running sound to end before it speaks a
 * follow-up hint.
 */
#include "reading/form9.h"
#include "admin/form17.h"
#include "startup/mp3player.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
PageWindow::Design design9()
{
    PageWindow::Design d;
    d.soundPrefix = QStringLiteral("qxo-");
    d.back = PageWindow::Back::GradeThenStop;
    return d;
}
} // namespace

Form9::Form9() : ReadingWindow(design9())
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

// Each tick returns while Tonlaeuft is set. Only after that does the timer stop itself, so the
// follow-up starts no earlier than the end of the sound before it.
void Form9::Timer1_Timer()
{
    ProgramState& g = G();
    if (g.Tonlaeuft)
        return;
    Timer1->stop();
    // Speaks only when Form17's Check1 is checked and Hilfefortsetzung is set. Clearing the flag
    // keeps a later run of the timer silent until the flag is set again.
    if (Forms::get<Form17>().Check1->isChecked() && g.Hilfefortsetzung) {
        playSound(joinPath(g.Programmordner, QStringLiteral("Toene/LT/F1T3a.mp3")));
        g.Hilfefortsetzung = False;
    }
}

QString Form9::hintPath() const { return joinPath(G().Programmordner, QStringLiteral("Toene/LT/S3.mp3")); }

} // namespace zpb
