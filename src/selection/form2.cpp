/*
 * Builds and runs the selection window: an episode list with its mini picture, and four column
 * buttons that each open one frame of slots. Each slot has a label, a hover picture and a coloured
 * dot, and the window also has a start button, "zurück" and the help beetle. Choosing an episode
 * clears the chosen exercise (Uebung = -1) and repaints the dots from Spielstand, and clicking a
 * label sets Uebung and moves Command1 beside it. Memosichern grades a finished exercise against
 * its profile, stores an earned dot and shows praise or reproach, then flags the next
 * Form_Activate to skip Form17's Logik once. "zurück" saves, retrying on request, before logging
 * the child out to Form1.
 */
#include "shared/platform/controls.h"
#include "selection/form2.h"

#include "admin/form17.h"
#include "selection/grading.h"
#include "selection/launcher.h"
#include "selection/layout.h"
#include "selection/progress.h"
#include "shared/lock/filelock.h"
#include "shared/platform/filejob.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "shared/platform/beetle.h"

#include <QEvent>
#include <utility>
#include <QFrame>
#include <QMouseEvent>
#include <limits>

namespace zpb {

namespace {
// Label highlight colour. labelHighlighted compares against it, so the label's palette is also the
// record of which label is chosen.
const QColor kHighlight(49, 106, 197);

// Slots 0-4, 5-9 and 10-14 fill the first three columns with row = slot mod 5. Slots from 15 on
// are in the fourth column with row = slot - 15, so slot 17 lands in column 3, row 2.
int columnOf(int slot) { return slot < 5 ? 0 : slot < 10 ? 1 : slot < 15 ? 2 : 3; }
int rowOf(int slot) { return slot < 15 ? slot % 5 : slot - 15; }

// Column buttons are 1500 twips high with a white background. firstLayout places them later; only
// their width is set here.
Button* columnButton(QWidget* parent, const char* name, const QString& caption, const QString& picture, double w)
{
    auto* b = new Button(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(childFont(18));
    setTwGeometry(b, 0, 0, w, 1500);
    b->setPicture(resourcePicture(picture));
    b->setStyleSheet(QStringLiteral("background-color: white;"));
    return b;
}
} // namespace

Form2::Form2()
{
    setWindowTitle(QStringLiteral("Zappelbuben und Kribbel"));
    setMouseTracking(true);

    Image3 = new PictureBox(this, QStringLiteral("Hintergrund"));
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPicture(resourcePicture(QStringLiteral("auswahl_hintergrund")));
    putBackgroundLadybugs(Image3);
    connect(Image3, &PictureBox::clicked, this, &Form2::Image3_Click);

    Label1 = new QLabel(QStringLiteral(" Zappelbuben  -  Lausbubenstreiche "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(childFont(24));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); background-color: white;"));
    setTwGeometry(Label1, 0, 0, 4515, 1350);

    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(childFont(18));
    for (int e = 0; e < kEpisodes; ++e)
        List1->AddItem(episodeTitle(e));
    setTwGeometry(List1, 0, 0, 3255, 3525);
    connect(List1, &ListBox::Click, this, &Form2::List1_Click);

    Image2 = new PictureBox(this, QStringLiteral("Bild des Streichs"));
    Image2->setObjectName(QStringLiteral("Image2"));
    setTwGeometry(Image2, 0, 0, 3255, 0);

    Command2 = columnButton(this, "Command2", QStringLiteral("schnuppern"), QStringLiteral("spalte_schnuppern"), 2175);
    Command3 = columnButton(this, "Command3", QString::fromUtf8("üben"), QStringLiteral("spalte_ueben"), 1815);
    Command4 = columnButton(this, "Command4", QString::fromUtf8("können"), QStringLiteral("spalte_koennen"), 1815);
    Command5 = columnButton(this, "Command5", QStringLiteral("Extras"), QStringLiteral("spalte_extras"), 3255);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form2::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form2::Command5_Click);

    const char* frameNames[] = {"Frame1", "Frame2", "Frame3", "Frame4"};
    const char* frameCaptions[] = {"schnuppern", "üben", "können", "Extras"};
    // The two middle frames are 600 twips shorter than the outer ones.
    const double frameHeights[] = {5295, 4695, 4695, 5295};
    std::array<QGroupBox*, 4> frames{};
    for (int c = 0; c < 4; ++c) {
        auto* f = new QGroupBox(QString::fromUtf8(frameCaptions[c]), this);
        f->setObjectName(QLatin1String(frameNames[c]));
        f->setFont(childFont(18));
        f->setStyleSheet(QStringLiteral("QGroupBox { background-color: white; }"));
        f->setMouseTracking(true);
        setTwGeometry(f, 0, 0, 6255, frameHeights[c]);
        f->hide();
        frames[c] = f;
    }
    Frame1 = frames[0];
    Frame2 = frames[1];
    Frame3 = frames[2];
    Frame4 = frames[3];
    // Only the first three frames are filtered; a move over their bare surface hides the hover
    // pictures. The Extras frame has no such handling.
    Frame1->installEventFilter(this);
    Frame2->installEventFilter(this);
    Frame3->installEventFilter(this);

    const QString groupPictures[] = {QStringLiteral("uebung_schnuppern"), QStringLiteral("uebung_ueben"), QStringLiteral("uebung_koennen")};
    const QString extraPictures[] = {QStringLiteral("extra_lebenslauf"), QStringLiteral("extra_flimmerfloh"), QStringLiteral("extra_ausmalbilder"),
                                     QStringLiteral("extra_quartett"), QStringLiteral("extra_poster"), QStringLiteral("extra_praesentation")};
    for (int i = 0; i < kSlots; ++i) {
        QGroupBox* f = frames[columnOf(i)];
        // Rows lie 720 twips apart, starting at 720. Each picture sits 120 twips above and left of
        // its label, and slot 17's picture is 600 twips high instead of 720.
        const double top = 720 + rowOf(i) * 720;
        Image1[i] = new PictureBox(f, QString::fromUtf8(slotTable()[i].label));
        Image1[i]->setObjectName(QStringLiteral("Image1_%1").arg(i));
        Image1[i]->setPicture(resourcePicture(i < 15 ? groupPictures[columnOf(i)] : extraPictures[i - 15]));
        setTwGeometry(Image1[i], 120, top - 120, 720, i == 17 ? 600 : 720);
        Image1[i]->hide();
        // Mouse events on a slot picture do not propagate to the frame behind it.
        Image1[i]->setAttribute(Qt::WA_NoMousePropagation, true);
        Label2[i] = new WrapAnywhereLabel(QString::fromUtf8(slotTable()[i].label), f);
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        Label2[i]->setFont(childFont(18));
        Label2[i]->setAutoFillBackground(true);
        Label2[i]->setMouseTracking(true);
        // The window's eventFilter routes this label's moves and presses to Label2_MouseMove and
        // Label2_Click.
        Label2[i]->installEventFilter(this);
        setTwGeometry(Label2[i], 840, top, 4455, 495);
        // Every label starts white with black text.
        setLabelHighlight(i, false);
        Shape1[i] = new Shape(Shape::Circle, f);
        Shape1[i]->setObjectName(QStringLiteral("Shape1_%1").arg(i));
        Shape1[i]->setFillColor(kRot);
        setTwGeometry(Shape1[i], 5520, top, 495, 495);
        Shape1[i]->hide();
        // A separator line stands above each row but the first of its column.
        if (rowOf(i) > 0) {
            auto* line = new QFrame(f);
            line->setFrameShape(QFrame::HLine);
            line->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            setTwGeometry(line, 120, top - 120 - 30, 5900, 30);
        }
    }

    Command1 = new Button(QString(), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QStringLiteral("Start"));
    setTwGeometry(Command1, 0, 0, 1455, 1335);
    Command1->setPicture(resourcePicture(QStringLiteral("start")));
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    // Entering or pressing the start button prefetches the chosen exercise (handled in
    // eventFilter).
    Command1->installEventFilter(this);

    Command6 = new Button(QString::fromUtf8("zurück"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setFont(childFont(18));
    setTwGeometry(Command6, 0, 0, 1575, 1095);
    Command6->setPicture(resourcePicture(QStringLiteral("zurueck")));
    connect(Command6, &QPushButton::clicked, this, &Form2::Command6_Click);

    Kaefer = new PictureBox(this, QStringLiteral("Hilfe"));
    Kaefer->setObjectName(QString::fromUtf8("Käfer"));
    Kaefer->setPicture(resourcePicture(QStringLiteral("kaefer")));
    setTwGeometry(Kaefer, 0, 0, 930, 465);
    connect(Kaefer, &PictureBox::clicked, this, &Form2::Kaefer_Click);

    // Lowering the background keeps it behind every control made after it.
    Image3->lower();
    makeFullScreen();
}

// Same column split as columnOf; any slot from 15 on maps to Frame4.
QGroupBox* Form2::frameOf(int slot) const
{
    switch (columnOf(slot)) {
    case 0: return Frame1;
    case 1: return Frame2;
    case 2: return Frame3;
    default: return Frame4;
    }
}

// ---- colours ----------------------------------------------------------------

void Form2::setLabelHighlight(int index, bool on)
{
    // Window sets the label's background and WindowText its text colour.
    QPalette p = Label2[index]->palette();
    p.setColor(QPalette::Window, on ? kHighlight : QColor(Qt::white));
    p.setColor(QPalette::WindowText, on ? QColor(Qt::white) : QColor(Qt::black));
    Label2[index]->setPalette(p);
}

bool Form2::labelHighlighted(int index) const
{
    return Label2[index]->palette().color(QPalette::Window) == kHighlight;
}

// Boldness marks the chosen column button; setButtonChosen always sets bold and background
// together.
bool Form2::buttonChosen(const Button* b) { return b->font().bold(); }

namespace {
void setButtonChosen(Button* b, bool on)
{
    QFont f = b->font();
    f.setBold(on);
    b->setFont(f);
    b->setStyleSheet(on ? QStringLiteral("background-color: rgb(49, 106, 197);") : QStringLiteral("background-color: white;"));
}
} // namespace

// ---- the window's handlers ---------------------------------------------------

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    // Start-button events only trigger a prefetch and then continue to the checks below.
    if (watched == Command1 && (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress))
        prefetchChosen();
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < kSlots; ++i) {
            if (watched != Label2[i])
                continue;
            if (event->type() == QEvent::MouseMove)
                Label2_MouseMove(i);
            else if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                Label2_Click(i);
            // A move or press on a slot label is consumed after its handler runs. A press with
            // another button is consumed without action.
            return true;
        }
        // A move over a bare part of the first three frames hides every hover picture but the
        // chosen one, and the event still goes on.
        if (event->type() == QEvent::MouseMove && (watched == Frame1 || watched == Frame2 || watched == Frame3)) {
            unsichtbar();
            return false;
        }
    }
    return Form::eventFilter(watched, event);
}

void Form2::mouseMoveEvent(QMouseEvent* e)
{
    // Only the window's own surface: moves over a control without a handler of
    // its own (the "Extras" column, pictures, the list) change nothing.
    if (!childAt(e->position().toPoint()))
        unsichtbar();
}

void Form2::List1_Click()
{
    ProgramState& g = G();
    const int e = List1->ListIndex();
    // A negative or too large list index leaves the window unchanged.
    if (e < 0 || e >= kEpisodes)
        return;
    Image2->hide();
    // Mini pictures are numbered from 1: episode e = 0 loads Bilder/Mini/Streich_1.jpg.
    const QString mini = joinPath(g.Programmordner, QStringLiteral("Bilder"), QStringLiteral("Mini"),
                                  QStringLiteral("Streich_") + QString::number(e + 1) + QStringLiteral(".jpg"));
    if (Image2->LoadPicture(mini)) {
        const QSize natural = Image2->naturalSize();
        // A zero natural size would divide by zero below; the picture then stays hidden.
        if (natural.width() > 0 && natural.height() > 0) {
            const double w = twWidth(List1);
            // The mini picture takes the list's width and keeps its proportions. A list 3255 twips
            // wide and a 300 x 200 px picture give a height of 3255 * 200 / 300 = 2170 twips.
            setTwHeight(Image2, w * natural.height() / natural.width());
            setTwWidth(Image2, w);
            Image2->show();
        }
    } else {
        // No mini picture: the place stays empty, the list stays usable.
        Image2->clearPicture();
    }
    for (PictureBox* p : Image1)
        p->hide();
    g.Streich = static_cast<int16_t>(e);
    for (int i = 0; i < kSlots; ++i)
        setLabelHighlight(i, false);
    // -1 matches no slot, so unsichtbar and Label2_MouseMove treat no picture as chosen until a
    // label is clicked.
    g.Uebung = -1;
    Command1->hide();
    for (Shape* s : Shape1)
        s->show();
    // S1 is used as the sound folder when none has been set yet.
    if (g.Tonordner.isEmpty())
        g.Tonordner = QStringLiteral("S1");
    // Punktanzeige runs after Logik and repaints the dots of the new episode from Spielstand.
    Forms::get<Form17>().Logik();
    Punktanzeige();
}

void Form2::chooseColumn(Button* pressed, QGroupBox* frame)
{
    Command1->hide();
    // Exactly one frame is visible afterwards, the pressed column's; only its button is marked
    // chosen.
    for (QGroupBox* f : {Frame1, Frame2, Frame3, Frame4})
        f->setVisible(f == frame);
    for (Button* b : {Command2, Command3, Command4, Command5})
        setButtonChosen(b, b == pressed);
}

void Form2::Command2_Click() { chooseColumn(Command2, Frame1); }
void Form2::Command3_Click() { chooseColumn(Command3, Frame2); }
void Form2::Command4_Click() { chooseColumn(Command4, Frame3); }
void Form2::Command5_Click() { chooseColumn(Command5, Frame4); }

// A background click closes the first three frames and unmarks their buttons. The Extras frame and
// Command5 keep their state.
void Form2::Image3_Click()
{
    Command1->hide();
    Frame1->hide();
    Frame2->hide();
    Frame3->hide();
    for (Button* b : {Command2, Command3, Command4})
        setButtonChosen(b, false);
}

// Puts a caption into slot 14's label, the last row of the third column, and picks the type size
// and height it needs.
void Form2::setListenerCaption(const QString& caption)
{
    WrapAnywhereLabel* label = Label2[14];
    label->setText(caption);
    label->setWordWrap(true);
    // width is the label's text area in pixels, read after word wrap is turned on.
    const int width = label->textRect().width();
    // Two lines at most: more would read as a list of their own. A name
    // wider than the caption breaks where the line ends (as the label draws
    // it), so it takes its second line before it takes smaller type.
    auto heightAt = [&](double points) {
        QFont f = label->font();
        f.setPointSizeF(points);
        const QFontMetrics fm(f);
        const QRect need = fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::TextWordWrap,
                                           breakAnywhereIfLong(caption, fm, width));
        // Measured as the text is: the child's font sets its lines closer than its height.
        const int twoLines = fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft, QStringLiteral("X\nX")).height();
        // A size at which the text is wider than the label or needs more than two lines yields
        // infinity. Otherwise the height is returned in twips.
        if (need.width() > width || need.height() > twoLines)
            return std::numeric_limits<double>::infinity();
        return toTwips(need.height());
    };
    // The last row of its column: room below down to the frame's border.
    const double room = twHeight(frameOf(14)) - twTop(label) - 120;
    // captionType is given the measure, the label's design height 495 twips, the room and the
    // 18-point design size. The size and height it returns are applied.
    const CaptionType type = captionType(heightAt, 495, room, 18);
    QFont f = label->font();
    f.setPointSizeF(type.points);
    label->setFont(f);
    setTwHeight(label, type.height);
}

