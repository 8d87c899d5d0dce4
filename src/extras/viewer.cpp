/*
 * Implements the reward viewer shared by the quartet, poster and colouring pages; a ViewerDesign
 * picks file patterns, captions, hint sound and count line. Zentrieren fits the current sheet,
 * puts the print button under it, calls the subclass's gate and then places the beetle and count
 * line above the sheet. The arrows step Bildnummer through the sheets and probe the next file, so
 * an arrow hides at either end. A print runs as a PrintJob that Timer1 polls while it animates the
 * print button.
 */
#include "extras/viewer.h"

#include "reading/form3.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "shared/platform/beetle.h"

#include <algorithm>
#include <cmath>

namespace zpb {

namespace {
// Design sizes in twips.
constexpr double kArrow = 975;
constexpr double kBackW = 1575, kBackH = 1095;
constexpr double kBeetleW = 810, kBeetleH = 345, kBeetleLeft = 5640;
constexpr double kPrintW = 3615, kPrintH = 1215;
// Timer1 runs at 1000 ms when idle and 250 ms while a print is under way; Timer1_Timer tells the
// two states apart by the interval alone.
constexpr int kSlow = 1000, kFast = 250;

// An empty accessible name or picture is skipped; the button starts at 0, 0 with its design size.
Button* button(QWidget* parent, const char* name, const QString& caption, const QString& accessible,
               const QString& picture, double w, double h)
{
    auto* b = new Button(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    b->setFont(childFont(18));
    if (!picture.isEmpty())
        b->setPicture(resourcePicture(picture));
    setTwGeometry(b, 0, 0, w, h);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QColor& colour)
{
    // A ground of its own over the background's ladybugs. Never translucent:
    // that attribute leaves the label without any ground on X even when
    // taken back, and what the buffer held before shows through.
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFont(childFont(18));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}
} // namespace

// Pending and Printed map to an empty text, which printFinished takes as nothing to report.
QString printProblemText(PrintJob::Result r)
{
    switch (r) {
    case PrintJob::NoPrinter:
        return QString::fromUtf8("Es ist kein Drucker da. Frag deine Lehrerin oder deinen Lehrer.");
    case PrintJob::NoPicture:
        return QString::fromUtf8("Dieses Bild ist nicht da. Frag deine Lehrerin oder deinen Lehrer.");
    case PrintJob::PrinterError:
        return QString::fromUtf8("Der Drucker hat nicht gedruckt. Frag deine Lehrerin oder deinen Lehrer.");
    default:
        return {};
    }
}

RewardViewer::RewardViewer(const ViewerDesign& design) : m_design(design)
{
    Image3 = makeExerciseScreen(this);
    setStyleSheet(QStringLiteral("RewardViewer { background: white; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new PictureBox(this, QStringLiteral("Bild zum Ausdrucken"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(false);

    Command1 = button(this, "Command1", {}, QString::fromUtf8("voriges Bild"), QStringLiteral("pfeil_links"), kArrow, kArrow);
    Command1->hide();
    Command3 = button(this, "Command3", {}, QString::fromUtf8("nächstes Bild"), QStringLiteral("pfeil_rechts"), 495, 495);
    Command6 = button(this, "Command6", QString::fromUtf8("zurück"), {}, QStringLiteral("zurueck"), kBackW, kBackH);
    setTwGeometry(Command6, 200, 200, kBackW, kBackH);

    // Three pictures that Timer1 shows on the print button in turn.
    for (int i = 0; i < 3; ++i)
        Picture1[i] = resourcePicture(QStringLiteral("druck_%1").arg(i));
    Command4 = button(this, "Command4", design.printCaption, {}, {}, kPrintW, kPrintH);
    Command4->setPicture(Picture1[0]);
    Command4->setStyleSheet(QStringLiteral("background: white;"));
    Command4->hide();

    Label1 = label(this, "Label1", QColor(255, 0, 0));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMargin(4);
    Label1->setWordWrap(true);
    Label1->hide();
    if (design.hasCountLine) {
        // Label2 exists only with a count line, and every later use checks it for null.
        Label2 = label(this, "Label2", QColor(0, 192, 0));
        Label2->setAlignment(design.countCentred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        setTwLeft(Label2, design.countLeft);
        setTwTop(Label2, 240);
    }

    Kaefer = new PictureBox(this, QStringLiteral("Hilfe anhören"));
    Kaefer->setObjectName(QString::fromUtf8("Käfer"));
    Kaefer->setPicture(resourcePicture(QStringLiteral("kaefer")));
    setTwGeometry(Kaefer, kBeetleLeft, 0, kBeetleW, kBeetleH);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kSlow);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

// Timer1 runs from load on, so the print button's pictures cycle even when no print is under way.
void RewardViewer::Form_Load() { Timer1->start(); }

QString RewardViewer::sheetPath(int n) const
{
    return joinPath(G().Programmordner, QStringLiteral("Bilder"), m_design.sheetPattern.arg(n));
}

QString RewardViewer::printPath(int n) const
{
    return joinPath(G().Programmordner, QStringLiteral("Bilder"), m_design.printPattern.arg(n));
}

void RewardViewer::Form_Activate()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    // Each arrow is centred a tenth of the width in from its side and a tenth of the height above
    // the bottom; with W 12000 the centres are at 1200 and 10800.
    setTwLeft(Command1, W / 10 - twWidth(Command1) / 2);
    setTwTop(Command1, H - H / 10 - twHeight(Command1) / 2);
    setTwLeft(Command3, (W - W / 10) - twWidth(Command3) / 2);
    setTwTop(Command3, H - H / 10 - twHeight(Command3) / 2);
    setTwLeft(Command6, 200);
    setTwTop(Command6, 200);
    Zentrieren();
}

void RewardViewer::Zentrieren()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    Kaefer->hide();
    Image1->setStretch(false);
    const QSize nat = Image1->naturalSize();
    // Room over the picture for the beetle on its edge and the count line above
    // that, under it for the print button, clear of the screen's edge.
    const double countHeight = Label2 ? toTwips(QFontMetrics(Label2->font()).height()) + 120 : 0;
    // Below the sheet it reserves 200 twips of gap, the button's height and another 200 as an edge
    // margin.
    const rewards::Fit fit = rewards::fitSheetOnScreen(W, H, toTwips(nat.width()), toTwips(nat.height()),
                                                       twHeight(Kaefer) + countHeight, 200 + twHeight(Command4) + 200);
    Image1->setStretch(fit.stretch);
    setTwGeometry(Image1, fit.left, fit.top, fit.width, fit.height);
    // The print button goes under the picture; the gate then decides
    // between it and the hint, which shares its place.
    const rewards::Below below = rewards::placeBelow(fit, twWidth(Command4), 0);
    setTwLeft(Command4, below.buttonLeft);
    setTwTop(Command4, below.buttonTop);
    // gate runs after Command4 has its place, because placeHint reads that place. The later
    // placeHint covers gates such as Form22's that set no hint position themselves.
    gate();
    placeHint();
    // Viewers that keep the beetle's left change only its top.
    if (!m_design.beetleKeepsLeft)
        setTwLeft(Kaefer, twLeft(Image1) + std::floor(Rnd() * (twWidth(Image1) - twWidth(Kaefer))));
    setTwTop(Kaefer, twTop(Image1) - twHeight(Kaefer));
    keepOffButtons(Kaefer, Image1);
    if (Label2)
        setTwTop(Label2, twTop(Kaefer) - twHeight(Label2));
    Kaefer->show();
    Kaefer->raise();
}

void RewardViewer::placeHint()
{
    // Where the print button would be, wrapped between the arrows.
    const int margin = toPixels(120);
    const int left = Command1->x() + Command1->width() + margin;
    const int right = Command3->x() - margin;
    // Example at 15 twips per pixel: the left arrow ends at 150 px and the right one starts at
    // 650, so left is 158, right 642 and room 484. A 600-pixel hint shrinks to 484, and centred on
    // a button centre of 400 it is clamped to x 158. max(1, ...) keeps the width positive when the
    // arrows overlap.
    const int room = std::max(1, right - left);
    const int natural = Label1->fontMetrics().horizontalAdvance(Label1->text()) + 2 * Label1->margin() + 2;
    const int w = std::min(natural, room);
    const int centre = Command4->x() + Command4->width() / 2;
    const int x = std::clamp(centre - w / 2, left, std::max(left, right - w));
    Label1->setGeometry(x, Command4->y(), w, Label1->heightForWidth(w));
    // Over anything decorative the window may have put there.
    Label1->raise();
}

void RewardViewer::applyGate(const rewards::Gate& g)
{
    // The count is shown even when the gate changes nothing else; an empty count leaves Label2 as
    // it was.
    if (Label2 && !g.count.isEmpty()) {
        Label2->setText(g.count);
        Label2->adjustSize();
        Label2->show();
    }
    if (!g.changes)
        return;
    if (g.printable) {
        Label1->hide();
        Command4->show();
    } else {
        Command4->hide();
        Label1->setText(g.hint);
        placeHint();
        Label1->show();
    }
    // The preview uses Bildnummer, the same number the subclasses pass to their gate.
    if (g.lockedPreview && !m_design.lockedPattern.isEmpty()) {
        // Keeps the place Zentrieren gave; a missing preview leaves the
        // sheet's own picture, which still cannot be printed.
        const QString preview = joinPath(G().Programmordner, QStringLiteral("Bilder"),
                                         m_design.lockedPattern.arg(G().Bildnummer));
        Image1->LoadPicture(preview);
    }
}

void RewardViewer::Command1_Click() { step(-1); }
void RewardViewer::Command3_Click() { step(+1); }

// Example on sheet 3 going right: sheet 4 loads and sheet 5 is probed; without sheet 5, sheet 4 is
// loaded again and the right arrow hides. If sheet 4 itself fails, Bildnummer goes back to 3,
// which is reloaded, and the right arrow hides.
void RewardViewer::step(int d)
{
    ProgramState& g = G();
    if (g.Tonlaeuft)
        stopSound();
    Button* towards = d > 0 ? Command3 : Command1;
    Button* away = d > 0 ? Command1 : Command3;

    g.Bildnummer = int16_t(g.Bildnummer + d);
    Image1->hide();
    bool ok = Image1->LoadPicture(sheetPath(g.Bildnummer));
    if (ok) {
        Zentrieren();
        Image1->show();
        away->show();
        // The probe: the sheet beyond, so the arrow hides on the last one.
        ok = Forms::get<Form3>().Picture1->LoadPicture(sheetPath(g.Bildnummer + d));
        if (ok)
            return;
    } else {
        g.Bildnummer = int16_t(g.Bildnummer - d);
    }
    // No sheet in this direction: stay on the last one that loaded.
    Image1->hide();
    Image1->LoadPicture(sheetPath(g.Bildnummer));
    Zentrieren();
    Image1->show();
    towards->hide();
}

void RewardViewer::Command6_Click()
{
    // The arrows are reset to the state a new visit starts in: back arrow hidden, forward arrow
    // shown; Bildnummer itself is not reset here.
    Command1->hide();
    Command3->show();
    Image3->clearPicture();
    if (m_design.backStopsSound && G().Tonlaeuft)
        stopSound();
    Hide();
}

void RewardViewer::Kaefer_Click()
{
    setTwLeft(Kaefer, twLeft(Image1) + std::floor(Rnd() * (twWidth(Image1) - twWidth(Kaefer))));
    keepOffButtons(Kaefer, Image1);
    G().Tondatei = joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), m_design.hint);
    if (G().Tonlaeuft)
        stopSound();
    playSound(G().Tondatei);
}

void RewardViewer::Command4_Click()
{
    // A click that reaches a disabled button (or a second one before the
    // first print is over) starts nothing.
    if (!Command4->isEnabled() || m_job)
        return;
    Command4->setEnabled(false);
    Command4->setText(QStringLiteral("es wird gedruckt"));
    // Fast ticks both speed up the button animation and mark a print in progress for Timer1_Timer.
    Timer1->setInterval(kFast);
    PrintTicks = 0;
    m_waitTicks = 0;
    const int n = G().Bildnummer;
    PrintJob::Order order;
    order.picture = printPath(n);
    order.stretched = m_design.printStretched;
    order.twipsPerPixel = twipsPerPixel();
    order.title = m_design.printTitle.arg(n);
    m_job = PrintJob::start(order);
}

void RewardViewer::printFinished(PrintJob::Result r)
{
    // The job is dropped first, so a new print can start as soon as the button is enabled again.
    m_job.reset();
    const QString problem = printProblemText(r);
    // The child hears about a print that failed only while looking at the
    // sheet; told outside the tick, so the beetles keep walking meanwhile.
    if (!problem.isEmpty() && isVisible())
        QTimer::singleShot(0, this, [problem] { showMessage(problem); });
}

void RewardViewer::Timer1_Timer()
{
    // While printing, PrintTicks stays put as long as the job is pending and the wait has not
    // reached kPrintPatience ticks. After that, each tick counts, and a job still pending is
    // settled as PrinterError.
    if (Timer1->interval() == kFast) {
        if (m_job && !m_job->finished() && ++m_waitTicks < kPrintPatience) {
            // The 40 ticks count from the printer's answer.
        } else {
            if (m_job)
                printFinished(m_job->finished() ? m_job->result() : PrintJob::PrinterError);
            ++PrintTicks;
        }
    }
    // 40 ticks at 250 ms keep the button disabled for about 10 s after the job is settled, then
    // the idle interval and the caption return.
    if (PrintTicks >= 40) {
        PrintTicks = 0;
        Timer1->setInterval(kSlow);
        Command4->setEnabled(true);
        Command4->setText(m_design.printCaption);
    }
    // Tag steps 0, 1, 2, 0 through the three pictures, once a second when idle and four times a
    // second during a print; out-of-range values are clamped first.
    const int i = std::clamp(Tag, 0, 2);
    Command4->setPicture(Picture1[i]);
    Tag = i + 1 == 3 ? 0 : i + 1;
}

} // namespace zpb
