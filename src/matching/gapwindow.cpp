/*
 * Runs both gap exercises in one window that branches on answers(). Textanzeige walks the list to
 * Bildnummer and Aufgabenversatz, stores the task in the program state and hands on to
 * Reimwortbelegen, which deals the words and picks the navigation buttons. Zentrieren then
 * measures the widgets in twips and applies answerLayout or rhymeLayout. Clicks and sounds read
 * Abschnittsanfang, Aufgabennummer and RichtigeStelle from that shared state, so a walk must come
 * before them. A walk that finds no complete task ends in leaveBroken, and leave zeroes the
 * offsets, grades when asked and hides the window.
 */
#include "matching/gapwindow.h"

#include "matching/form12.h"
#include "matching/layout.h"
#include "reading/buttonrow.h"
#include "reading/form3.h"
#include "shared/platform/beep.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"
#include "shared/platform/beetle.h"

namespace zpb {

using namespace matching;

namespace {
// The indent the dealing gives the whole task text, in twips.
constexpr int kTextIndent = 100;
} // namespace

GapWindow::GapWindow(gap::Exercise exercise) : m_exercise(exercise)
{
    Image3 = makeExerciseScreen(this);
    setStyleSheet(QStringLiteral("GapWindow { background: white; }"));

    Image1 = makePicture(this, QStringLiteral("Image1"), QStringLiteral("Bild der Seite"), QString(), 4000, 3000);

    RichTextBox1 = new RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setReadOnly(true);
    RichTextBox1->setFont(childFont(18));
    RichTextBox1->setFocusPolicy(Qt::NoFocus);
    // The text box is 1100 twips tall for answers and 1600 for rhymes, the same heights
    // answerLayout and rhymeLayout give it.
    setTwGeometry(RichTextBox1, 0, 0, 8000, answers() ? 1100 : 1600);

    const double icon = answers() ? 615 : 675;
    const double iconH = answers() ? 555 : 675;
    for (int i = 0; i < 3; ++i) {
        auto* l = new AnswerLabel(this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[size_t(i)] = l;
        // Each label and speaker icon captures its index, so one handler serves all three.
        connect(l, &AnswerLabel::clicked, this, [this, i] { Label1_Click(i); });
        PictureBox* s = makePicture(this, QStringLiteral("ImgSnd_%1").arg(i), QStringLiteral("Wort anhören"),
                                    QStringLiteral("lautsprecher"), icon, iconH);
        ImgSnd[size_t(i)] = s;
        connect(s, &PictureBox::clicked, this, [this, i] { ImgSnd_Click(i); });
    }

    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("voriges Bild"), QStringLiteral("pfeil_links"),
                          kArrow, kArrow);
    // Command1 and Command4 start hidden; turnPicture and Reimwortbelegen show them once a
    // previous picture or a next task exists.
    Command1->hide();
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Aufgabe anhören"), QStringLiteral("hoeren"),
                          kArrow, kArrow);
    Command3 = makeButton(this, QStringLiteral("Command3"), QString::fromUtf8("nächstes Bild"),
                          QStringLiteral("pfeil_rechts"), kArrow, kArrow);
    // The answer window's next-task button has a face of its own; the rhyme
    // window's gets the story viewer's arrow from the selection window.
    const double next = answers() ? 855 : kArrow;
    Command4 = makeButton(this, QStringLiteral("Command4"), QString::fromUtf8("nächste Aufgabe"),
                          answers() ? QStringLiteral("naechste_aufgabe") : QStringLiteral("pfeil_rechts"), next, next);
    Command4->hide();
    Command6 = makeBack(this);
    Kaefer = makePicture(this, QString::fromUtf8("Käfer"), QStringLiteral("Hilfe anhören"), QStringLiteral("kaefer"),
                         kBeetleW, kBeetleH);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
}

QString GapWindow::listFile() const
{
    // Streich counts from 0: Streich 0 in the answer window gives Listen/streich 1 FrAn.txt under
    // the program folder.
    return joinPath(G().Programmordner, QStringLiteral("Listen"),
                    QStringLiteral("streich %1%2").arg(G().Streich + 1).arg(answers() ? " FrAn.txt" : " OReim.txt"));
}