void Form2::Label2_Click(int index)
{
    if (index < 0 || index >= kSlots)
        return;
    for (int i = 0; i < kSlots; ++i)
        setLabelHighlight(i, false);
    setLabelHighlight(index, true);
    G().Uebung = static_cast<int16_t>(index);
    // Command1 is centred on the label's height, whose top is relative to the frame. All frames
    // share Frame1's top. For example, with frame top 2000, label top 3600 and heights 495 and
    // 1335: 2000 + 3600 + 247.5 - 667.5 = 5180.
    const float top = static_cast<float>(twTop(Frame1) + twTop(Label2[index]) + twHeight(Label2[index]) / 2 - twHeight(Command1) / 2);
    setTwTop(Command1, top);
    Command1->show();
    Command1->raise();
    prefetchChosen();
}

void Form2::Label2_MouseMove(int index)
{
    if (index < 0 || index >= kSlots)
        return;
    // Hides every picture but the chosen exercise's. The hovered one shows only while no label is
    // highlighted, or when it is the chosen one.
    bool anyHighlighted = false;
    for (int j = 0; j < kSlots; ++j) {
        if (j != G().Uebung)
            Image1[j]->hide();
        anyHighlighted = anyHighlighted || labelHighlighted(j);
    }
    if (!anyHighlighted)
        Image1[index]->show();
    if (index == G().Uebung)
        Image1[index]->show();
}

