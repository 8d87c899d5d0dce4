/*
 * Builds and drives the administration window: groups and their names on the left, a grid of
 * coloured dots per episode and row in the middle, and lock repair, password change and the
 * self-registration switch on the right. Choosing a name loads that child's record into the shared
 * program state G(). Clicking a dot cycles its value, and Logik then reapplies the unlock rules,
 * redraws the progress bar and repaints the grid through Anzeigen. Saving and resetting go through
 * save, which checks the child's login lock under the record's lock before writing and refuses if
 * the child is playing. Klasse and Spielername in G() are shared state, so ownChild writes this
 * window's group and child back into them before each load, check and save.
 */
#include "admin/form17.h"

#include "admin/form24.h"
#include "admin/listen.h"
#include "admin/listeneditor.h"
#include "admin/profile.h"
#include "selection/progress.h"
#include "selection/unlock.h"
#include "shared/childfiles.h"
#include "shared/names.h"
#include "shared/password.h"
#include "shared/settings.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/namen_eingeben.h"
#include "shared/platform/filejob.h"
#include "shared/platform/host.h"
#include "shared/lock/filelock.h"
#include "voice/form13.h"
#include "voice/form14.h"
#include "voice/recordings.h"

#include <QDir>
#include <QFileInfo>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <cmath>
#include <functional>
#include <optional>

namespace zpb {

namespace {
// Line break used to join the parts of message box texts.
const QString kCrLf = QStringLiteral("\r\n");
constexpr int32_t kNoChild = 0xFFFFFF; // white: no child shown

// The grid inside its frame: rows from 840 twips, a gap before each column
// group; dots per episode at fixed lefts, their buttons 360 to the right.
constexpr double kDotLeft[kEpisodes] = {2280, 3240, 4320, 5400, 6480, 7560, 8640};
constexpr double kDot = 255;
// Five rows to a group, 240 twips each, with 480 more before each later group: row 4 sits at 1800,
// row 5 at 840 + 1200 + 480 = 2520, row 15 at 840 + 3600 + 1440 = 5880 and row 20 at 7080. Each
// gap leaves room for a header line.
double rowTop(int k) { return 840 + 240 * k + (k >= 15 ? 1440 : k >= 10 ? 960 : k >= 5 ? 480 : 0); }
// The first episode has a dot in every row, the others only in rows 0 to 14 and row 20. For them
// rows 15 to 19 get no shape or button and stay null in their arrays.
bool hasCell(int e, int k) { return e == 0 || k < 15 || k == 20; }

QGroupBox* frame(QWidget* parent, const QString& title, double l, double t, double w, double h)
{
    auto* f = new QGroupBox(title, parent);
    setTwGeometry(f, l, t, w, h);
    return f;
}

// Names an already created widget and places it in twips, returning it so that creation, naming
// and placement fit in one assignment.
template <typename T>
T* control(T* c, const char* name, double l, double t, double w, double h)
{
    c->setObjectName(QLatin1String(name));
    setTwGeometry(c, l, t, w, h);
    return c;
}

QLabel* label(QWidget* parent, const QString& text, double l, double t, double w, double h)
{
    auto* lb = new QLabel(text, parent);
    setTwGeometry(lb, l, t, w, h);
    return lb;
}

QLineEdit* passwordBox(QWidget* parent, const char* name, double t)
{
    // All three boxes share the password frame's right column at left 1560; only the top differs,
    // and input is capped at 20 characters.
    auto* e = control(new QLineEdit(parent), name, 1560, t, 1320, 315);
    e->setMaxLength(20);
    // Masked like the password dialog: the confirmation shows the new one once.
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// How much wider than designed the row captions need their column.
double gridShift(const QFontMetrics& fm)
{
    // Example: a widest caption of 2000 twips gives 2000 * 1.1 = 2200, a shift of 100; captions up
    // to about 1909 twips give no shift.
    int widest = 0;
    for (int k = 0; k < kSlots; ++k)
        widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(slotTable()[k].label)));
    // A little to spare: scaled down for a small screen, text narrows less than its box.
    return std::max(0.0, toTwips(widest) * 1.1 - 2100);
}

// Replaces a list's whole content; an empty list of entries leaves it empty.
void fill(ListBox* list, const QStringList& entries)
{
    list->Clear();
    for (const QString& e : entries)
        list->AddItem(e);
}

// Result of one lock check: playing is false and place empty when the lock is not live.
struct Playing {
    bool playing = false;
    QString place; // where, when it plays
};

// Whether the child of the login lock `lock` plays, and where. Only file
// work: a save asks it on its own thread.
Playing playingAt(const QString& lock)
{
    // The path is resolved once so the liveness check and the read look at the same file. An
    // unreadable lock reads as empty bytes, which go to playingPlace with this workstation's host
    // name.
    const QString at = resolvePath(lock);
    Playing p;
    p.playing = isLiveLock(at);
    if (p.playing)
        p.place = playingPlace(readFile(at, kSmallFileLimit).value_or(QByteArray()), workstation().hostName());
    return p;
}
} // namespace

