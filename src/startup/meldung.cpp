/*
 * Shows the message window, with a text that shrinks to fit, "weiter", and up to two spoken
 * phrases. showMessage and showMessageWithNote store the phrase numbers in the program state, fill
 * the text, fit it and show the window modally. Form_Activate plays the first phrase, or R1 once
 * when RoterPunkt is set. Timer1 then polls every 300 ms until Tonlaeuft drops and plays the
 * second phrase. A phrase number of 100 means no phrase.
 */
#include "shared/platform/controls.h"
#include "startup/meldung.h"

#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"

#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

namespace zpb {

namespace {

// An empty value is not 100.
bool isNone(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The comparison is numeric, so the string "100" counts as none just as 100 does.
    return ok && d == 100.0;
}

QString numberText(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // 'g' with 15 digits writes whole numbers without a fraction, so 3.0 becomes "3". A value that
    // is not a number is used as its text.
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

} // namespace

QString phraseFile(const QVariant& prefix, int which, const QVariant& number)
{
    // For example, prefix "QXT", which 1 and number 1 give Toene/LT/QXT11.mp3.
    return joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"),
                    prefix.toString() + QString::number(which) + numberText(number) + QStringLiteral(".mp3"));
}

Meldung::Meldung()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(toPixels(8655), toPixels(4725));

    Shape1 = new Shape(Shape::Rectangle, this);
    Shape1->setFilled(false);
    Shape1->setBorderColor(0xFF0000);
    setTwGeometry(Shape1, 0, 0, 8655, 4725);

    // Beetles along the frame: four across the top, two on the sides, one upright.
    const std::array<QPointF, 7> places{{{600, 60}, {2400, 60}, {4800, 60}, {6600, 60}, {120, 3700}, {6600, 3700}, {7900, 1500}}};
    for (int i = 0; i < 7; ++i) {
        Image1[i] = new PictureBox(this);
        const bool upright = i == 6;
        // A flat beetle is 124·15 by 60·15 = 1860 by 900, halved to 930 by 450. The upright one is
        // 450 by 930.
        const double w = (upright ? 60 : 124) * 15.0;
        const double h = (upright ? 124 : 60) * 15.0;
        setTwGeometry(Image1[i], places[i].x(), places[i].y(), w * 0.5, h * 0.5);
        Image1[i]->LoadPicture(resourcePath(upright ? QStringLiteral("kaefer_deko_hoch") : QStringLiteral("kaefer_deko")));
        Image1[i]->setDecoration({0, 0, 1, 1});
    }

    Meldungstext = new RichTextBox(this);
    Meldungstext->setObjectName(QStringLiteral("Meldungstext"));
    Meldungstext->setFont(childFont(18));
    Meldungstext->setReadOnly(true);
    Meldungstext->setFrameShape(QFrame::NoFrame);
    // Clear of the beetles: the box is opaque and lies over them, and the
    // upright one on the right would lose half of itself.
    setTwGeometry(Meldungstext, 480, 525, 7380, 2730);

    Command1 = new Button(QStringLiteral("weiter"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(childFont(18));
    Command1->setDefault(true);
    setTwGeometry(Command1, 3240, 3600, 2415, 735);
    connect(Command1, &QPushButton::clicked, this, &Meldung::Command1_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &Meldung::Timer1_Timer);
}

void Meldung::Form_Load()
{
    // The frame follows the form's actual inner size, which can differ from the size set in the
    // constructor.
    setTwGeometry(Shape1, 0, 0, ScaleWidth(), ScaleHeight());
}

void Meldung::showEvent(QShowEvent* e)
{
    // Centred on the window that shows it.
    QWidget* below = Forms::screen();
    // The window is centred over the other shown window that Forms::screen names, otherwise over
    // its own screen. Without either it is not moved.
    const QRect area = (below && below != this && below->isVisible()) ? below->frameGeometry()
                                                                      : (screen() ? screen()->geometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    // Fitted again here because the window's final state is known only when it is shown.
    fitText();
    Form::showEvent(e);
}

void Meldung::fitText()
{
    // The box cannot grow: a long text takes smaller type until it shows whole.
    fitChildFont(Meldungstext, 18, 10);
}

void Meldung::Form_Activate()
{
    // Focus on "weiter" lets the child dismiss the message with the keyboard.
    Command1->setFocus();
    ProgramState& g = G();
    // With no first phrase nothing plays, not even R1, and RoterPunkt stays set.
    if (isNone(g.Meldungston1))
        return;
    // R1 plays in place of both phrases, once, since the flag is cleared. Timer1 is not started,
    // so no second phrase follows.
    if (g.RoterPunkt) {
        playSound(joinPath(g.Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("R1.mp3")));
        g.RoterPunkt = False;
        return;
    }
    // A phrase that cannot be played is skipped; the second still follows.
    playSound(phraseFile(g.Meldungspraefix, 1, g.Meldungston1));
    // If the first phrase could not start, Tonlaeuft is already False and the second phrase plays
    // at the first tick.
    Timer1->start();
}

void Meldung::Timer1_Timer()
{
    if (G().Tonlaeuft)
        return;
    Timer1->stop();
    if (!isNone(G().Meldungston2))
        playSound(phraseFile(G().Meldungspraefix, 2, G().Meldungston2));
}

// The second phrase may still follow after the window has gone.
void Meldung::Command1_Click() { Hide(); }

void showMessage(const QString& text, const QVariant& ton1, const QVariant& ton2)
{
    // Set before ShowModal because Form_Activate reads them.
    G().Meldungston1 = ton1;
    G().Meldungston2 = ton2;
    Meldung& m = Forms::get<Meldung>();
    m.Meldungstext->setText(text);
    m.fitText();
    m.ShowModal();
}

void showMessageWithNote(const QString& text, const QString& note)
{
    // Both 100, so the note is shown without speech.
    G().Meldungston1 = 100;
    G().Meldungston2 = 100;
    Meldung& m = Forms::get<Meldung>();
    m.Meldungstext->setText(text);
    QTextCursor c(m.Meldungstext->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat small;
    small.setFont(childFont(10));
    QString n = note;
    // CRLF becomes LF so no stray carriage return is left at a line end. Each line then becomes
    // its own block in small type after the text.
    n.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : n.split(QLatin1Char('\n'))) {
        c.insertBlock(QTextBlockFormat(), small);
        c.insertText(line, small);
    }
    m.fitText();
    m.ShowModal();
}

} // namespace zpb
