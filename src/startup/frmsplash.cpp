/*
 * Runs the start-up window from layout to hand-over to the login window. The constructor builds
 * the controls and three idle timers. Form_Load centres the window, fetches the Holepfad helper
 * and starts Timer2 and Timer3. Timer3 fires once: it settles Lokalordner and Speicherpfad, starts
 * giving back left login locks, plays a drawn verse, fills in version and title, and starts
 * Timer1. "weiter" becomes usable through Timer1 once no sound plays, or through Timer2 after ten
 * seconds, and Command1_Click moves on to Form1. Mouse events on Frame1 and lblCompanyProduct
 * reach eventFilter, which drives the link's hover look and opens the publisher page.
 */
#include "shared/platform/controls.h"
#include "startup/frmsplash.h"

#include "shared/lock/notes.h"
#include "shared/platform/system.h"
#include "shared/settings.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/firstrun.h"
#include "startup/form1.h"
#include "startup/holepfad.h"
#include "startup/mp3player.h"
#include "startup/version.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace zpb {

namespace {

// One verse's sound, found as Toene/S<episode>/qxpr-<number>.mp3 below the program folder.
struct Verse {
    int episode;
    int number;
};
// Indexed by a draw of 1..28 minus one, so the draw and the table size must stay in step.
constexpr Verse kVerses[28] = {
    {1, 8}, {1, 20}, {1, 21}, {1, 22}, {2, 9}, {2, 10}, {2, 15}, {2, 22}, {3, 1}, {3, 10},
    {3, 13}, {3, 16}, {4, 1}, {4, 2}, {4, 3}, {4, 6}, {5, 3}, {5, 11}, {5, 12}, {5, 13},
    {6, 4}, {6, 7}, {6, 8}, {6, 9}, {7, 1}, {7, 2}, {7, 6}, {7, 8},
};

// The label belongs to parent through Qt's parent ownership, wraps long text and is placed with
// setTwGeometry's units.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, double l, double t, double w, double h)
{
    auto* lb = new QLabel(text, parent);
    lb->setFont(font);
    lb->setWordWrap(true);
    setTwGeometry(lb, l, t, w, h);
    return lb;
}

// The fallback families take over, in order, where Arial is not installed.
QFont arial(double pt, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

} // namespace

QString startVerse(int r)
{
    // A draw outside 1..28 is clamped to the first or last verse. For example, r = 0 becomes 1 and
    // picks {1, 8}, giving Toene/S1/qxpr-8.mp3.
    const Verse v = kVerses[std::clamp(r, 1, 28) - 1];
    return joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("S%1").arg(v.episode),
                    QStringLiteral("qxpr-%1.mp3").arg(v.number));
}

QString dataPathFrom(const QString& lokalordner)
{
    // Line 1 as it stands; anything else means the local data folder.
    const auto lines = readLines(joinPath(lokalordner, QStringLiteral("Daten"), QStringLiteral("ZpbNet.dat")), kSmallFileLimit);
    // A missing, unreadable or empty ZpbNet.dat falls back to the local folder's Daten. For
    // example, "/srv/z" gives "/srv/z/Daten".
    if (lines && !lines->isEmpty())
        return lines->first();
    return lokalordner + QStringLiteral("/Daten");
}