// An empty or unsafe group name yields no value, which callers treat apart from a group whose list
// is empty.
std::optional<QStringList> readGroupNames(const QString& group)
{
    if (group.isEmpty() || !isSafeName(group))
        return std::nullopt;
    // The login window's own read: only names that can be offered, each spelling once.
    return readNameList(namesFilePath(group));
}

int profileAccessCode()
{
    bool ok = false;
    // The access sum comes from the settings; a missing or non-numeric value falls back to 487,
    // the same as the default text.
    const int code = setting(QStringLiteral("Verwaltung/Profilzugang"), QStringLiteral("487")).toInt(&ok);
    return ok ? code : 487;
}

int virtualKeyCode(int qtKey)
{
    // Letters and digits already have these codes as their Qt key values. Any key not listed maps
    // to 0, which the key filter ignores.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Home: return 36;
    case Qt::Key_End: return 35;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    default: return 0;
    }
}

// Builds every control at its designed twip position, moved right by the caption shift wherever it
// stands right of the captions. It then widens the lists, shrinks the window if the screen is too
// small and wires the handlers. The order matters because widenLists and fitToScreen move what
// already exists.
Form17::Form17()
{
    setWindowTitle(QStringLiteral("Verwaltung"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    // The row captions decide how far right the grid starts: none may lose its end.
    const double shift = gridShift(QFontMetrics(small));
    // The designed size is 15360 by 8880 twips; only the width grows with the shift.
    const double width = 15360 + shift, height = 8880;
    setFixedSize(toPixels(width), toPixels(height));

    // Left: back, groups, names, the hidden profile switch.
    Command0 = control(new Button(QString::fromUtf8("zurück"), this), "Command0", 120, 120, 1575, 495);
    Command0->setPicture(resourcePicture(QStringLiteral("zurueck")));
    // The filter feeds the back button's key presses into the access sum of Command0_KeyDown.
    Command0->installEventFilter(this);
    QGroupBox* groups = frame(this, QStringLiteral("Klassen (Gruppen)"), 120, 720, 2400, 2880);
    List1 = control(new ListBox(groups), "List1", 120, 300, 2160, 1980);
    Command12 = control(new Button(QStringLiteral("bearbeiten"), groups), "Command12", 120, 2340, 2160, 420);
    QGroupBox* names = frame(this, QStringLiteral("Namen"), 120, 3720, 2400, 4200);
    List2 = control(new ListBox(names), "List2", 120, 300, 2160, 3300);
    Command11 = control(new Button(QStringLiteral("bearbeiten"), names), "Command11", 120, 3660, 2160, 420);
    Profil = control(new QCheckBox(QStringLiteral("Profil erstellen"), this), "Profil", 120, 8100, 2400, 300);
    // The profile switch appears only after the key sum on the back button matches, and the same
    // sum hides it again.
    Profil->hide();

    // Middle: the grid.
    QGroupBox* overview = frame(this, QString::fromUtf8("Übersicht"), 2640, 120, 9480 + shift, 8640);
    // For each episode: a header, then per row a dot and, 360 twips to its right, a button that
    // changes it. The arrays keep null where hasCell says there is no cell.
    for (int e = 0; e < kEpisodes; ++e) {
        const double dotLeft = kDotLeft[e] + shift;
        label(overview, QStringLiteral("Streich %1").arg(e + 1), dotLeft - 120, 480, 900, 240);
        auto& shapes = grid(e);
        auto& buttons = cells(e);
        for (int k = 0; k < kSlots; ++k) {
            if (!hasCell(e, k))
                continue;
            auto* s = new Shape(Shape::Circle, overview);
            s->setObjectName(QStringLiteral("Shape%1_%2").arg(e + 1).arg(k));
            s->setFillColor(kRot);
            // Every dot starts with the same fill until a child is loaded and Anzeigen repaints
            // it.
            setTwGeometry(s, dotLeft, rowTop(k), kDot, kDot);
            shapes[k] = s;
            auto* b = new Button(QString(), overview);
            b->setObjectName(QStringLiteral("Command%1_%2").arg(e + 1).arg(k));
            b->setAccessibleName(QStringLiteral("Punkt ändern: Streich %1, %2").arg(e + 1).arg(QString::fromUtf8(slotTable()[k].label)));
            b->setPicture(resourcePicture(QStringLiteral("gitter_knopf")));
            b->setFocusPolicy(Qt::NoFocus);
            setTwGeometry(b, dotLeft + 360, rowTop(k), kDot, kDot);
            // Episode and row are captured by value, so each button reports its own cell.
            connect(b, &QPushButton::clicked, this, [this, e, k] { Zelle_Click(e, k); });
            buttons[k] = b;
        }
    }
    for (int k = 0; k < kSlots; ++k) {
        // One caption per row, as wide as the shifted caption column; Zelle_Click reads its text
        // for the profile dialog's title.
        Label1[k] = label(overview, QStringLiteral("Label1"), 120, rowTop(k), 2100 + shift, 240);
        Label1[k]->setObjectName(QStringLiteral("Label1_%1").arg(k));
    }
    const char* headers[] = {"schnuppern", "üben", "können", "Extras"};
    for (int i = 0; i < 4; ++i) {
        // A bold header above rows 0, 5, 10 and 15, placed 240 twips higher in the gap that rowTop
        // leaves there.
        QLabel* h = label(overview, QString::fromUtf8(headers[i]), 120, rowTop(i * 5) - 240, 2100 + shift, 240);
        QFont bold = h->font();
        bold.setBold(true);
        h->setFont(bold);
    }
    Command8 = control(new Button(QString::fromUtf8("Änderungen übernehmen"), overview), "Command8", 2280 + shift, 8010, 2280, 495);
    Command9 = control(new Button(QString::fromUtf8("Änderungen verwerfen"), overview), "Command9", 4680 + shift, 8010, 2280, 495);
    Command10 = control(new Button(QString::fromUtf8("Zurücksetzen"), overview), "Command10", 7080 + shift, 8010, 2040, 495);
    // Save and discard stay disabled until a dot is changed; setChanged toggles both together.
    Command8->setEnabled(false);
    Command9->setEnabled(false);
    // Across the grid's width and three lines high: a long name and a
    // workstation's name wrap inside.
    Label15 = control(new QLabel(overview), "Label15", 120, 7335, 9240 + shift, 630);
    Label15->setWordWrap(true);
    Label15->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont warning = Label15->font();
    warning.setBold(true);
    Label15->setFont(warning);
    Label15->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    // Hidden until showPlaying finds the shown child logged in.
    Label15->hide();

    // Right: the explanation, the bar, the locks, the password, self-registration.
    QGroupBox* important = frame(this, QStringLiteral("Wichtig!"), 12240 + shift, 120, 3000, 1560);
    Label13 = label(important,
                    QStringLiteral("Wie an einer Kreuzung unterliegen die Ampeln der einzelnen Übungen einer fest vorgegebenen Logik "
                                   "und beeinflussen sich gegenseitig."),
                    120, 300, 2760, 1140);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setWordWrap(true);
    // Shape8 is the empty outline of the progress bar. Shape9 fills it from its bottom at 1920 +
    // 1920 = 3840 with zero height at first, and Logik sets its top and height.
    Shape8 = control(new Shape(Shape::Rectangle, this), "Shape8", 12480 + shift, 1920, 360, 1920);
    Shape8->setFilled(false);
    Shape9 = control(new Shape(Shape::Rectangle, this), "Shape9", 12480 + shift, 3840, 360, 0);
    Shape9->setFillColor(kGruen);
    Label14 = control(new QLabel(QStringLiteral("100%"), this), "Label14", 12960 + shift, 1920, 900, 240);
    QGroupBox* locks = frame(this, QStringLiteral("Spielerkontrolle"), 12240 + shift, 4080, 3000, 840);
    Command14 = control(new Button(QStringLiteral("reparieren"), locks), "Command14", 120, 300, 2760, 420);
    QGroupBox* password = frame(this, QStringLiteral("Passwort"), 12240 + shift, 5040, 3000, 2040);
    label(password, QStringLiteral("altes Passwort"), 60, 300, 1500, 315);
    label(password, QStringLiteral("neues Passwort"), 60, 720, 1500, 315);
    label(password, QStringLiteral("Passwortwiederh."), 60, 1140, 1500, 315);
    Text1 = passwordBox(password, "Text1", 300);
    Text2 = passwordBox(password, "Text2", 720);
    Text3 = passwordBox(password, "Text3", 1140);
    Command13 = control(new Button(QString::fromUtf8("ändern"), password), "Command13", 1560, 1560, 1320, 375);
    QGroupBox* switchFrame = frame(this, QStringLiteral("Schüleranmeldung Ich bin neu"), 12240 + shift, 7200, 3000, 720);
    Check1 = control(new QCheckBox(QStringLiteral(" erlaubt (Ich bin neu)"), switchFrame), "Check1", 120, 300, 2760, 300);
    // Made anew after its close box: the switch as the login window shows it,
    // or the next "zurück" would store a switch the teacher never set.
    const auto* login = qobject_cast<Form1*>(Forms::find(QStringLiteral("Form1")));
    // Checked when there is no login window yet. Otherwise it mirrors whether the login window's
    // image1 is visible, which Command0_Click sets.
    Check1->setChecked(!login || !login->image1->isHidden());
    // Widening comes before fitting, so the scale factor covers the widened window.
    widenLists(groups, names);
    fitToScreen();

    connect(List1, &ListBox::Click, this, &Form17::List1_Click);
    connect(List2, &ListBox::Click, this, &Form17::List2_Click);
    connect(Command0, &QPushButton::clicked, this, &Form17::Command0_Click);
    connect(Command8, &QPushButton::clicked, this, &Form17::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Form17::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &Form17::Command10_Click);
    connect(Command11, &QPushButton::clicked, this, &Form17::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &Form17::Command12_Click);
    connect(Command13, &QPushButton::clicked, this, &Form17::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &Form17::Command14_Click);
}

// Only List1's needed width is measured. The same extra width goes to both frames, their lists and
// buttons, and to the window's fixed width, and every direct child right of the groups frame moves
// over by it. Example: a nameWidth of 180 against a width of 150 widens everything by 30 pixels.
void Form17::widenLists(QWidget* groups, QWidget* names)
{
    // As wide as the longest name they accept, in their type; what stands
    // right of them moves over.
    const int wider = std::max(0, List1->nameWidth() - List1->width());
    if (wider == 0)
        return;
    const int right = groups->geometry().right();
    for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->x() > right)
            c->move(c->x() + wider, c->y());
    for (QWidget* w : std::initializer_list<QWidget*>{groups, List1, Command12, names, List2, Command11})
        w->resize(w->width() + wider, w->height());
    setFixedSize(width() + wider, height());
}

// Scales the window and every control by one factor, never above 1, so that window and frame fit
// the primary screen's available area. Without a screen nothing changes.
void Form17::fitToScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // Before it is first shown the window manager's frame is not known: allow a title bar.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        // Fallback frame from the style's title bar and border metrics; the offscreen platform
        // draws no frame, so it keeps none.
        frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    }
    const QSize room = avail.size().shrunkBy(frame);
    // Example: 1000 pixels of room for a window 1250 pixels wide gives s = 0.8, unless the height
    // needs less.
    const double s = std::min({1.0, double(room.width()) / width(), double(room.height()) / height()});
    if (s < 1.0) {
        // Edges are scaled rather than sizes, so controls that touched still touch. Left 10 and
        // width 15 at s = 0.8 give left 8 and right lround(25 * 0.8) = 20, a width of 12.
        auto scaled = [s](const QRect& r) {
            const int l = int(std::lround(r.left() * s)), t = int(std::lround(r.top() * s));
            return QRect(l, t, int(std::lround((r.left() + r.width()) * s)) - l, int(std::lround((r.top() + r.height()) * s)) - t);
        };
        QFont f = font();
        // The window's font shrinks, and children that inherit it follow. Only children with a
        // font of their own are scaled one by one below.
        f.setPointSizeF(f.pointSizeF() * s);
        setFont(f);
        // Our controls and the frames' contents; the parts inside a list or
        // text box place themselves.
        std::function<void(QWidget*)> scaleChildren = [&](QWidget* parent) {
            for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (c->testAttribute(Qt::WA_SetFont)) {
                    QFont cf = c->font();
                    cf.setPointSizeF(cf.pointSizeF() * s);
                    c->setFont(cf);
                }
                c->setGeometry(scaled(c->geometry()));
                // Group boxes are descended into because their children sit in frame coordinates.
                if (qobject_cast<QGroupBox*>(c))
                    scaleChildren(c);
            }
        };
        scaleChildren(this);
        setFixedSize(scaled(rect()).size());
    }
    centre();
}