void GapWindow::Form_Load()
{
    Randomize();
    // The answer words show the sentence boxes' pointer.
    const QCursor pointer = Forms::get<Form12>().RichTextBox1[0]->MouseIcon();
    for (AnswerLabel* l : Label1)
        l->setCursor(pointer);
    // The answer window hides its controls here; Form_Activate shows them again after placing
    // them.
    if (answers()) {
        for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2),
                           static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command6),
                           static_cast<QWidget*>(Image1), static_cast<QWidget*>(RichTextBox1)})
            w->hide();
        for (int i = 0; i < 3; ++i) {
            Label1[size_t(i)]->hide();
            ImgSnd[size_t(i)]->hide();
        }
    }
}

bool GapWindow::walkToTask()
{
    ProgramState& g = G();
    const gap::Task t = gap::walk(lines(), g.Bildnummer, g.Aufgabenversatz,
                                  answers() ? gap::Join::LineBreak : gap::Join::EmptyLine);
    // A list that has no readable task here changes nothing that is shown.
    if (!t.found || !t.complete)
        return false;
    g.Anzeigetext = t.text;
    for (int j = 1; j <= 6; ++j)
        g.Antworten[size_t(j)] = t.answers[size_t(j)];
    // Both values are narrowed to int16_t; the line tests, the sound paths and Command4_Click read
    // them later.
    g.Abschnittsanfang = int16_t(t.sectionStart);
    g.Aufgabennummer = int16_t(t.number);
    return true;
}

void GapWindow::Textanzeige()
{
    // Both branches hide the text box; the answer window also hides picture, beetle and labels
    // before the walk, and Zentrieren shows them again.
    if (answers()) {
        RichTextBox1->hide();
        Kaefer->hide();
        for (AnswerLabel* l : Label1)
            l->hide();
        Image1->hide();
        m_taskReady = walkToTask();
    } else {
        m_taskReady = walkToTask();
        RichTextBox1->hide();
    }
    // Returning before setText keeps a broken task off the screen; Form_Activate, Command4_Click
    // and turnPicture check m_taskReady afterwards.
    if (!m_taskReady)
        return;
    RichTextBox1->setText(G().Anzeigetext);
    if (!answers()) {
        for (int i = 0; i < 3; ++i) {
            Label1[size_t(i)]->hide();
            ImgSnd[size_t(i)]->hide();
        }
        Command4->hide();
    }
    Reimwortbelegen();
}

void GapWindow::Reimwortbelegen()
{
    ProgramState& g = G();
    // Example: right = 2 and answer = {3, 5, 1} show Antworten[3], [5] and [1], tag the icons A3,
    // A5 and A1, and store RichtigeStelle 2 for Label1_Click.
    const gap::Deal d = gap::deal(draw::programRnd());
    for (AnswerLabel* l : Label1) {
        l->setCaption(QString());
        if (answers())
            l->hide();
    }
    g.RichtigeStelle = int16_t(d.right);
    for (int p = 0; p < 3; ++p) {
        const int r = d.answer[size_t(p)];
        Label1[size_t(p)]->setCaption(gap::answerCaption(g.Antworten[size_t(r)]));
        ImgSndTag[size_t(p)] = gap::answerTag(r);
    }

    const gap::ListLines l = lines();
    const int s = g.Abschnittsanfang, k = g.Aufgabenversatz;
    // A following task shows Command4 in place of Command3; the answer window also disables
    // Command3 then.
    if (gap::taskFollows(l, s, k)) {
        if (answers())
            Command3->setEnabled(false);
        Command3->hide();
        Command4->show();
    } else {
        Command4->hide();
        Command3->setEnabled(true);
        Command3->show();
    }
    if (gap::listEnds(l, s, k))
        Command3->hide();
    if (gap::firstSection(s))
        Command1->hide();
    formatTaskText(RichTextBox1, kTextIndent);
}

