/*
 * Runs the "Satz zum Bild finden" window: drawTask draws one picture and four sentences. Each
 * sentence box has a speaker icon whose tag holds that sentence's number. Zentrieren lays them all
 * out, and a click on a box goes to choose along with Timer1. Timer1's tick moves the right box
 * under the picture and marks the task solved, while wrong clicks remove the speaker icons of
 * ruled-out sentences.
 */
#include "matching/form12.h"

#include "matching/layout.h"
#include "shared/state.h"
#include "startup/mp3player.h"

namespace zpb {

using namespace matching;

Form12::Form12()
{
    Image1 = makePicture(this, QStringLiteral("Image1"), QStringLiteral("Bild zur Aufgabe"), QString(), 4000, 3000);
    const QCursor pointer = handCursor();
    for (int i = 0; i < 4; ++i) {
        auto* box = new SentenceBox(this);
        box->setObjectName(QStringLiteral("RichTextBox1_%1").arg(i));
        box->setMouseIcon(pointer);
        setTwGeometry(box, 0, 0, 8000, 615);
        RichTextBox1[size_t(i)] = box;
        connect(box, &SentenceBox::clicked, this, [this, i] { RichTextBox1_Click(i); });
        ImgSnd[size_t(i)] = makePicture(this, QStringLiteral("ImgSnd_%1").arg(i), QStringLiteral("Satz anhören"),
                                        QStringLiteral("lautsprecher"), 615, 555);
        connect(ImgSnd[size_t(i)], &PictureBox::clicked, this, [this, i] { ImgSnd_Click(i); });
    }
    Timer1 = makeTimer(this, 600);
    connect(Timer1, &QTimer::timeout, this, &Form12::Timer1_Timer);
}

void Form12::drawTask(int count)
{
    // The picture and the boxes are hidden before their new contents are loaded; Zentrieren shows
    // them again.
    Image1->hide();
    for (SentenceBox* b : RichTextBox1)
        b->hide();
    const draw::SentenceForPicture t = draw::drawSentenceForPicture(Zuletzt, count, draw::programRnd());
    AufgabeNr = t.n;
    Loesung = t.loesung;
    for (int i = 0; i < 4; ++i) {
        RichTextBox1[size_t(i)]->setText(sentence(t.box[size_t(i)]));
        ImgSndTag[size_t(i)] = QString::number(t.box[size_t(i)]);
    }
    loadPicture(Image1, t.n);
    // Centres the picture across the window: a width of 12000 and a picture 4000 wide give left
    // 4000.
    setTwLeft(Image1, ScaleWidth() / 2 - twWidth(Image1) / 2);
    Gefunden = false;
}

void Form12::Zentrieren()
{
    Kaefer->hide();
    SentenceForPictureInput in;
    in.W = ScaleWidth();
    in.H = ScaleHeight();
    const QSizeF nat = naturalTwips(Image1);
    in.natW = nat.width();
    in.natH = nat.height();
    in.command1Top = twTop(Command1);
    in.command2Top = twTop(Command2);
    for (int k = 0; k < 4; ++k)
        in.boxH[size_t(k)] = twHeight(RichTextBox1[size_t(k)]);
    in.iconW = twWidth(ImgSnd[0]);
    in.beetleW = twWidth(Kaefer);
    in.beetleH = twHeight(Kaefer);
    in.r = 0;
    const SentenceForPictureLayout l = sentenceForPictureLayout(in);
    Image1->setStretch(true);
    setTwGeometry(Image1, l.image.left, l.image.top, l.image.width, l.image.height);
    for (int k = 0; k < 4; ++k) {
        const Box& b = l.boxes[size_t(k)];
        setTwGeometry(RichTextBox1[size_t(k)], b.left, b.top, b.width, b.height);
        setTwLeft(ImgSnd[size_t(k)], l.icons[size_t(k)].left);
        setTwTop(ImgSnd[size_t(k)], l.icons[size_t(k)].top);
    }
    placeBeetle();
    for (int i = 0; i < 4; ++i) {
        RichTextBox1[size_t(i)]->show();
        ImgSnd[size_t(i)]->show();
    }
    Image1->show();
}

void Form12::RichTextBox1_Click(int index)
{
    // The speaker icons go with their sentences; the found one keeps none.
    if (choose(RichTextBox1, index, Loesung, Timer1)) {
        for (PictureBox* s : ImgSnd)
            s->hide();
    } else {
        // A wrong box loses only its own speaker icon, so the icons that remain mark the sentences
        // still open.
        ImgSnd[size_t(index)]->hide();
    }
}

void Form12::Timer1_Timer()
{
    // Puts the right box 200 units below the picture: a picture with top 500 and height 3000 gives
    // 3700.
    setTwTop(RichTextBox1[size_t(Loesung)], twTop(Image1) + twHeight(Image1) + 200);
    Gefunden = true;
    Command3->show();
    Timer1->stop();
}

// Speaks the sentence of the clicked box, read from that box's tag.
void Form12::ImgSnd_Click(int index) { playSound(sentenceSound(ImgSndTag[size_t(index)].toInt())); }

} // namespace zpb