void Form17::showEvent(QShowEvent* e)
{
    // Shown without a border on the selection's machines: the frame it was
    // first centred with is gone.
    centre();
    Form::showEvent(e);
}

// Unlike fitToScreen, this assumes no frame for a frameless window.
void Form17::centre()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && !(windowFlags() & Qt::FramelessWindowHint) && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    }
    // Centred, but never with its title bar or left edge off the screen.
    QPoint topLeft = avail.center() - QPoint(width() / 2, height() / 2);
    topLeft.setX(std::max(topLeft.x(), avail.left() + frame.left()));
    topLeft.setY(std::max(topLeft.y(), avail.top() + frame.top()));
    // move places the outer frame, so the client's top-left is shifted back by the frame margins.
    move(topLeft - QPoint(frame.left(), frame.top()));
}

// Episodes 0 to 5 select Shape1 to Shape6. Every other value, a negative one included, falls to
// Shape7, so callers keep episodes below kEpisodes; cells maps the buttons the same way.
std::array<Shape*, 21>& Form17::grid(int episode)
{
    switch (episode) {
    case 0: return Shape1;
    case 1: return Shape2;
    case 2: return Shape3;
    case 3: return Shape4;
    case 4: return Shape5;
    case 5: return Shape6;
    default: return Shape7;
    }
}