void Form2::unsichtbar()
{
    // Shows only the chosen exercise's picture; with Uebung = -1 all are hidden.
    for (int i = 0; i < kSlots; ++i)
        Image1[i]->setVisible(i == G().Uebung);
}

void Form2::placeBeetle(double r)
{
    const SelectionSizes s = currentSizes();
    // The beetle's walk starts at the left edge of the Extras button.
    const double min = twLeft(Command5);
    setTwLeft(Kaefer, kaeferLeft(r, min, s));
    // Where the walk above the row meets a button ("zurück" on a low screen),
    // the beetle goes beside it.
    const double last = kaeferLeft(0.9999999, min, s);
    // The range from min to last is never reversed, and 60 twips are converted to pixels like the
    // bounds.
    keepOffButtons(Kaefer, toPixels(min), std::max(toPixels(min), toPixels(last)), toPixels(60));
}

void Form2::Kaefer_Click()
{
    placeBeetle(Rnd());
    playSound(joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("F2.mp3")));
}

void Form2::Form_Activate()
{
    // After grading, Memosichern has already run Logik. exchange reads and clears the flag, so
    // only that one activation skips it.
    if (!std::exchange(m_unlockedByGrading, false))
        Forms::get<Form17>().Logik();
    Punktanzeige();
    Command6->setFocus();
    // The layout is computed on the first activation only; LayoutFertig keeps later activations
    // from moving controls again.
    if (!LayoutFertig)
        firstLayout();
}

