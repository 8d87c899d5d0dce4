/*
 * Builds and lays out the author's page: a picture, two read-only rich text boxes, a back button
 * and a help beetle. The constructor only creates the controls and leaves the picture and both
 * text boxes hidden. Form_Activate computes every position from the window's current size through
 * authorLayout and only then shows them, so nothing is seen at a stale place. The beetle click
 * moves the beetle to a random spot along the life text and plays its help sound, stopping a
 * running sound first. The back button stops sound and hides the page.
 */
#include "extras/form18.h"

#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"
#include "shared/platform/beetle.h"

#include <cmath>

namespace zpb {

namespace {
// Shared set-up of both text boxes: read-only, font size 18, hidden until Form_Activate has placed
// them.
RichTextBox* textBox(QWidget* parent, const char* name, const QString& accessible)
{
    auto* box = new RichTextBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessible);
    box->setReadOnly(true);
    box->setFont(childFont(18));
    box->hide();
    return box;
}
} // namespace

AuthorLayout authorLayout(double W, double H, double pictureW, double pictureH, double beetleH)
{
    // Single precision, as the page was laid out.
    const float w = float(W), h = float(H);
    AuthorLayout l;
    l.imageTop = 300;
    l.lifeTop = float(l.imageTop) + float(pictureH) + 400;
    l.lifeWidth = (w - w / 5) / 2;
    l.lifeHeight = h - float(l.lifeTop) - 500;
    // The column's left edge starts at a quarter of the width less half the column and is then
    // raised by half of itself. With W 12000 and a 3000 x 2000 picture: lifeTop 2700, lifeWidth
    // 4800, lifeLeft (3000 - 2400) * 1.5 = 900, imageLeft 12000 - 3000 - 900 = 8100, poemLeft 900
    // + 2400 + 3000 = 6300.
    float left = w / 4 - float(l.lifeWidth) / 2;
    left = left + left / 2;
    l.lifeLeft = left;
    // The picture's right margin equals the life column's left margin.
    l.imageLeft = w - float(pictureW) - float(l.lifeLeft);
    l.poemTop = l.lifeTop;
    l.poemWidth = (w - w / 5) / 2;
    l.poemHeight = h - float(l.poemTop) - 500;
    l.poemLeft = float(l.lifeLeft) + float(l.poemWidth) / 2 + w / 4;
    // The beetle sits directly on the upper edge shared by both columns.
    l.beetleTop = l.lifeTop - beetleH;
    return l;
}

Form18::Form18()
{
    Image3 = makeExerciseScreen(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new PictureBox(this, QStringLiteral("Bild von Grimbold"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(false);
    Image1->setPicture(resourcePicture(QStringLiteral("grimbold")));
    Image1->hide();

    RichTextBox1 = textBox(this, "RichTextBox1", QString::fromUtf8("Lebenslauf"));
    RichTextBox2 = textBox(this, "RichTextBox2", QString::fromUtf8("Gedicht"));

    Command6 = new Button(QString::fromUtf8("zurück"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setFont(childFont(18));
    Command6->setPicture(resourcePicture(QStringLiteral("zurueck")));
    setTwGeometry(Command6, 200, 200, 1575, 1095);

    Kaefer = new PictureBox(this, QStringLiteral("Hilfe anhören"));
    Kaefer->setObjectName(QString::fromUtf8("Käfer"));
    Kaefer->setPicture(resourcePicture(QStringLiteral("kaefer")));
    setTwGeometry(Kaefer, 4200, 0, 810, 345);

    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
}

void Form18::Form_Activate()
{
    // The layout reads the current scale size, so it is recomputed on every activation; the
    // picture keeps its own size and only its place changes.
    const AuthorLayout l = authorLayout(ScaleWidth(), ScaleHeight(), twWidth(Image1), twHeight(Image1), twHeight(Kaefer));
    setTwTop(Image1, l.imageTop);
    setTwGeometry(RichTextBox1, l.lifeLeft, l.lifeTop, l.lifeWidth, l.lifeHeight);
    setTwLeft(Image1, l.imageLeft);
    setTwGeometry(RichTextBox2, l.poemLeft, l.poemTop, l.poemWidth, l.poemHeight);
    // The poem is centred line by line.
    RichTextBox2->setSelStart(0);
    RichTextBox2->setSelLength(RichTextBox2->Text().size());
    RichTextBox2->setSelAlignment(2);
    // The selection is collapsed back to the start afterwards, so no text stays highlighted.
    RichTextBox2->setSelStart(0);
    RichTextBox2->setSelLength(0);
    setTwTop(Kaefer, l.beetleTop);
    Kaefer->raise();
    // The back button keeps its size and returns to 200, 200.
    setTwGeometry(Command6, 200, 200, twWidth(Command6), twHeight(Command6));
    keepOffButtons(Kaefer, RichTextBox1);
    Image1->show();
    RichTextBox1->show();
    RichTextBox2->show();
}

void Form18::Command6_Click()
{
    if (G().Tonlaeuft)
        stopSound();
    Hide();
}

void Form18::Kaefer_Click()
{
    // Random left within the life box: Rnd times the free width, floored, plus the box's left. A
    // box 4800 wide and a beetle 810 wide give offsets 0..3989 for Rnd values below 1.
    setTwLeft(Kaefer, std::floor(Rnd() * (twWidth(RichTextBox1) - twWidth(Kaefer))) + twLeft(RichTextBox1));
    keepOffButtons(Kaefer, RichTextBox1);
    // The path is kept in Tondatei before playing, and a running sound is stopped first.
    G().Tondatei = joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("E1.mp3"));
    if (G().Tonlaeuft)
        stopSound();
    playSound(G().Tondatei);
}

} // namespace zpb