std::array<Button*, 21>& Form17::cells(int episode)
{
    switch (episode) {
    case 0: return Command1;
    case 1: return Command2;
    case 2: return Command3;
    case 3: return Command4;
    case 4: return Command5;
    case 5: return Command6;
    default: return Command7;
    }
}

// Reapplies the unlock rules to G().Spielstand from the recordings found, then redraws the
// progress bar and the grid. While m_logikHeld is set the whole pass is skipped, and bar and grid
// stay as they are.
void Form17::Logik()
{
    if (m_logikHeld)
        return;
    ProgramState& g = G();
    // The recording checks take their episode from Streich; give it back whatever happens.
    struct RestoreStreich {
        int16_t value;
        ~RestoreStreich() { G().Streich = value; }
    } restore{g.Streich};
    // One listing per episode folder for the whole pass.
    RecordingPass recordings;

    UnlockFacts facts;
    facts.episode = g.LogikStreich;
    // Only a valid LogikStreich asks about classmates' recordings, with Streich and Tonordner set
    // to that episode; otherwise classmatesRecorded keeps its default.
    if (facts.episode >= 0 && facts.episode < kEpisodes) {
        g.Streich = facts.episode;
        g.Tonordner = episodeFolder(facts.episode);
        Form14& classmates = Forms::get<Form14>();
        // The administration's child has the classmates of its own group,
        // not those of the login window's.
        classmates.Aufnahmeprüfung(isVisible() ? List2 : nullptr);
        facts.classmatesRecorded = classmates.List2->ListCount() >= 1;
    }
    Form13& own = Forms::get<Form13>();
    // Each episode's own recordings are checked with Streich set to it, and HatAufnahmen is read
    // back as the answer.
    for (int e = 0; e < kEpisodes; ++e) {
        g.Streich = e;
        own.Aufnahmenvorhanden();
        facts.ownRecordings[e] = g.HatAufnahmen != False;
    }
    // The state from before the rules is kept and handed to unlockRulesApplied.
    const SpielstandArray before = g.Spielstand;
    const int greens = applyUnlockRules(g.Spielstand, facts);
    unlockRulesApplied(before);

    const ProgressBar bar = progressBar(greens, twTop(Shape8), twHeight(Shape8), twHeight(Label14));
    // Hidden while its height and top change, then shown again, so it never appears half-moved.
    Shape9->hide();
    setTwHeight(Shape9, bar.fillHeight);
    setTwTop(Shape9, bar.fillTop);
    Shape9->show();
    Label14->setText(bar.label);
    setTwTop(Label14, bar.labelTop);

    Anzeigen();
}

