/*
 * Runs the credits window. Form_Activate resets the row counter, the tick counters and every
 * timer, copies the credit rows into m_texts and starts only Timmer1. Each timer does one step and
 * hands on to the next: Timmer1 loads the next row and parks both labels at the box's right edge,
 * Timmer2 slides the heading in, Timmer3 pauses, Timmer4 slides the text in, and Timmer5 pauses
 * and restarts Timmer1. Every handler stops its own timer when it starts the next one, and closing
 * the window stops them all.
 */
#include "extras/impressum.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace zpb {

namespace {
// Timmer1 .. Timmer5 in ms.
constexpr int kIntervals[5] = {1000, 50, 500, 50, 400};

// The box with its four white decoration lines.
class CreditBox : public QWidget {
public:
    // Auto-fill lets the palette's Window colour, set to blue in Form_Activate, paint the box.
    explicit CreditBox(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::white);
        auto line = [&](double x1, double y1, double x2, double y2) {
            p.drawLine(QPointF(toPixels(x1), toPixels(y1)), QPointF(toPixels(x2), toPixels(y2)));
        };
        // Design coordinates in twips relative to the box, converted to pixels on each paint.
        line(360, 240, 360, 1440);
        line(600, 600, 600, 1560);
        line(120, 720, 3720, 720);
        line(240, 1320, 3960, 1320);
    }
};

class TitleLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A line one pixel high in the text colour, drawn along the widget's top edge below the title
    // picture.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawLine(0, 0, width(), 0);
    }
};

// White text on a translucent ground, so the blue box shows through; only the top is fixed here,
// and the x position is set by the animation.
QLabel* creditLabel(QWidget* box, const char* name, double top)
{
    auto* l = new QLabel(box);
    l->setObjectName(QLatin1String(name));
    l->setFont(childFont(12));
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->move(0, toPixels(top));
    return l;
}
} // namespace

const std::array<Credit, 22>& creditRows()
{
    // The story's rows as the program always had them; where persons would
    // stand, this project and the free software it is made with.
    static const std::array<Credit, 22> rows{{
        {QStringLiteral("Funkelhaus"), QString::fromUtf8("präsentiert:")},
        {QStringLiteral("    Zappelbuben"), QString::fromUtf8("Lernen mit Jeppo und Tobbelin")},
        {QStringLiteral("frei nach"), QStringLiteral("Grimbold")},
        {QStringLiteral("Idee:"), QStringLiteral("das Zappelbuben-Projekt")},
        {QString::fromUtf8("Übungsformen:"), QStringLiteral("das Zappelbuben-Projekt")},
        {QStringLiteral("Programmierung:"), QStringLiteral("Qt 6 (LGPL 3)")},
        {QStringLiteral("Installer:"), QStringLiteral("CMake (BSD 3-Clause)")},
        {QStringLiteral("Sprecher:"), QStringLiteral("eSpeak NG (GPL 3)")},
        {QStringLiteral("Sprecherin (Deutsch):"), QStringLiteral("eSpeak NG (GPL 3)")},
        {QString::fromUtf8("Erzählung 1:"), QStringLiteral("LAME (LGPL 2)")},
        {QString::fromUtf8("Erzählung 2:"), QStringLiteral("libsndfile und mpg123 (LGPL 2.1)")},
        {QStringLiteral("Aufgaben:"), QStringLiteral("das Zappelbuben-Projekt")},
        {QStringLiteral("Sprecherin (Englisch):"), QStringLiteral("eSpeak NG (GPL 3)")},
        {QString::fromUtf8("Übersetzung (Englisch):"), QStringLiteral("das Zappelbuben-Projekt")},
        {QString::fromUtf8("Sprecherin (Französisch):"), QStringLiteral("eSpeak NG (GPL 3)")},
        {QString::fromUtf8("Übersetzung (Französisch):"), QStringLiteral("das Zappelbuben-Projekt")},
        {QStringLiteral("Bildtechnik Zappelbuben:"), QStringLiteral("Qt 6 (LGPL 3)")},
        {QStringLiteral("Bildtechnik Flimmerfloh:"), QStringLiteral("Comic Neue (OFL 1.1)")},
        {QStringLiteral("Bildtechnik Extras:"), QStringLiteral("CUPS (Apache 2.0)")},
        {QString::fromUtf8("Schaltflächendesign:"), QStringLiteral("das Zappelbuben-Projekt")},
        {QStringLiteral("Dank an ..."), QStringLiteral("... alle Mitwirkenden.")},
        {QStringLiteral("Besonderen Dank ..."), QStringLiteral("... an Grimbold ") + QChar(0x2020) + QStringLiteral(" 1908")},
    }};
    return rows;
}

