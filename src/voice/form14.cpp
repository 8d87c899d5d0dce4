/*
 * Lets the child hear classmates' narrations of the current episode. Aufnahmeprüfung fills List2
 * from the given names or the login window's names, leaving out the child and anyone with too few
 * recordings. A click in the list stores AndererName and turns to a page; Command2_Click then
 * swaps the list for the picture and the page buttons, plays the page and starts Timer1. Each
 * tick, once no sound is running, steps forward and plays again. The chain runs until Ende is set
 * by a failed forward turn, the stop button or the back button.
 */
#include "voice/form14.h"

#include "reading/form3.h"
#include "selection/form2.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "voice/layout.h"
#include "voice/parts.h"
#include "voice/recordings.h"
#include "shared/platform/beetle.h"

#include <algorithm>

namespace zpb {

Form14::Form14()
{
    Image3 = makeExerciseScreen(this);
    setStyleSheet(QStringLiteral("Form14 { background: white; }"));
    using namespace voice;

    Label1 = new QLabel(QString::fromUtf8("Wen willst du hören?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(childFont(18));
    // Its own box, the question wrapped inside: sized to the text it would move.
    setTwGeometry(Label1, 0, 0, 1935, 975);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    List2 = new ListBox(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setFont(childFont(18));
    setTwGeometry(List2, 0, 0, 3135, 4020);
    // A long name wraps within the list's width and shows whole.
    List2->wrapLongEntries();
    Command6 = backButton(this);
    Kaefer = beetle(this);
    Image1 = pictureBox(this, "Image1", QStringLiteral("Bild der Seite"), false);
    Image1->hide();
    Command2 = pictureButton(this, "Command2", QStringLiteral("Seite anhören"), 975, 975, "abspielen");
    Command2->hide();
    Command4 = pictureButton(this, "Command4", QStringLiteral("aufhören und zur Liste"), 975, 975, "stopp");
    Command4->hide();
    Command1 = pictureButton(this, "Command1", QStringLiteral("vorige Seite"), 975, 975, "pfeil_links");
    Command1->hide();
    Command3 = pictureButton(this, "Command3", QString::fromUtf8("nächste Seite"), 975, 975, "pfeil_rechts");
    Command3->hide();
    for (QPushButton* b : {Command2, Command4, Command1, Command3, Command6})
        b->setStyleSheet(QStringLiteral("background: white;"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(List2, &ListBox::Click, this, [this] { List2_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
    connect(Timer1, &QTimer::timeout, this, &Form14::Timer1_Timer);
    // The chain plays from the data folder: never while the window is away.
    connect(this, &Form::hiddenNow, Timer1, &QTimer::stop);
}

void Form14::Aufnahmeprüfung(const ListBox* classmates)
{
    ProgramState& g = G();
    RecordingPass pass; // one listing of the episode folder for the whole list
    List2->Clear();
    const ListBox* names = classmates ? classmates : Forms::get<Form1>().List2;
    const int pages = g.SeitenProStreich[g.Streich];
    for (int i = 0; i < names->ListCount(); ++i) {
        const QString name = names->List(i);
        // The child never appears in its own list.
        if (name == g.Spielername)
            continue;
        // Each name is counted separately under the same Speicherpfad, Tonordner and Klasse, with
        // the episode's page count as the bar.
        if (enoughRecordings(countRecordings(g.Speicherpfad, g.Tonordner, g.Klasse, name, pages), pages))
            List2->AddItem(name);
    }
}

void Form14::Form_Activate()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    // The page buttons' row runs at nine tenths of the height: H 9000 gives row 8100, and each
    // button is centred vertically on it.
    const double row = H - H / 10;
    setTwLeft(Command1, W / 10 - twWidth(Command1) / 2);
    setTwTop(Command1, row - twHeight(Command1) / 2);
    // Play and stop sit on either side of the centre, 100 twips off it each, so 200 twips apart.
    setTwLeft(Command2, W / 2 + 100);
    setTwTop(Command2, row - twHeight(Command2) / 2);
    setTwLeft(Command4, W / 2 - 100 - twWidth(Command4));
    setTwTop(Command4, twTop(Command2));
    setTwLeft(Command3, (W - W / 10) - twWidth(Command3) / 2);
    setTwTop(Command3, row - twHeight(Command3) / 2);
    setTwLeft(Command6, 200);
    setTwTop(Command6, 200);
    setTwTop(List2, H / 2 - twHeight(List2) / 2);
    // The list is centred vertically and placed 400 twips in from the right edge.
    setTwLeft(List2, W - twWidth(List2) - 400);
    // Label1 shares the list's left edge; with a 600-twip beetle the label's bottom sits 600 above
    // the list, and a smaller beetle still leaves 200.
    setTwLeft(Label1, twLeft(List2));
    // Above the beetle that walks the list's top edge, so it covers no word.
    setTwTop(Label1, twTop(List2) - twHeight(Label1) - std::max(200.0, twHeight(Kaefer)));
    Image3->setGeometry(0, 0, width(), height());
    Image3->lower();
    Zentrieren();
    if (!MeldungGezeigt && List2->ListCount() == 0) {
        // The closing message activates this window again before the message
        // returns: the flag, set first, keeps it to once.
        MeldungGezeigt = true;
        showMessage(QString::fromUtf8("Leider hat noch kein anderes Kind diesen Streich selbst erzählt und aufgezeichnet.\r\n\r\n"
                                      "Deswegen kannst du hier noch keine Geschichte hören."),
                    100, 100);
    }
}

void Form14::Zentrieren()
{
    const QSize natural = Image1->naturalSize();
    const voice::Box b = voice::keepOnScreen(
        voice::classmatesPicture(toTwips(natural.width()), toTwips(natural.height()), ScaleWidth(), ScaleHeight()),
        ScaleWidth(), ScaleHeight());
    Image1->setStretch(b.stretched);
    setTwGeometry(Image1, b.left, b.top, b.width, b.height);
    // The beetle walks the list's top edge, not the picture's, at a random x across the list's
    // width.
    setTwTop(Kaefer, twTop(List2) - twHeight(Kaefer));
    setTwLeft(Kaefer, RandomInt(int(twWidth(List2) - twWidth(Kaefer))) + twLeft(List2));
    keepOffButtons(Kaefer, List2);
    Kaefer->raise();
}

void Form14::List2_Click()
{
    ProgramState& g = G();
    // With no entry selected, nothing happens.
    if (List2->ListIndex() < 0)
        return;
    // The title joins the selection window's title, the episode title, the child's name and the
    // chosen classmate's name.
    setWindowTitle(Forms::get<Form2>().windowTitle() + QStringLiteral("  - ") + g.Streichtitel + QStringLiteral(" - ")
                   + g.Spielername + QString::fromUtf8(" hört ") + List2->Text() + QStringLiteral(" zu"));
    AndererName = List2->Text();
    Command2->show();
    Ende = false;
    // The backward step runs from page 1; step ignores a failed backward turn, so Ende stays false
    // and the chain can start.
    g.Bildnummer = 1;
    Command1_Click();
}

void Form14::Command2_Click()
{
    ProgramState& g = G();
    Kaefer->hide();
    // Capped at 32767, the largest 16-bit count.
    if (g.BetrachteteSeiten < 32767)
        ++g.BetrachteteSeiten;
    List2->hide();
    Command6->hide();
    Label1->hide();
    if (List2->isHidden())
        Image1->show();
    Command4->show();
    Command1->show();
    Command3->show();
    // A page without a recording plays nothing: the chain goes on at the next tick.
    const QString path = voice::pageRecording(AndererName, g.Bildnummer);
    if (path.isEmpty())
        stopSound();
    else
        playSound(path);
    // Starting the timer again restarts its 1000 ms interval; Ende is cleared so the following
    // ticks go on.
    Timer1->start();
    Ende = false;
}

void Form14::Command3_Click() { step(+1); }
void Form14::Command1_Click() { step(-1); }

void Form14::step(int d)
{
    stopSound();
    Timer1->stop();
    const bool turned = voice::turnPage({Image1, Forms::get<Form3>().Picture1, Command1, Command3, Command2,
                                         [this] {
                                             Zentrieren();
                                             if (List2->isHidden())
                                                 Image1->show();
                                         }},
                                        d);
    // Only a refused forward turn marks the end of the chain; a refused backward turn leaves Ende
    // as it is.
    if (!turned && d > 0)
        Ende = true;
}

void Form14::Timer1_Timer()
{
    if (Ende) {
        Timer1->stop();
        return;
    }
    // While a recording still plays (Tonlaeuft), the tick waits for the next one.
    if (G().Tonlaeuft)
        return;
    Command3_Click();
    letEventsRun();
    // Command2_Click clears Ende, so the value left by the step is kept in e and put back: at the
    // last page the step fails, that page plays once more, and the following tick stops the timer.
    const bool e = Ende;
    Command2_Click();
    letEventsRun();
    if (e)
        Ende = true;
}

void Form14::Command4_Click()
{
    Timer1->stop();
    stopSound();
    // Returns to the list view, undoing Command2_Click's layout.
    Command4->hide();
    Command1->hide();
    Command3->hide();
    Command6->show();
    List2->show();
    Label1->show();
    Image1->hide();
    Ende = true;
    keepOffButtons(Kaefer, List2);
    Kaefer->show();
}

void Form14::Command6_Click()
{
    Ende = true;
    Timer1->stop();
    for (QWidget* w : std::initializer_list<QWidget*>{Image1, Command1, Command2, Command3, Command4})
        w->hide();
    Command6->show();
    List2->show();
    Label1->show();
    // Reset so the empty-list message can appear on the next visit; the memo is saved only when
    // the list offered at least one classmate.
    MeldungGezeigt = false;
    // The grading's message stands over this window: the background goes after it.
    if (List2->ListCount() >= 1)
        Forms::get<Form2>().Memosichern();
    Image3->clearPicture();
    stopSound();
    Hide();
}

void Form14::Kaefer_Click()
{
    // Moves the beetle to a new random spot along the list's top edge and plays its hint sound.
    setTwLeft(Kaefer, RandomInt(int(twWidth(List2) - twWidth(Kaefer))) + twLeft(List2));
    keepOffButtons(Kaefer, List2);
    playSound(joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("K5.mp3")));
}

} // namespace zpb
