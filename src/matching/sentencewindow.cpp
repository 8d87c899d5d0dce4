/*
 * Holds what the picture-and-sentence windows share, while each subclass supplies drawTask,
 * Zentrieren, solved, beetleReference and hintCode. On activation the window places the button
 * row, and Aufgabe checks the sentence count before drawTask fills the controls; a shortage sets
 * m_problem, and taskReady() then sends the child back through leaveBroken. Command3 draws the
 * next task only once solved() holds, and the beetle's click shifts it along its reference and
 * plays that window's hint. m_leaving keeps leave() from running twice at once.
 */
#include "matching/sentencewindow.h"

#include "matching/layout.h"
#include "reading/buttonrow.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"
#include "shared/platform/beetle.h"

namespace zpb {

using namespace matching;

SentenceWindow::SentenceWindow()
{
    Image3 = makeExerciseScreen(this);

    // Command1 is never shown, yet the row layout reads its box to find the left place.
    Command1 = makeButton(this, QStringLiteral("Command1"), QString(), QString(), kArrow, kArrow);
    Command1->hide();
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Satz anhören"), QStringLiteral("hoeren"),
                          kArrow, kArrow);
    Command2->hide();
    Command3 = makeButton(this, QStringLiteral("Command3"), QString::fromUtf8("nächste Aufgabe"),
                          QStringLiteral("pfeil_rechts"), kArrow, kArrow);
    Command6 = makeBack(this);
    Kaefer = makePicture(this, QString::fromUtf8("Käfer"), QStringLiteral("Hilfe anhören"), QStringLiteral("kaefer"),
                         kBeetleW, kBeetleH);

    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
}

QString SentenceWindow::sentence(int number) const
{
    const ProgramState& g = G();
    // Sentences are numbered from 1; a number out of 1..Zeilenzahl or above kMaxTextLines yields
    // an empty string.
    return (number >= 1 && number <= g.Zeilenzahl && number <= kMaxTextLines) ? g.Textzeilen[size_t(number)] : QString();
}

void SentenceWindow::loadPicture(PictureBox* box, int number)
{
    if (!box->LoadPicture(episodePicture(G().Streich, number)))
        box->clearPicture();
}

QSizeF SentenceWindow::naturalTwips(const PictureBox* box)
{
    // A missing picture counts as 4800 by 3600 twips, so the layout still keeps a place of the
    // usual size.
    if (!box->hasPicture())
        return {4800, 3600};
    const QSize nat = box->naturalSize();
    return {toTwips(nat.width()), toTwips(nat.height())};
}

void SentenceWindow::Aufgabe()
{
    // Clamped so a negative count becomes 0 and never reaches past the stored lines.
    const int count = std::clamp<int>(G().Zeilenzahl, 0, kMaxTextLines);
    if (count < draw::kMinSentences) {
        // Any non-empty message makes taskReady() false, and the callers then leave with it.
        m_problem = QString::fromUtf8("Die Satzliste dieser Übung hat weniger als 5 Sätze:\r\n")
            + joinPath(G().Programmordner, QStringLiteral("Listen"),
                       QStringLiteral("streich %1 Fr.txt").arg(G().Streich + 1));
        return;
    }
    // Cleared so that a later draw with enough sentences makes the window ready again.
    m_problem.clear();
    drawTask(count);
}

void SentenceWindow::makeRow()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    reading::placeBottomRow(W, H, Command1, Command2, Command3, Command6);
}

void SentenceWindow::Form_Activate()
{
    makeRow();
    Aufgabe();
    if (!taskReady()) {
        // While leave() is already running, an activation does not start a second leave.
        if (!m_leaving)
            leaveBroken();
        return;
    }
    Zentrieren();
    // The background is pushed below every other control after the layout has placed them.
    Image3->lower();
}

void SentenceWindow::countAnswer(bool right)
{
    ProgramState& g = G();
    countUp(right ? g.RichtigeLoesungen : g.Fehlversuche);
}

void SentenceWindow::placeBeetle()
{
    const QWidget* r = beetleReference();
    const reading::Box ref{twLeft(r), twTop(r), twWidth(r), twHeight(r)};
    // The beetle gets a new random place on the reference's top edge each time it is placed.
    const Point p = beetleOn(ref, twWidth(Kaefer), twHeight(Kaefer), Rnd());
    setTwLeft(Kaefer, p.left);
    setTwTop(Kaefer, p.top);
    keepOffButtons(Kaefer, r);
    Kaefer->show();
    Kaefer->raise();
}

void SentenceWindow::Kaefer_Click()
{
    const QWidget* r = beetleReference();
    const reading::Box ref{twLeft(r), twTop(r), twWidth(r), twHeight(r)};
    // A click moves the beetle only sideways; its height on the reference stays where placeBeetle
    // put it.
    setTwLeft(Kaefer, beetleOn(ref, twWidth(Kaefer), twHeight(Kaefer), Rnd()).left);
    keepOffButtons(Kaefer, r);
    playSound(hintSound(hintCode()));
}

void SentenceWindow::Command3_Click()
{
    // Until the current task is solved, the next button does nothing and counts nothing.
    if (!solved())
        return;
    // The finished task counts as a viewed page before the next one is drawn.
    countUp(G().BetrachteteSeiten);
    Aufgabe();
    if (!taskReady()) {
        leaveBroken();
        return;
    }
    Zentrieren();
}

void SentenceWindow::Command6_Click() { leave(true); }

void SentenceWindow::leave(bool graded)
{
    if (m_leaving)
        return;
    m_leaving = true;
    // The next button is shown again before the window hides, so a later visit does not start with
    // it hidden.
    Command3->show();
    if (graded)
        grade();
    // The sound is stopped before the window hides, so no sentence or hint keeps playing after it
    // is gone.
    stopSound();
    Hide();
    m_leaving = false;
}

void SentenceWindow::leaveBroken()
{
    matching::leaveBroken(m_problem, [this](bool graded) { leave(graded); });
}

} // namespace zpb