// Collects the control sizes, in twips, that the layout arithmetic needs.
SelectionSizes Form2::currentSizes() const
{
    SelectionSizes s;
    s.list1W = twWidth(List1);
    s.list1H = twHeight(List1);
    s.command1W = twWidth(Command1);
    s.command2W = twWidth(Command2);
    s.command3W = twWidth(Command3);
    s.command4W = twWidth(Command4);
    s.commandH = twHeight(Command2);
    s.command5W = twWidth(Command5);
    s.command5H = twHeight(Command5);
    s.command6W = twWidth(Command6);
    s.command6H = twHeight(Command6);
    s.kaeferW = twWidth(Kaefer);
    s.kaeferH = twHeight(Kaefer);
    s.label1W = twWidth(Label1);
    s.frameW = twWidth(Frame1);
    s.image2H = twHeight(Image2);
    return s;
}

void Form2::firstLayout()
{
    // Controls are not painted in between.
    setUpdatesEnabled(false);
    const SelectionSizes s = currentSizes();
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    const SelectionLayout l = zpb::firstLayout(W, H, s);

    // Positions only; each control keeps the size it was given in the constructor.
    auto place = [](QWidget* w, const TwPoint& p) {
        setTwLeft(w, p.left);
        setTwTop(w, p.top);
    };
    place(Command6, l.command6);
    // The background is stretched over the whole window.
    setTwGeometry(Image3, 0, 0, W, H);
    place(Command5, l.command5);
    place(Image2, l.image2);
    place(List1, l.list1);
    setTwTop(Kaefer, l.kaeferTop);
    place(Command2, l.command2);
    place(Command3, l.command3);
    place(Command4, l.command4);
    for (QGroupBox* f : {Frame1, Frame2, Frame3, Frame4})
        place(f, l.frame);
    // Only the start button's left is set; Label2_Click sets its top beside the clicked label.
    setTwLeft(Command1, l.command1.left);
    place(Label1, l.label1);
    placeBeetle(Rnd());
    Image3->lower();
    setUpdatesEnabled(true);
    LayoutFertig = True;
}