void GapWindow::Zentrieren()
{
    Image1->hide();
    if (!answers())
        RichTextBox1->hide();
    // Stretch is reset before measuring; the layout turns it back on only when the picture is
    // taller than its space.
    Image1->setStretch(false);

    GapInput in;
    in.W = ScaleWidth();
    in.H = ScaleHeight();
    const QSize nat = Image1->naturalSize();
    in.natW = toTwips(nat.width());
    in.natH = toTwips(nat.height());
    for (int i = 0; i < 3; ++i) {
        in.labelW[size_t(i)] = twWidth(Label1[size_t(i)]);
        in.labelH[size_t(i)] = twHeight(Label1[size_t(i)]);
    }
    in.iconW = twWidth(ImgSnd[0]);
    in.iconH = twHeight(ImgSnd[0]);
    in.command1 = {twLeft(Command1), twTop(Command1), twWidth(Command1), twHeight(Command1)};
    in.command2 = {twLeft(Command2), twTop(Command2), twWidth(Command2), twHeight(Command2)};
    in.command4W = twWidth(Command4);
    in.command6Left = twLeft(Command6);
    in.command6W = twWidth(Command6);
    in.beetleW = twWidth(Kaefer);
    in.beetleH = twHeight(Kaefer);
    // The random value goes to beetleOn, which spreads the beetle along its reference's top edge.
    in.r = Rnd();
    const GapLayout l = answers() ? answerLayout(in) : rhymeLayout(in);

    if (l.stretch)
        Image1->setStretch(true);
    setTwGeometry(Image1, l.image.left, l.image.top, l.image.width, l.image.height);
    setTwGeometry(RichTextBox1, l.text.left, l.text.top, l.text.width, l.text.height);
    for (int i = 0; i < 3; ++i) {
        setTwLeft(Label1[size_t(i)], l.labels[size_t(i)].left);
        setTwTop(Label1[size_t(i)], l.labels[size_t(i)].top);
        setTwLeft(ImgSnd[size_t(i)], l.icons[size_t(i)].left);
        setTwTop(ImgSnd[size_t(i)], l.icons[size_t(i)].top);
        // Labels and icons are raised over the picture, and Image3 is lowered last so the
        // background stays behind everything.
        Label1[size_t(i)]->show();
        ImgSnd[size_t(i)]->show();
        Label1[size_t(i)]->raise();
        ImgSnd[size_t(i)]->raise();
    }
    setTwLeft(Command4, l.command4.left);
    setTwTop(Command4, l.command4.top);
    setTwLeft(Command2, l.command2Left);
    if (answers()) {
        Command2->show();
        Command6->show();
    }
    setTwLeft(Kaefer, l.beetle.left);
    setTwTop(Kaefer, l.beetle.top);
    // The beetle sits on the picture in the answer window and on the text box in the rhyme window,
    // the same references the two layouts use.
    keepOffButtons(Kaefer, answers() ? static_cast<QWidget*>(Image1) : RichTextBox1);
    RichTextBox1->show();
    Kaefer->show();
    Kaefer->raise();
    Image1->show();
    Image3->lower();
}

void GapWindow::Form_Activate()
{
    // A list without a readable first task: the teacher learns which file,
    // and the child returns to the selection window.
    if (!m_taskReady && !m_leaving) {
        // m_taskReady holds the result of the last Textanzeige, and no exit starts while leave is
        // already running.
        leaveBroken();
        return;
    }
    if (answers()) {
        for (QWidget* w : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Command1),
                           static_cast<QWidget*>(Command2), static_cast<QWidget*>(Command3),
                           static_cast<QWidget*>(Command6)})
            w->hide();
    }
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    // The bottom row is placed before Zentrieren because the layout reads the positions of
    // Command1, Command2 and Command6.
    reading::placeBottomRow(W, H, Command1, Command2, Command3, Command6);
    Zentrieren();
    if (answers()) {
        Image1->show();
        Command2->show();
        Command3->show();
        Command6->show();
    }
    prefetchAhead(+1);
}

// The lambda maps a page number to the current Streich's picture; d gives the direction from
// Bildnummer.
void GapWindow::prefetchAhead(int d)
{
    // Decoded off this thread meanwhile: the next pictures are ready when
    // the child turns to them instead of being decoded by the paint.
    Image1->prefetchPages([](int n) { return episodePicture(G().Streich, n); }, G().Bildnummer, d);
}

void GapWindow::Label1_Click(int index)
{
    ProgramState& g = G();
    // A wrong word only counts and beeps; the task, the labels and the state stay as they are.
    if (index != g.RichtigeStelle) {
        countUp(g.Fehlversuche);
        Beep();
        return;
    }
    // The rhyme window walks again so Aufgabennummer is current for the verse sound below.
    if (answers())
        Command2->hide();
    else
        walkToTask();
    countUp(g.RichtigeLoesungen);
    RichTextBox1->setText(gap::fillGap(RichTextBox1->Text(), Label1[size_t(index)]->Caption()));
    // Hiding every label and icon keeps the solved task from being counted a second time.
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)]->hide();
        ImgSnd[size_t(i)]->hide();
    }
    if (!answers())
        playSound(gap::verseSound(g.Programmordner, g.Tonordner, g.Aufgabennummer));
}