// Repaints each existing dot from the first value of its Spielstand cell. Null shapes of missing
// cells are skipped, and a negative colour from dotColourValue leaves that dot as it is.
void Form17::Anzeigen()
{
    for (int e = 0; e < kEpisodes; ++e) {
        auto& shapes = grid(e);
        for (int k = 0; k < kSlots; ++k) {
            if (!shapes[k])
                continue;
            const int32_t c = dotColourValue(G().Spielstand[e][k][0]);
            if (c >= 0)
                shapes[k]->setFillColor(c);
        }
    }
}

// With a child shown, its group and name go back into the shared G() before Logik runs; without
// one the grid is blanked.
void Form17::Form_Activate()
{
    if (m_childShown) {
        ownChild();
        Logik();
    }
    else
        showNoChild();
}

void Form17::showNoChild()
{
    // Dots of a child shown before must not stand under another name.
    m_childShown = false;
    setChanged(false);
    Label15->hide();
    for (int e = 0; e < kEpisodes; ++e)
        for (Shape* s : grid(e))
            if (s)
                s->setFillColor(kNoChild);
    // A fill of zero height and an empty label mean no bar.
    setTwHeight(Shape9, 0);
    Label14->clear();
}

void Form17::setChanged(bool changed)
{
    Command8->setEnabled(changed);
    Command9->setEnabled(changed);
}

void Form17::ownChild()
{
    ProgramState& g = G();
    g.Klasse = m_group;
    g.Spielername = m_child;
}

QString Form17::childText() const { return m_child + QStringLiteral(" aus der Gruppe: ") + m_group; }

// With no child shown, the check is skipped: the result is false and the warning is hidden.
bool Form17::childPlaying()
{
    // Looked at when the child is chosen and again before each write: the
    // child may have logged in or out meanwhile.
    ownChild();
    const Playing p = m_childShown ? playingAt(ChildFiles::current().loginLock()) : Playing{};
    showPlaying(p.playing, p.place);
    return p.playing;
}

void Form17::showPlaying(bool playing, const QString& place)
{
    // The place is kept for showRefusal, which quotes the last one found.
    m_playingPlace = place;
    Label15->setText(QStringLiteral("%1 spielt gerade %2. Speichern und Zurücksetzen erst nach dem Abmelden.").arg(m_child, m_playingPlace));
    Label15->setVisible(playing);
}

void Form17::showRefusal()
{
    MsgBox(childText() + QStringLiteral(" spielt gerade %1. Der Spielstand kann erst geändert werden, "
                                        "wenn sich das Kind abgemeldet hat.")
                             .arg(m_playingPlace)
               + kCrLf + kCrLf
               + QStringLiteral("Ist das Kind nicht mehr angemeldet, reparieren Sie die Spielerkontrolle."),
           vbExclamation, QStringLiteral("Verwaltung"));
}

bool Form17::refusedWhilePlaying()
{
    if (!childPlaying())
        return false;
    showRefusal();
    return true;
}

