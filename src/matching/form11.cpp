/*
 * Runs the "Bild zum Satz finden" window: drawTask draws a sentence and four pictures, and
 * Zentrieren lays them out around the buttons. A click on a picture goes to choose along with
 * Timer1. Timer1's tick centres the right picture, marks the task solved and shows the next
 * button. Command2Tag keeps the drawn number so that the listen button can replay its sentence.
 */
#include "matching/form11.h"

#include "matching/layout.h"
#include "shared/state.h"
#include "startup/mp3player.h"

namespace zpb {

using namespace matching;

Form11::Form11()
{
    const QCursor pointer = handCursor();
    for (int i = 0; i < 4; ++i) {
        Image1[size_t(i)] = makePicture(this, QStringLiteral("Image1_%1").arg(i), QStringLiteral("Bild"), QString(),
                                        4000, 3000);
        Image1[size_t(i)]->setCursor(pointer);
        // Each lambda captures its own index i, so a click reports which of the four slots was
        // hit.
        connect(Image1[size_t(i)], &PictureBox::clicked, this, [this, i] { Image1_Click(i); });
    }
    RichTextBox1 = new SentenceBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    setTwGeometry(RichTextBox1, 0, 0, 8000, 1095);
    // The listen button is shown here; it takes the hidden previous button's place.
    Command2->show();
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Timer1 = makeTimer(this, 500);
    connect(Timer1, &QTimer::timeout, this, &Form11::Timer1_Timer);
}

void Form11::drawTask(int count)
{
    const draw::PictureForSentence t =
        draw::drawPictureForSentence(Zuletzt, count, G().Streich, draw::programRnd());
    AufgabeNr = t.n;
    Command2Tag = QString::number(t.n);
    Loesung = t.loesung;
    for (int i = 0; i < 4; ++i)
        loadPicture(Image1[size_t(i)], t.picture[size_t(i)]);
    RichTextBox1->setText(sentence(t.n));
    // The box starts two button widths right of Command1's left edge and ends one button width
    // before Command3's left edge. Example: Command1 at 100 and 900 wide, with Command3 at 9000
    // and 900 wide, gives left 1900 and width 6200. Its height stays as it was.
    const double left = twLeft(Command1) + 2 * twWidth(Command1);
    setTwGeometry(RichTextBox1, left, twTop(Command2), std::max(0.0, twLeft(Command3) - twWidth(Command3) - left),
                  twHeight(RichTextBox1));
    Gefunden = false;
}

void Form11::Zentrieren()
{
    // The pictures stay hidden while they are sized and moved, and they return only after all four
    // and the beetle are placed.
    for (PictureBox* p : Image1)
        p->hide();
    PictureForSentenceInput in;
    in.W = ScaleWidth();
    in.H = ScaleHeight();
    for (int i = 0; i < 4; ++i) {
        const QSizeF nat = naturalTwips(Image1[size_t(i)]);
        in.natW[size_t(i)] = nat.width();
        in.natH[size_t(i)] = nat.height();
    }
    in.command1 = {twLeft(Command1), twTop(Command1), twWidth(Command1), twHeight(Command1)};
    in.command2 = {twLeft(Command2), twTop(Command2), twWidth(Command2), twHeight(Command2)};
    in.command3Left = twLeft(Command3);
    in.command6Left = twLeft(Command6);
    in.command6Top = twTop(Command6);
    in.command6W = twWidth(Command6);
    in.command6H = twHeight(Command6);
    in.boxH = twHeight(RichTextBox1);
    const PictureForSentenceLayout l = pictureForSentenceLayout(in);
    for (int i = 0; i < 4; ++i) {
        const Box& im = l.images[size_t(i)];
        Image1[size_t(i)]->setStretch(true);
        setTwGeometry(Image1[size_t(i)], im.left, im.top, im.width, im.height);
    }
    setTwTop(Command2, l.command2.top);
    setTwLeft(Command2, l.command2.left);
    setTwGeometry(RichTextBox1, l.box.left, l.box.top, l.box.width, l.box.height);
    placeBeetle();
    for (PictureBox* p : Image1)
        p->show();
}

void Form11::Image1_Click(int index) { choose(Image1, index, Loesung, Timer1); }

void Form11::Timer1_Timer()
{
    PictureBox* p = Image1[size_t(Loesung)];
    const Point at = foundPictureCentred(ScaleWidth(), ScaleHeight(), twWidth(p), twHeight(p));
    setTwLeft(p, at.left);
    setTwTop(p, at.top);
    Gefunden = true;
    Command3->show();
    // Stopping the timer makes the move a single tick.
    Timer1->stop();
}

// Plays the sentence whose number drawTask stored in Command2Tag.
void Form11::Command2_Click() { playSound(sentenceSound(Command2Tag.toInt())); }

} // namespace zpb