void GapWindow::Command2_Click()
{
    // The rhyme window walks before each sound; the answer window relies on the last Textanzeige.
    if (!answers())
        walkToTask();
    playSound(gap::taskSound(G().Programmordner, G().Tonordner, m_exercise, G().Aufgabennummer));
}

void GapWindow::ImgSnd_Click(int index)
{
    if (!answers())
        walkToTask();
    // The tag comes from the latest deal, so the icon speaks the word shown on its own label.
    playSound(gap::answerSound(G().Programmordner, G().Tonordner, m_exercise, G().Aufgabennummer,
                               ImgSndTag[size_t(index)]));
}

void GapWindow::Kaefer_Click()
{
    const reading::Box image{twLeft(Image1), twTop(Image1), twWidth(Image1), twHeight(Image1)};
    // Only the left edge changes: the beetle jumps to a random spot along the picture's top, then
    // keeps off the buttons.
    setTwLeft(Kaefer, beetleOn(image, twWidth(Kaefer), twHeight(Kaefer), Rnd()).left);
    keepOffButtons(Kaefer, Image1);
    playSound(hintSound(answers() ? QStringLiteral("K3") : QStringLiteral("K2")));
}

void GapWindow::Command4_Click()
{
    ProgramState& g = G();
    countUp(g.BetrachteteSeiten);
    // The offset moves on by one task of nine lines only if the current task has its first text
    // line.
    if (gap::hasFirstTextLine(lines(), g.Abschnittsanfang, g.Aufgabenversatz))
        g.Aufgabenversatz = int16_t(g.Aufgabenversatz + 9);
    Textanzeige();
    if (!m_taskReady) {
        leaveBroken();
        return;
    }
    Zentrieren();
}

void GapWindow::Command3_Click()
{
    // Of the two picture arrows, only the forward one counts a viewed page.
    countUp(G().BetrachteteSeiten);
    turnPicture(+1);
}

void GapWindow::Command1_Click() { turnPicture(-1); }

void GapWindow::turnPicture(int d)
{
    ProgramState& g = G();
    const int16_t from = g.Bildnummer;
    // A new picture always starts at its first task, and a sound still playing is stopped.
    g.Aufgabenversatz = 0;
    stopSound();
    g.Bildnummer = int16_t(from + d);
    Image1->hide();

    // The new picture and its first task; then the probe for the picture
    // beyond, which tells whether this arrow has anywhere further to go.
    bool ok = Image1->LoadPicture(episodePicture(g.Streich, g.Bildnummer));
    int16_t back = from; // where the recovery returns to
    if (ok) {
        Textanzeige();
        ok = m_taskReady;
    }
    if (ok) {
        Zentrieren();
        Image1->show();
        if (d > 0)
            Command1->show();
        back = g.Bildnummer;
        // The probe loads the picture beyond into Form3's Picture1. If it fails, the recovery
        // returns to this new picture, not the old one, so only the arrow gets hidden.
        ok = Forms::get<Form3>().Picture1->LoadPicture(episodePicture(g.Streich, g.Bildnummer + d));
    }
    if (ok) {
        prefetchAhead(d);
        return;
    }

    // No picture (or no task) that way: the last good picture, its first task dealt anew.
    g.Bildnummer = back;
    g.Aufgabenversatz = 0;
    Image1->hide();
    Image1->LoadPicture(episodePicture(g.Streich, g.Bildnummer));
    Textanzeige();
    if (!m_taskReady) {
        leaveBroken();
        return;
    }
    Zentrieren();
    Image1->show();
    (d > 0 ? Command3 : Command1)->hide();
}

void GapWindow::Command6_Click() { leave(true); }

void GapWindow::leave(bool graded)
{
    // m_leaving blocks a second leave while one runs, and Form_Activate checks it as well.
    if (m_leaving)
        return;
    m_leaving = true;
    ProgramState& g = G();
    // The buttons are reset for the next visit, and section start and offset go to zero so a later
    // walk starts at the first task of its section.
    Command1->hide();
    Command3->show();
    g.Abschnittsanfang = 0;
    g.Aufgabenversatz = 0;
    if (graded)
        grade();
    stopSound();
    Hide();
    m_leaving = false;
}

void GapWindow::leaveBroken()
{
    // The message names the list file; the helper gets leave as a callback and decides whether to
    // grade.
    matching::leaveBroken(QString::fromUtf8("Die Aufgabenliste dieser Übung ist unvollständig oder beschädigt:\r\n")
                              + listFile(),
                          [this](bool graded) { leave(graded); });
}

} // namespace zpb