namespace {
QString saveRetryText(const QString& why)
{
    return QString::fromUtf8("Der Spielstand konnte nicht gespeichert werden.\r\n\r\n") + why
         + QString::fromUtf8("\r\n\r\nDie Punkte bleiben erhalten, solange das Programm läuft.\r\n"
                             "Noch einmal versuchen?\r\n(Nein: angemeldet bleiben)");
}
} // namespace

// Loops until the record is saved, the record is gone, or the user declines a retry. It returns
// false only on decline, and Command6_Click then keeps the child logged in.
bool Form2::saveForLogout()
{
    for (;;) {
        QString why;
        RecordReset damaged;
        // damaged reports a stored record that was reset while saving. The user is told before
        // logout goes on.
        switch (SpielstandSpeichern(&why, {}, &damaged)) {
        case SaveOutcome::Saved:
            if (damaged.reset)
                MsgBox(recordDamagedAtSaveText(damaged), vbExclamation, QStringLiteral("Zappelbuben"));
            return true;
        case SaveOutcome::RecordGone:
            // The child was deleted meanwhile: its record must not come back,
            // and there is nothing to try again.
            showMessage(recordGoneChildText(), 100, 100);
            return true;
        case SaveOutcome::Failed:
            break;
        }
        // Only a yes answer tries again; any other answer gives up.
        if (MsgBox(saveRetryText(why), vbYesNo + vbExclamation, QStringLiteral("Zappelbuben")) != vbYes)
            return false;
    }
}