Impressum::Impressum()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zappelbuben  Impressum"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Fixed size, centred on the primary screen; without a primary screen the window stays at its
    // default place.
    setFixedSize(toPixels(4905), toPixels(4470));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    Image1 = new PictureBox(this, QStringLiteral("Zappelbuben"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(resourcePicture(QStringLiteral("impressum_titel")));
    // The title is a little wider than the window: narrowed to it, in proportion.
    const double titleW = std::min(5040.0, ScaleWidth());
    setTwGeometry(Image1, 0, 0, titleW, 1485 * titleW / 5040);

    auto* line5 = new TitleLine(this);
    line5->setObjectName(QStringLiteral("Line5"));
    setTwGeometry(line5, 0, 1500, titleW, 15);

    Picture1 = new CreditBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    setTwGeometry(Picture1, 360, 1800, 4215, 1815);
    Label1 = creditLabel(Picture1, "Label1", 240);
    Label2 = creditLabel(Picture1, "Label2", 840);

    Command1 = new Button(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(childFont(12));
    Command1->setStyleSheet(QStringLiteral("background: white;"));
    setTwGeometry(Command1, 2880, 3840, 1335, 495);
    connect(Command1, &QPushButton::clicked, this, &Impressum::Command1_Click);

    // The timers get no interval here; Form_Activate sets them on every opening, because stopAll
    // resets them to 0.
    for (int i = 0; i < 5; ++i) {
        Timmer[i] = new QTimer(this);
        Timmer[i]->setObjectName(QStringLiteral("Timmer%1").arg(i + 1));
    }
    connect(Timmer[0], &QTimer::timeout, this, &Impressum::Timmer1_Timer);
    connect(Timmer[1], &QTimer::timeout, this, &Impressum::Timmer2_Timer);
    connect(Timmer[2], &QTimer::timeout, this, &Impressum::Timmer3_Timer);
    connect(Timmer[3], &QTimer::timeout, this, &Impressum::Timmer4_Timer);
    connect(Timmer[4], &QTimer::timeout, this, &Impressum::Timmer5_Timer);
}

void Impressum::Form_Activate()
{
    QPalette p = Picture1->palette();
    p.setColor(QPalette::Window, QColor(49, 106, 197));
    Picture1->setPalette(p);
    CreditRow = 0;
    TickCount = {};
    for (int i = 0; i < 5; ++i) {
        Timmer[i]->stop();
        Timmer[i]->setInterval(kIntervals[i]);
    }
    // Both labels start just past the box's right edge; as children of the box they are clipped
    // until they slide in.
    Label1->move(Picture1->width(), Label1->y());
    Label2->move(Picture1->width(), Label2->y());
    CreditRowCount = 22;
    m_texts = {};
    // Index 0 of m_texts stays empty, so CreditRow 1..22 indexes it directly.
    for (int r = 1; r <= 22; ++r)
        m_texts[r] = creditRows()[r - 1];
    Timmer[0]->start();
}

void Impressum::Timmer1_Timer()
{
    // After the last row, CreditRow is set to 0 so that the increment wraps it to row 1.
    if (CreditRow == CreditRowCount)
        CreditRow = 0;
    ++CreditRow;
    Label1->setText(m_texts[CreditRow].heading);
    // adjustSize runs before the move, so the label is as wide as its new text.
    Label1->adjustSize();
    Label2->setText(m_texts[CreditRow].text);
    Label2->adjustSize();
    Label1->move(Picture1->width(), Label1->y());
    Label2->move(Picture1->width(), Label2->y());
    // The next timer starts before this one stops.
    Timmer[1]->start();
    Timmer[0]->stop();
}

void Impressum::Timmer2_Timer()
{
    ++TickCount[1];
    // 50 ticks of 5 px move the heading 250 px left in about 2.5 s, from the box's width to width
    // - 250.
    Label1->move(Label1->x() - 5, Label1->y());
    if (TickCount[1] == 50) {
        Timmer[1]->stop();
        Timmer[2]->start();
        TickCount[1] = 0;
    }
}

void Impressum::Timmer3_Timer()
{
    // Two ticks of 500 ms make a pause of about one second between heading and text.
    if (++TickCount[2] == 2) {
        Timmer[2]->stop();
        Timmer[3]->start();
        TickCount[2] = 0;
    }
}

void Impressum::Timmer4_Timer()
{
    ++TickCount[3];
    Label2->move(Label2->x() - 5, Label2->y());
    // 46 ticks of 5 px move the text 230 px, so it stops 20 px further right than its heading.
    if (TickCount[3] == 46) {
        Timmer[3]->stop();
        Timmer[4]->start();
        TickCount[3] = 0;
    }
}

void Impressum::Timmer5_Timer()
{
    ++TickCount[4];
    // After the last row the pause is 5 x 400 = 2000 ms; otherwise it is 2 x 400 = 800 ms.
    const int rest = CreditRow == CreditRowCount ? 5 : 2;
    if (TickCount[4] == rest) {
        Timmer[4]->stop();
        Timmer[0]->start();
        TickCount[4] = 0;
    }
}

int Impressum::running() const
{
    // Reports the first active timer in order.
    for (int i = 0; i < 5; ++i)
        if (Timmer[i]->isActive())
            return i + 1;
    return 0;
}

void Impressum::stopAll()
{
    for (QTimer* t : Timmer) {
        t->stop();
        // The interval is also cleared; Form_Activate restores it from kIntervals.
        t->setInterval(0);
    }
}

void Impressum::Command1_Click()
{
    stopAll();
    Hide();
}

bool Impressum::Form_QueryUnload()
{
    // The timers stop before the window goes, so none fires on it afterwards, and true lets the
    // unload go on.
    stopAll();
    return true;
}

void Impressum::Form_Unload()
{
    stopAll();
    hide();
}

} // namespace zpb
