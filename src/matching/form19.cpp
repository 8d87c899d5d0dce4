/*
 * Runs the "Bilder ordnen" window: three pictures and three sentences, where both the picture and
 * the sentence of the drawn number must be found. Picture clicks go to choose with Timer1 and
 * sentence clicks go with Timer2. Each timer's tick calls settle, which moves its found item to
 * the found line and records it. The next button appears only once both flags are set, in either
 * order.
 */
#include "matching/form19.h"

#include "matching/layout.h"
#include "shared/state.h"

namespace zpb {

using namespace matching;

Form19::Form19()
{
    const QCursor pointer = handCursor();
    for (int i = 0; i < 3; ++i) {
        Image1[size_t(i)] = makePicture(this, QStringLiteral("Image1_%1").arg(i), QStringLiteral("Bild"), QString(),
                                        4000, 3000);
        Image1[size_t(i)]->setCursor(pointer);
        connect(Image1[size_t(i)], &PictureBox::clicked, this, [this, i] { Image1_Click(i); });
        auto* box = new SentenceBox(this);
        box->setObjectName(QStringLiteral("RichTextBox1_%1").arg(i));
        box->setMouseIcon(pointer);
        setTwGeometry(box, 0, 0, 6000, 1500);
        RichTextBox1[size_t(i)] = box;
        connect(box, &SentenceBox::clicked, this, [this, i] { RichTextBox1_Click(i); });
    }
    Timer1 = makeTimer(this, 400);
    // Two timers let the found picture and the found sentence be settled independently of each
    // other.
    Timer2 = makeTimer(this, 400);
    connect(Timer1, &QTimer::timeout, this, &Form19::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form19::Timer2_Timer);
}

void Form19::drawTask(int count)
{
    for (int i = 0; i < 3; ++i) {
        Image1[size_t(i)]->hide();
        RichTextBox1[size_t(i)]->hide();
    }
    const draw::MatchingPair t = draw::drawMatchingPair(Zuletzt, count, draw::programRnd());
    AufgabeNr = t.n;
    Loesung = t.loesung;
    SatzLoesung = t.satzLoesung;
    for (int i = 0; i < 3; ++i) {
        loadPicture(Image1[size_t(i)], t.picture[size_t(i)]);
        RichTextBox1[size_t(i)]->setText(sentence(t.sentence[size_t(i)]));
    }
    // Both flags are cleared for the new task, so the next button waits for two new finds.
    BildGefunden = false;
    SatzGefunden = false;
}

void Form19::Zentrieren()
{
    Kaefer->hide();
    MatchingPairInput in;
    in.W = ScaleWidth();
    in.H = ScaleHeight();
    for (int i = 0; i < 3; ++i) {
        const QSizeF nat = naturalTwips(Image1[size_t(i)]);
        in.natW[size_t(i)] = nat.width();
        in.natH[size_t(i)] = nat.height();
    }
    in.command1Top = twTop(Command1);
    in.command6Top = twTop(Command6);
    in.command6H = twHeight(Command6);
    const MatchingPairLayout l = matchingPairLayout(in);
    for (int i = 0; i < 3; ++i) {
        const Box& im = l.images[size_t(i)];
        const Box& b = l.boxes[size_t(i)];
        Image1[size_t(i)]->setStretch(true);
        setTwGeometry(Image1[size_t(i)], im.left, im.top, im.width, im.height);
        setTwGeometry(RichTextBox1[size_t(i)], b.left, b.top, b.width, b.height);
    }
    for (int i = 0; i < 3; ++i) {
        Image1[size_t(i)]->show();
        RichTextBox1[size_t(i)]->show();
    }
    placeBeetle();
}

void Form19::Image1_Click(int index) { choose(Image1, index, Loesung, Timer1); }

void Form19::RichTextBox1_Click(int index)
{
    // A sentence click hides the help beetle; a picture click leaves it as it is.
    Kaefer->hide();
    choose(RichTextBox1, index, SatzLoesung, Timer2);
}

void Form19::Timer1_Timer() { settle(Image1[size_t(Loesung)], BildGefunden, SatzGefunden, Timer1); }

void Form19::Timer2_Timer() { settle(RichTextBox1[size_t(SatzLoesung)], SatzGefunden, BildGefunden, Timer2); }

void Form19::settle(QWidget* found, bool& thisFound, bool otherFound, QTimer* timer)
{
    // Command3 is hidden first and shown again only if the other item is already found. Example:
    // when the picture is found first it stays hidden, and when the sentence is found later it is
    // shown.
    Command3->hide();
    setTwTop(found, foundLineTop(ScaleHeight(), twHeight(found)));
    thisFound = true;
    if (otherFound)
        Command3->show();
    // otherFound is the other flag's value at this tick.
    timer->stop();
}

} // namespace zpb