void Form2::logoutAtEnd()
{
    // A save or logout still being written (the end came from a timer or a
    // signal while it waited) ends first; only then is it known whether a
    // child is still logged in, and this save comes after it.
    waitForFileJobs();
    auto* login = qobject_cast<Form1*>(Forms::find(QStringLiteral("Form1")));
    // Only a logged-in child is saved and deregistered. Failures of either step are only written
    // to the warning log.
    if (login && login->angemeldet()) {
        QString why;
        if (SpielstandSpeichern(&why) != SaveOutcome::Saved)
            qWarning("Spielstand nicht gespeichert: %s", qUtf8Printable(why));
        // Deleted also after a failed save: the dots are lost with the process
        // anyway, and the child should not be locked out.
        if (!login->SpielerAbmeldung(&why))
            qWarning("Spielerkontrolle nicht gelöscht: %s", qUtf8Printable(why));
    }
    // Whatever is still held: a login lock made by a login that the end
    // interrupted, a lock whose release failed, the short lock of a handler
    // below this one that will not come back. Off the GUI thread, which
    // keeps painting while the share is tried again.
    runFileJob([] { releaseAllAtEnd(); });
}

void Form2::Command6_Click()
{
    // Logging out with an unsaved record would throw the session's dots away.
    if (!saveForLogout())
        return;
    // Frames are closed and column buttons unmarked before the window hides.
    for (QGroupBox* f : {Frame1, Frame2, Frame3, Frame4})
        f->hide();
    Command1->hide();
    for (Button* b : {Command2, Command3, Command4, Command5})
        setButtonChosen(b, false);
    Form1& login = Forms::get<Form1>();
    QString why;
    // A failed logout is reported, yet the window still hands over to Form1.
    if (!login.SpielerAbmeldung(&why))
        reportLockNotDeleted(why);
    stopSound();
    Hide();
    login.Show();
}