frmSplash::frmSplash()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(programTitle());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(toPixels(9555), toPixels(6795));

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::Box);
    // Tracking makes MouseMove arrive without a pressed button, so moving off the link onto the
    // frame resets its look.
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    setTwGeometry(Frame1, 120, 60, 9315, 5580);

    imgLogo = new PictureBox(Frame1, QStringLiteral("Zappelbuben"));
    setTwGeometry(imgLogo, 240, 360, 2700, 2700);
    imgLogo->LoadPicture(resourcePath(QStringLiteral("logo_zappelbuben")));

    Label1 = label(Frame1, QStringLiteral("Zappelbuben"), arial(28, true), 3240, 300, 5800, 800);
    lblProductName = label(Frame1, QStringLiteral("Zappelbuben"), arial(16, true), 3240, 1200, 5800, 450);
    lblVersion = label(Frame1, QStringLiteral("Version"), arial(12, true), 3240, 1700, 2800, 350);
    lblPlatform = label(Frame1, QStringLiteral("Linux"), arial(12), 6300, 1700, 2700, 350);
    lblPlatform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWarning = label(Frame1,
                       QStringLiteral("Eine multimediale Bearbeitung der Bildergeschichte \u201eZappelbuben\u201c von Grimbold. "
                                      "Für Kinder im Kindergarten- und Grundschulalter."),
                       arial(10), 3240, 2200, 5800, 900);
    lblCompany = label(Frame1, QStringLiteral("Funkelhaus Lernsoftware"), arial(10), 240, 3300, 5000, 300);
    lblCompanyDetails = label(Frame1, QStringLiteral("Lernprogramme für Kinder"), arial(10), 240, 3600, 5000, 300);
    lblCompanyProduct = label(Frame1, QStringLiteral("Funkelhaus"), arial(18, true), 240, 4100, 4000, 500);
    lblCompanyProduct->setCursor(Qt::PointingHandCursor);
    lblCompanyProduct->setMouseTracking(true);
    lblCompanyProduct->installEventFilter(this);
    lblCompanyProduct->setAccessibleName(QStringLiteral("Webseite des Verlags öffnen"));

    Image3 = new PictureBox(Frame1, QStringLiteral("Vers anhalten"));
    setTwGeometry(Image3, 5160, 4500, 900, 420);
    Image3->LoadPicture(resourcePath(QStringLiteral("ton_aus")));
    connect(Image3, &PictureBox::clicked, this, &frmSplash::Image3_Click);

    Command1 = new Button(QStringLiteral("weiter"), Frame1);
    QFont ms(QStringLiteral("MS Sans Serif"));
    ms.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    ms.setPointSizeF(18);
    Command1->setFont(ms);
    // Stays disabled until Timer1 sees no sound or Timer2 runs out.
    Command1->setEnabled(false);
    setTwGeometry(Command1, 6600, 4380, 2400, 780);
    connect(Command1, &QPushButton::clicked, this, &frmSplash::Command1_Click);

    Image1 = new PictureBox(this, QStringLiteral("Webseite des Verlags öffnen"));
    setTwGeometry(Image1, 120, 5760, 5700, 725);
    Image1->LoadPicture(resourcePath(QStringLiteral("logo_funkelhaus")));
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &PictureBox::clicked, this, &frmSplash::Image1_Click);
    Image2 = new PictureBox(this, QStringLiteral("Webseite des Verlags öffnen"));
    setTwGeometry(Image2, 6600, 5760, 2700, 725);
    Image2->LoadPicture(resourcePath(QStringLiteral("logo_funkelhaus_klein")));
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image2, &PictureBox::clicked, this, &frmSplash::Image2_Click);

    // None of the timers runs yet: Form_Load starts Timer2 and Timer3, and Timer3 starts Timer1.
    Timer3 = new QTimer(this);
    Timer3->setInterval(200);
    connect(Timer3, &QTimer::timeout, this, &frmSplash::Timer3_Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(10000);
    connect(Timer2, &QTimer::timeout, this, &frmSplash::Timer2_Timer);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

void frmSplash::Form_Load()
{
    // Without a primary screen the window stays where it was placed.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    // Holepfad is fetched before Timer3_Timer, which reads its Text1 as the shared folder.
    Forms::get<Holepfad>();
    Timer2->start();
    Timer3->start();
}

void frmSplash::Timer3_Timer()
{
    // Stopped first so that the start-up step runs only once.
    Timer3->stop();
    ProgramState& g = G();
    const QString shared = Forms::get<Holepfad>().Text1->text();
    // Looked at before anything is made: a data folder made anew holds none
    // of the locks a killed run left, whose folder may come back.
    const QString localData = chooseLocalFolder(folders().machineDataFolder(), shared).folder + QStringLiteral("/Daten");
    const bool hadData = QFileInfo::exists(localData);
    g.Lokalordner = openLocalFolder(shared);
    g.Speicherpfad = dataPathFrom(g.Lokalordner);
    // Login locks a killed program of this workstation left behind go back
    // while the verse plays; a login of one of their children waits for that.
    startGivingBackLeftLoginLocks(hadData ? QString() : localData);

    Randomize();
    // Whatever the draw yields, startVerse clamps it into the table.
    const int r = RandomInt(28, 1);
    playSound(startVerse(r)); // a verse that cannot be played is skipped

    lblVersion->setText(QStringLiteral("Version ") + programVersion());
    lblProductName->setText(programTitle());
    // Started after playSound, so the first tick already sees Tonlaeuft set by the verse.
    Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    if (!G().Tonlaeuft)
        Command1->setEnabled(true);
    // The check comes before the increment, so with no sound playing the seventh tick
    // (AutoSekunden == 6) continues on its own, about seven seconds after Timer1 started. While
    // the verse plays, the ticks keep counting and the window continues at the first tick after it
    // ends.
    if (AutoSekunden >= 6 && !G().Tonlaeuft)
        Command1_Click();
    ++AutoSekunden;
}

void frmSplash::Timer2_Timer()
{
    // Enables "weiter" even while the verse still plays; it does not continue on its own.
    Command1->setEnabled(true);
    Timer2->stop();
}

void frmSplash::Command1_Click()
{
    // The verse is cut so it does not run on into the login window, and Timer1 is stopped so the
    // auto-continue cannot call this a second time.
    stopSound();
    Timer1->stop();
    Hide();
    Forms::get<Form1>().Show();
}

// Once the verse is stopped, Timer1's next tick enables "weiter" and, after six ticks, continues.
void frmSplash::Image3_Click() { stopSound(); }

void frmSplash::openPublisherPage()
{
    // The address comes from the settings, with the built-in default when the key is unset.
    shell().openUrl(QUrl(setting(QString::fromLatin1(kPublisherUrlKey), QString::fromLatin1(kPublisherUrlDefault))));
}

void frmSplash::Image1_Click() { openPublisherPage(); }
void frmSplash::Image2_Click() { openPublisherPage(); }
void frmSplash::lblCompanyProduct_Click() { openPublisherPage(); }

void frmSplash::lblCompanyProduct_MouseMove()
{
    QFont f = lblCompanyProduct->font();
    f.setUnderline(true);
    lblCompanyProduct->setFont(f);
    QPalette p = lblCompanyProduct->palette();
    // The hover look: underline and a changed text colour, undone by Frame1_MouseMove.
    p.setColor(QPalette::WindowText, colourFromValue(0xFF0000));
    lblCompanyProduct->setPalette(p);
}

void frmSplash::Frame1_MouseMove()
{
    // The label lies inside Frame1, so a move over the frame means the pointer has left the label.
    QFont f = lblCompanyProduct->font();
    f.setUnderline(false);
    lblCompanyProduct->setFont(f);
    QPalette p = lblCompanyProduct->palette();
    p.setColor(QPalette::WindowText, colourFromValue(0));
    lblCompanyProduct->setPalette(p);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblCompanyProduct) {
        // Enter as well as MouseMove sets the hover look, so it also appears when the pointer
        // arrives without moving further.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            lblCompanyProduct_MouseMove();
        else if (event->type() == QEvent::MouseButtonRelease)
            lblCompanyProduct_Click();
    } else if (watched == Frame1 && event->type() == QEvent::MouseMove) {
        Frame1_MouseMove();
    }
    // Events are always passed on and never swallowed, so the controls still get their own
    // handling.
    return Form::eventFilter(watched, event);
}

} // namespace zpb