// The reset flag chooses between resetting the record and saving the grid. Either call gets
// mayWrite, run under the record's lock, which stores its lock check in looked.
void Form17::save(bool reset)
{
    ownChild();
    // Under the record's lock, where a login makes its lock: a child who
    // logged in while the question was open is seen here. Looked at on the
    // save's thread, shown here after.
    const QString lock = ChildFiles::current().loginLock();
    std::optional<Playing> looked;
    const auto mayWrite = [&](QString*) {
        looked = playingAt(lock);
        return !looked->playing;
    };
    QString why;
    RecordReset damaged;
    const SaveOutcome outcome = reset ? SpielstandZuruecksetzen(&why, mayWrite, &damaged) : SpielstandSpeichern(&why, mayWrite, &damaged);
    // Written back after the save, so G() again names this window's group and child.
    ownChild();
    // looked stays empty if the save never reached its check; then only the outcome is shown.
    if (looked)
        showPlaying(looked->playing, looked->place);
    if (looked && looked->playing)
        showRefusal();
    else
        showSaved(outcome, why, damaged);
}

// Saved reruns Logik on the saved state, Failed reports the reason, and RecordGone reports it and
// shows no child.
void Form17::showSaved(SaveOutcome outcome, const QString& why, const RecordReset& damaged)
{
    switch (outcome) {
    case SaveOutcome::Saved:
        // What the record holds now, with dots earned elsewhere since it was chosen.
        setChanged(false);
        Logik();
        if (damaged.reset)
            MsgBox(recordDamagedAtSaveText(damaged), vbExclamation, QStringLiteral("Verwaltung"));
        break;
    case SaveOutcome::Failed:
        reportSaveFailure(why);
        break;
    case SaveOutcome::RecordGone:
        MsgBox(why, vbExclamation, QStringLiteral("Verwaltung"));
        showNoChild();
        break;
    }
}

// Reloads the names for the clicked group; an unreadable or unsafe group gives an empty list. The
// child is forgotten and the grid blanked before the first name is selected.
void Form17::List1_Click()
{
    const QString group = List1->Text();
    fill(List2, readGroupNames(group).value_or(QStringList()));
    m_group = group;
    m_child.clear();
    G().Klasse = group;
    Forms::get<Form1>().Command1->hide();
    showNoChild();
    List2->setListIndex(0);
}

void Form17::List2_Click()
{
    // Blanked first, so a refused or failed load leaves no dots of the previous child.
    showNoChild();
    m_child = List2->Text();
    ownChild();
    // Empty or unsafe names stop here, before any file is touched.
    if (m_child.isEmpty() || m_group.isEmpty() || !isSafeName(m_group) || !isSafeName(m_child))
        return;
    QString why;
    RecordReset reset;
    if (!SpielstandLaden(&why, &reset)) {
        // The grid would show the previous child's dots under this name: show no child.
        MsgBox(why, vbExclamation, QStringLiteral("Verwaltung"));
        List2->setListIndex(-1);
        m_child.clear();
        G().Spielername.clear();
        return;
    }
    // Logik recomputes the unlocks on the loaded record and repaints. childPlaying then shows
    // whether this child is logged in somewhere.
    m_childShown = true;
    Logik();
    Anzeigen();
    childPlaying();
    // As at login: the teacher learns that the dots shown are not the child's own.
    if (reset.reset)
        MsgBox(recordResetText(reset), vbInformation, QStringLiteral("Verwaltung"));
}

// In profile mode a click opens the profile dialog for its cell instead of changing a dot;
// otherwise it cycles the child's value and reruns Logik. LogikStreich is set first in both cases.
void Form17::Zelle_Click(int e, int k)
{
    if (e < 0 || e >= kEpisodes || k < 0 || k >= kSlots || !hasCell(e, k))
        return;
    G().LogikStreich = int16_t(e);
    if (Profil->isChecked()) {
        // Rows above 14 have no profile to edit.
        if (k > 14) {
            MsgBox(QStringLiteral("Keine Einstellmöglichkeit!"));
            return;
        }
        Form24& dialog = Forms::get<Form24>();
        dialog.setWindowTitle(QStringLiteral("Profil: Streich %1 %2").arg(e + 1).arg(Label1[k]->text()));
        dialog.Text1->setText(profileText(G().Anforderungsprofil[e][k][0]));
        dialog.Text2->setText(profileText(G().Anforderungsprofil[e][k][1]));
        dialog.Text3->setText(profileText(G().Anforderungsprofil[e][k][2]));
        dialog.ProfilStreich = e;
        dialog.ProfilUebung = k;
        dialog.ShowModal();
        return;
    }
    // Without a child there is nothing to change or to save.
    if (!m_childShown)
        return;
    ownChild();
    setChanged(true);
    int16_t& v = G().Spielstand[e][k][0];
    if (v < 0 || v > 2)
        return;
    // Values cycle 0 to 1 to 2 and back: (2 + 1) % 3 = 0.
    v = int16_t((v + 1) % 3);
    grid(e)[k]->setFillColor(dotColourValue(v));
    // The unlock rules may change other dots as well, and Logik repaints the whole grid after
    // them.
    Logik();
}

