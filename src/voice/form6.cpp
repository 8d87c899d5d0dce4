/*
 * Records the child's own narration of an episode, one take per page, through the recorder that
 * Form_Load creates; every handler that stops, opens or closes it needs Form_Load to have run
 * first. Command4 toggles between idle and taking, a state kept in its Tag property and its
 * picture. Starting a take opens the page's file and records; stopping it saves, closes and counts
 * the take. Timer2 ends a take after 30 seconds by toggling again. Timer1, every 400 ms while the
 * window is shown, enables the play button only when the page's file can be opened.
 */
#include "voice/form6.h"

#include "reading/form3.h"
#include "selection/form2.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "voice/frmvolume.h"
#include "voice/layout.h"
#include "voice/parts.h"
#include "voice/recordings.h"
#include "shared/platform/beetle.h"

#include <unistd.h>

#include <QFile>

namespace zpb {

namespace {
// Saturating count: once it reaches 32767, the int16 maximum, further calls leave it there instead
// of wrapping.
void bump(int16_t& counter)
{
    if (counter < 32767)
        ++counter;
}
} // namespace

Form6::Form6()
{
    Image3 = makeExerciseScreen(this);
    using namespace voice;
    Image1 = pictureBox(this, "Image1", QStringLiteral("Bild der Seite"), false);

    m_stopFace = resourcePicture(QStringLiteral("stopp"));
    m_recordFace = resourcePicture(QStringLiteral("mikrofon"));
    Command4 = pictureButton(this, "Command4", QStringLiteral("Aufnahme"), 975, 975, "mikrofon");
    Command4->setToolTip(QStringLiteral("Aufnahme starten"));
    Command4->setProperty("Tag", QStringLiteral("0"));
    Command2 = pictureButton(this, "Command2", QStringLiteral("eigene Aufnahme hören"), 975, 975, "abspielen");
    Command2->setToolTip(QStringLiteral("eigene Aufnahme hören"));
    Command5 = pictureButton(this, "Command5", QString::fromUtf8("Lautstärke"), 975, 975, "lautstaerke");
    Command5->setToolTip(QStringLiteral("Regler für Wiedergabe und Aufnahme"));
    Command1 = pictureButton(this, "Command1", QStringLiteral("vorige Seite"), 975, 975, "pfeil_links");
    Command1->setToolTip(QStringLiteral("zurück blättern"));
    Command1->hide();
    Command3 = pictureButton(this, "Command3", QString::fromUtf8("nächste Seite"), 975, 975, "pfeil_rechts");
    Command3->setToolTip(QStringLiteral("weiter blättern"));
    Command6 = backButton(this);
    Kaefer = beetle(this);
    for (QPushButton* b : {Command4, Command2, Command5, Command1, Command3, Command6})
        b->setStyleSheet(QStringLiteral("background: white;"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(30000);

    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
    connect(Timer1, &QTimer::timeout, this, &Form6::Timer1_Timer);
    // The poll asks the data folder (perhaps a network share) for the page's
    // take: only while the window is on screen.
    connect(this, &Form::hiddenNow, Timer1, &QTimer::stop);
    connect(Timer2, &QTimer::timeout, this, &Form6::Timer2_Timer);
}

Form6::~Form6() = default;

void Form6::Form_Load()
{
    m_mci = createRecorder();
}

// A Tag of "1" reads as 1 and counts as taking; "0", an empty Tag or a non-numeric one reads as 0
// and counts as idle.
bool Form6::taking() const { return Command4->property("Tag").toString().toDouble() != 0; }

void Form6::setTag(bool taking)
{
    // Face and Tag change together, so the picture shows what taking() will report.
    Command4->setPicture(taking ? m_stopFace : m_recordFace);
    Command4->setProperty("Tag", taking ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Form6::pagePath() const { return voice::pageRecording(G().Spielername, G().Bildnummer); }

void Form6::Command4_Click()
{
    ProgramState& g = G();
    if (!taking()) {
        setTag(true);
        // Whatever the recorder has open, a playback or the last take, is stopped and closed
        // before it is opened on the page's file.
        m_mci->stop();
        letEventsRun();
        m_mci->close();
        // The page's old take stays (and classmates hear it) until the new
        // one has replaced it as a whole.
        g.Tondatei = pagePath();
        m_mci->open(g.Tondatei);
        letEventsRun();
        m_mci->record();
        // Timer2 repeats every 30 s; its first tick calls Command4_Click, which now takes the stop
        // branch and saves.
        Timer2->start();
        Command4->setToolTip(QStringLiteral("STOPP und speichern"));
    } else {
        // Stopped first: left running, the next 30 s tick would find Tag idle and start a new
        // take.
        Timer2->stop();
        m_mci->stop();
        letEventsRun();
        // Only a take that is kept counts. A take lost to a page turn has
        // nothing to save and says nothing; a failed write is told.
        QString why;
        const bool saved = m_mci->save(&why);
        letEventsRun();
        m_mci->close();
        letEventsRun();
        setTag(false);
        Command4->setToolTip(QStringLiteral("Aufnahme starten"));
        if (saved) {
            // A kept take counts as a correct solution.
            bump(g.RichtigeLoesungen);
        } else if (!why.isEmpty()) {
            showMessageWithNote(takeNotStoredText(), takeNotStoredNote(resolvePath(pagePath()), why));
        }
    }
}

void Form6::Timer2_Timer() { Command4_Click(); }

void Form6::Command2_Click()
{
    ProgramState& g = G();
    // Every listen counts too, whether or not the page has a take.
    bump(g.RichtigeLoesungen);
    g.Tondatei = pagePath();
    m_mci->stop();
    letEventsRun();
    m_mci->close();
    m_mci->open(g.Tondatei);
    letEventsRun();
    m_mci->play();
}

// Tondatei follows the shown page on every poll; an empty path leaves the play button disabled.
void Form6::Timer1_Timer()
{
    ProgramState& g = G();
    g.Tondatei = pagePath();
    bool opens = false;
    if (!g.Tondatei.isEmpty()) {
        // Never waits on a FIFO a classmate's account left in the data folder.
        const int fd = openForReading(g.Tondatei, kAnySize);
        opens = fd >= 0;
        // The descriptor is only a probe: it is closed at once, and the button is enabled exactly
        // when the open succeeded.
        if (opens)
            ::close(fd);
    }
    Command2->setEnabled(opens);
}

void Form6::Command3_Click()
{
    // Only forward turns count as viewed pages.
    bump(G().BetrachteteSeiten);
    step(+1);
}

void Form6::Command1_Click() { step(-1); }

void Form6::step(int d)
{
    // The recorder is stopped and closed before the turn, so a take or playback of the old page
    // ends here.
    m_mci->stop();
    letEventsRun();
    m_mci->close();
    // Zentrieren shows the picture itself.
    voice::turnPage({Image1, Forms::get<Form3>().Picture1, Command1, Command3, Command2, [this] { Zentrieren(); }}, d);
}

void Form6::Command5_Click() { Forms::get<frmVolume>().ShowModal(); }

void Form6::Command6_Click()
{
    // Leaving stops sound, closes the recorder and saves the memo; Timer1 stops through hiddenNow.
    stopSound();
    Command1->hide();
    Command3->show();
    m_mci->close();
    Forms::get<Form2>().Memosichern();
    Hide();
}

void Form6::Kaefer_Click()
{
    setTwLeft(Kaefer, RandomInt(int(twWidth(Image1) - twWidth(Kaefer))) + twLeft(Image1));
    keepOffButtons(Kaefer, Image1);
    playSound(joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("K1.mp3")));
}

void Form6::Form_Activate()
{
    // The playback button is right at once, then kept right while shown.
    Timer1_Timer();
    Timer1->start();
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    const double row = H - H / 10;
    setTwLeft(Command1, W / 10 - twWidth(Command1) / 2);
    setTwTop(Command1, row - twHeight(Command1) / 2);
    setTwLeft(Command3, (W - W / 10) - twWidth(Command3) / 2);
    setTwTop(Command3, row - twHeight(Command3) / 2);
    // Command4's right edge lands on the centre, and volume and play sit 1.5 button widths to
    // either side: W 12000 and width 975 give 5025, 3562.5 and 6487.5.
    const double recLeft = W / 2 - twWidth(Command4);
    const double recTop = row - twHeight(Command4) / 2;
    setTwLeft(Command4, recLeft);
    setTwTop(Command4, recTop);
    setTwLeft(Command5, recLeft - 1.5 * twWidth(Command4));
    setTwTop(Command5, recTop);
    setTwLeft(Command2, recLeft + 1.5 * twWidth(Command4));
    setTwTop(Command2, recTop);
    setTwLeft(Command6, 200);
    setTwTop(Command6, 200);
    Image3->setGeometry(0, 0, width(), height());
    Image3->lower();
    Zentrieren();
    if (!Command3->isHidden())
        Image1->prefetchPages(voice::storyPicture, G().Bildnummer, +1);
}

void Form6::Zentrieren()
{
    Kaefer->hide();
    Image1->hide();
    const QSize natural = Image1->naturalSize();
    // The box is computed from the picture's natural size, the window and two edges: the play
    // button's top and the back button's right edge.
    const voice::Box b = voice::recordingPicture(toTwips(natural.width()), toTwips(natural.height()), ScaleWidth(),
                                                 ScaleHeight(), twTop(Command2), twLeft(Command6) + twWidth(Command6));
    // Unlike Form13 and Form14, which follow b.stretched, this window always stretches the picture
    // into its box.
    Image1->setStretch(true);
    setTwGeometry(Image1, b.left, b.top, b.width, b.height);
    Image1->show();
    setTwTop(Kaefer, b.top - twHeight(Kaefer));
    setTwLeft(Kaefer, RandomInt(int(b.width - twWidth(Kaefer))) + b.left);
    keepOffButtons(Kaefer, Image1);
    Kaefer->show();
    Kaefer->raise();
}

} // namespace zpb