// ---- dots and grading ---------------------------------------------------------

void Form2::Punktanzeige()
{
    const ProgramState& g = G();
    for (int k = 0; k < kSlots; ++k) {
        // A negative colour value leaves that dot's colour unchanged.
        const int32_t c = dotColourValue(slotDot(g.Spielstand, g.Streich, k));
        if (c >= 0)
            Shape1[k]->setFillColor(c);
    }
}

void Form2::Memosichern()
{
    ProgramState& g = G();
    // Verweilzeit is the seconds elapsed since Startzeit, computed before any check.
    g.Verweilzeit = elapsedSeconds(g.Startzeit.toFloat(), Timer());
    const int s = g.Streich;
    const int k = g.Uebung;
    // Only graded exercises of a real episode have a yellow dot to earn.
    if (s >= 0 && s < kEpisodes && k >= 0 && k < kGradedSlots && g.Spielstand[s][k][0] == 1) {
        // Reached only for a graded slot of a valid episode whose first state value is 1. A pass
        // sets it to 2, so the slot is not graded again while it stays 2.
        const RunCounts run{g.Verweilzeit, g.BetrachteteSeiten, g.RichtigeLoesungen, g.Fehlversuche};
        const auto& m = g.Anforderungsprofil[s][k];
        // The run's time, pages viewed, correct answers and failed attempts are judged against the
        // three profile values of this episode and exercise.
        if (runPasses(run, {m[0], m[1], m[2]})) {
            Shape1[k]->setFillColor(kGruen);
            g.Spielstand[s][k][0] = 2;
            QString why;
            RecordReset damaged;
            switch (SpielstandSpeichern(&why, {}, &damaged)) {
            case SaveOutcome::Saved:
                // The teacher learns of the damaged record before the child's praise.
                if (damaged.reset)
                    MsgBox(recordDamagedAtSaveText(damaged), vbExclamation, QStringLiteral("Zappelbuben"));
                Lobholen();
                // The prefix is QXL for praise and QXT for reproach. The two tones are those drawn
                // by Lobholen or Tadelholen.
                g.Meldungspraefix = QStringLiteral("QXL");
                showMessage(g.Bewertungstext.toString(), g.Meldungston1, g.Meldungston2);
                break;
            case SaveOutcome::Failed:
                // No praise for a dot that is not stored. It stays green in
                // memory, so the logout's save (which insists) takes it along.
                reportSaveFailure(why);
                showMessage(dotNotStoredText(), 100, 100);
                break;
            case SaveOutcome::RecordGone:
                showMessage(recordGoneChildText(), 100, 100);
                break;
            }
        } else {
            Tadelholen();
            g.Meldungspraefix = QStringLiteral("QXT");
            showMessage(g.Bewertungstext.toString(), g.Meldungston1, g.Meldungston2);
        }
    }
    // Logik runs for the graded episode. The flag then makes the coming Form_Activate skip its own
    // Logik call.
    g.LogikStreich = g.Streich;
    Forms::get<Form17>().Logik();
    m_unlockedByGrading = true;
}

namespace {
void assessment(bool praise)
{
    ProgramState& g = G();
    // Both indices are clamped to 0..9. Each is stored as a message tone and picks part of the
    // assessment text.
    const int word = std::clamp(RandomInt(10), 0, 9);
    g.Meldungston1 = static_cast<float>(word);
    const int sentence = std::clamp(RandomInt(10), 0, 9);
    g.Meldungston2 = static_cast<float>(sentence);
    g.Bewertungstext = assessmentText(praise, word, sentence);
}
} // namespace

void Form2::Lobholen() { assessment(true); }
void Form2::Tadelholen() { assessment(false); }

} // namespace zpb