void Form17::Command8_Click()
{
    // A playing child is refused before the question is asked; save checks again under the lock.
    if (!m_childShown || refusedWhilePlaying())
        return;
    if (MsgBox(QStringLiteral("Wollen Sie die Änderungen am Spielstand von ") + childText() + QStringLiteral(" übernehmen?"),
               vbYesNo + vbQuestion, QStringLiteral("Änderungen übernehmen"))
        != vbYes)
        return;
    save(false);
}

void Form17::Command9_Click()
{
    // Discarding reloads the record from disk. It writes nothing, so the lock is not checked
    // first.
    if (!m_childShown)
        return;
    if (MsgBox(QStringLiteral("Wollen Sie die Änderungen am Spielstand von ") + childText()
                   + QStringLiteral(" verwerfen und den Zustand vor Ihren Änderungen wieder anzeigen?"),
               vbYesNo + vbQuestion, QStringLiteral("Änderungen verwerfen"))
        != vbYes)
        return;
    ownChild();
    QString why;
    RecordReset reset;
    if (!SpielstandLaden(&why, &reset)) {
        MsgBox(why, vbExclamation, QStringLiteral("Verwaltung"));
        return;
    }
    setChanged(false);
    Anzeigen();
    childPlaying();
    if (reset.reset)
        MsgBox(recordResetText(reset), vbInformation, QStringLiteral("Verwaltung"));
}

void Form17::Command10_Click()
{
    // Same guard as saving: nothing is asked while the child is playing.
    if (!m_childShown || refusedWhilePlaying())
        return;
    if (MsgBox(QStringLiteral("Wollen Sie den Spielstand von ") + childText()
                   + QStringLiteral(" wirklich in den Ausgangszustand zurücksetzen?"),
               vbYesNo + vbQuestion, QStringLiteral("Spielstand zurücksetzen"))
        != vbYes)
        return;
    save(true);
}

void Form17::Command0_Click()
{
    // Stores the switch as one line, 1 or 0, in Anmeldung.dat under the storage path. It then
    // shows the switch on the login window, hides this window and selects the login window's first
    // group.
    const bool allowed = Check1->isChecked();
    const QString file = joinPath(G().Speicherpfad, QStringLiteral("Anmeldung.dat"));
    QString why;
    if (!runFileJob([&] { return writeLines(file, {printNumber(allowed ? 1 : 0)}, &why); })) {
        // Stay: the switch is not stored, so the teacher may try again.
        MsgBox(QStringLiteral("Anmeldung.dat konnte nicht geschrieben werden.") + kCrLf + QDir::toNativeSeparators(file) + kCrLf + why,
               vbExclamation, QStringLiteral("Verwaltung"));
        return;
    }
    Form1& login = Forms::get<Form1>();
    login.image1->setVisible(allowed);
    Hide();
    login.List1->setListIndex(0);
}

void Form17::closeEvent(QCloseEvent* event)
{
    // Only a close that the base class accepted reselects the login window's group, and an index
    // of -1 becomes 0.
    Form::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Left without "zurück": Klasse still names the group shown here. The
    // login window's group is chosen again so that a name chosen there logs
    // in under its own group.
    auto* login = qobject_cast<Form1*>(Forms::find(QStringLiteral("Form1")));
    if (login && login->List1->ListCount() > 0)
        login->List1->setListIndex(std::max(login->List1->ListIndex(), 0));
}

bool Form17::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Command0 && event->type() == QEvent::KeyPress) {
        const int code = virtualKeyCode(static_cast<QKeyEvent*>(event)->key());
        if (code != 0)
            Command0_KeyDown(code);
    }
    // The event is always passed on, so the back button still handles its own keys.
    return Form::eventFilter(watched, event);
}

void Form17::Command0_KeyDown(int KeyCode)
{
    // Every mapped key adds its code, Escape's 27 included; Escape then compares and clears the
    // sum. With the default 487, keys summing to 460 before Escape toggle the profile switch, and
    // any other sum just starts over.
    m_keySum += KeyCode;
    if (KeyCode == 27) {
        if (m_keySum == profileAccessCode())
            Profil->setVisible(Profil->isHidden());
        m_keySum = 0;
    }
}

void Form17::Command11_Click()
{
    // A names file that is there but cannot be read (a share that hiccups)
    // would look like an empty group, and the editor's O.K. would write only
    // what the teacher typed over every name in it.
    const auto onDisk = readGroupNames(m_group);
    if (!onDisk) {
        const QFileInfo file(resolvePath(namesFilePath(m_group)));
        // Only a file that exists and is not an empty regular file counts as unreadable; a missing
        // or empty one means an empty group.
        if (file.exists() && (!file.isFile() || file.size() > 0)) {
            MsgBox(QStringLiteral("Die Namenliste konnte nicht gelesen werden.") + kCrLf
                       + QDir::toNativeSeparators(file.filePath()),
                   vbExclamation, QStringLiteral("Namenliste"));
            return;
        }
    } else if (List2->ListCount() == 0 && !onDisk->isEmpty()) {
        // Read now though it could not be when the group was chosen.
        fill(List2, *onDisk);
    }
    // The editor gets the entries of the list on screen, not those of the file.
    Namen& editor = Forms::get<Namen>();
    editor.setGroup(m_group);
    QStringList entries;
    for (int i = 0; i < List2->ListCount(); ++i)
        entries << List2->List(i);
    fill(editor.List1, entries);
    editor.ShowModal();
}

void Form17::Command12_Click()
{
    // The group editor is filled from the groups list as shown.
    Klassen& editor = Forms::get<Klassen>();
    QStringList entries;
    for (int i = 0; i < List1->ListCount(); ++i)
        entries << List1->List(i);
    fill(editor.List1, entries);
    editor.ShowModal();
}

void Form17::Command13_Click()
{
    const QString title = QStringLiteral("Passwortänderung");
    const QString oldPassword = trimBlanks(Text1->text());
    const QString newPassword = trimBlanks(Text2->text());
    // Both new fields must match after trimming; a mismatch returns without any message.
    if (newPassword != trimBlanks(Text3->text()))
        return;
    if (!verifyPassword(oldPassword, G().Verwaltungspasswort)) {
        MsgBox(QStringLiteral("Das alte Passwort stimmt nicht."), vbInformation, title);
        return;
    }
    // An empty new password needs an extra confirmation.
    if (newPassword.isEmpty() && MsgBox(QStringLiteral("Ihr zukünftiges Passwort soll leer sein?"), vbOKCancel + vbInformation, title) != vbOK)
        return;
    const QString line = hashPassword(newPassword);
    const QString file = joinPath(G().Speicherpfad, QStringLiteral("Pass.dat"));
    // The preset reason covers an empty hash, for which the write is skipped.
    QString why = QStringLiteral("Das Passwort konnte nicht verschlüsselt werden.");
    if (line.isEmpty() || !runFileJob([&] { return writeLines(file, {line}, &why); })) {
        MsgBox(QStringLiteral("Das Passwort konnte nicht gespeichert werden.") + kCrLf + QDir::toNativeSeparators(file) + kCrLf + why,
               vbExclamation, title);
        return;
    }
    // The stored hash in G() changes only after the file is written.
    G().Verwaltungspasswort = line;
    MsgBox(QStringLiteral("Neues Passwort:  ") + newPassword, vbInformation, title);
}

// After confirmation, removes every login lock under the storage path, then stale file locks, and
// reports the files that could not be deleted.
void Form17::Command14_Click()
{
    const QString text =
        QStringLiteral("Durch unsachgemäße Programmabbrüche kann die Spielerkontrolle in der Anmeldung durcheinander geraten. "
                       "Dies kann dazu führen, dass einzelne Spieler keinen Zugang mehr zur Übungsauswahl erhalten.")
        + kCrLf
        + QStringLiteral("Die Spielerkontrolle verhindert, dass im Netzwerk gleichzeitig mehrere Spieler im selben Spielerkonto arbeiten.")
        + kCrLf + kCrLf + QStringLiteral("Sie können die Spielerkontrolle automatisch reparieren.") + kCrLf + kCrLf
        + QStringLiteral("Wollen Sie die Spielerkontrolle jetzt reparieren?");
    if (MsgBox(text, vbYesNo, QStringLiteral("Reparatur der Spielerkontrolle")) != vbYes)
        return;
    // A folder that cannot be reached holds its locks still: no success then.
    const QString memo = memoFolder(G().Speicherpfad);
    if (!QFileInfo(resolvePath(G().Speicherpfad)).isDir()) {
        MsgBox(QStringLiteral("Die Spielerkontrolle konnte nicht repariert werden.") + kCrLf
                   + QStringLiteral("Der Ordner %1 ist nicht erreichbar.").arg(QDir::toNativeSeparators(memo)),
               vbExclamation, QStringLiteral("Spielerkontrolle"));
        return;
    }
    // Only the files that removeAllLocks could not delete are listed.
    const QStringList failed = removeAllLocks(G().Speicherpfad);
    // Those of lists and records in use stay: a list is being written this moment.
    removeStaleFileLocks(G().Speicherpfad);
    if (!failed.isEmpty()) {
        QStringList shown;
        for (const QString& f : failed)
            shown << QDir::toNativeSeparators(f);
        MsgBox(QStringLiteral("Die Spielerkontrolle konnte nicht vollständig repariert werden.") + kCrLf
                   + QStringLiteral("Diese Dateien konnten nicht gelöscht werden:") + kCrLf + kCrLf + shown.join(kCrLf),
               vbExclamation, QStringLiteral("Spielerkontrolle"));
        return;
    }
    MsgBox(QStringLiteral("Die Spielerkontrolle wurde repariert."), vbInformation, QStringLiteral("Spielerkontrolle"));
}

} // namespace zpb
