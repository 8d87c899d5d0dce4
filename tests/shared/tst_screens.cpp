// What a child and a teacher see on the four screens of a classroom
// (800 x 600, 1024 x 768, 1280 x 1024, 1920 x 1080): the help beetle beside
// the buttons wherever its jump lands, every name the lists accept whole,
// every caption clear of its button's edges. The program folder is the
// generated content, so pictures have their real sizes.

#include "admin/form17.h"
#include "admin/form24.h"
#include "admin/listeneditor.h"
#include "extras/impressum.h"
#include "selection/form2.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "startup/meldung.h"
#include "startup/passwort.h"
#include "voice/form14.h"
#include "voice/frmvolume.h"
#include "shared/platform/beetle.h"
#include "shared/platform/controls.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/namen_eingeben.h"
#include "support/rerun.h"
#include "support/session.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QProcess>
#include <QtTest>
#include <cmath>

using namespace zpb;
using namespace zpb::test;

namespace {

// Labels a widget for failure messages with its object name, or its class name when it has none,
// and its rectangle in window coordinates.
QString describe(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Maps the widget's origin into its top-level window, so rectangles of widgets nested in different
// frames can be compared directly.
QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// The shown buttons the shown beetle lies over or under.
QStringList buttonsMet(QWidget* window)
{
    QStringList bad;
    auto* beetle = window->findChild<PictureBox*>(QString::fromUtf8("Käfer"));
    // A window without a beetle, or with a hidden one, has nothing to meet and passes.
    if (!beetle || !beetle->isVisibleTo(window))
        return bad;
    // findChildren also finds buttons inside child top-level windows; the window() test keeps only
    // this window's own buttons, and isVisibleTo skips hidden ones.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisibleTo(window) && inWindow(b).intersects(inWindow(beetle)))
            bad << describe(beetle) + QStringLiteral(" meets ") + describe(b);
    return bad;
}

// The draws at both ends of [0, 1) and in its middle.
const QList<float> kDraws{0.0f, 0.25f, 0.5f, 0.75f, std::nextafter(1.0f, 0.0f)};

using Session = ContentSession;

// The widest letter a name may hold in `font`, measured.
QChar widestLetter(const QFont& font)
{
    // Starts from 'W' and replaces it only with a strictly wider letter, so on a tie the earlier
    // letter wins.
    const QFontMetrics fm(font);
    QChar widest = QLatin1Char('W');
    // Each byte from blank to 0xFF is decoded with decode1252; bytes that give anything other than
    // a single letter are skipped.
    for (int b = 0x20; b <= 0xFF; ++b) {
        const QString c = decode1252(QByteArray(1, char(b)));
        if (c.size() == 1 && c[0].isLetter() && fm.horizontalAdvance(c[0]) > fm.horizontalAdvance(widest))
            widest = c[0];
    }
    return widest;
}

// Names of 25 letters the administration accepts: all of the widest letter,
// and with umlauts and a blank among them.
QStringList widestNames()
{
    QStringList names;
    // One pair of names per font: the child font at 18 and the application font. Both shapes are
    // 25 characters long, the second as 10 + 4 (" ÄÖÜ") + 11.
    for (const QFont& f : {childFont(18), QApplication::font()}) {
        const QChar w = widestLetter(f);
        names << QString(25, w) << QString(10, w) + QStringLiteral(" ÄÖÜ") + QString(11, w);
    }
    // When both fonts share the widest letter, the two pairs are equal and only two names remain
    // instead of four.
    names.removeDuplicates();
    // Q_ASSERT is checked only in debug builds.
    for (const QString& n : names)
        Q_ASSERT(n.size() == 25);
    return names;
}

// The lines `text` takes in `font`, wrapped at blanks in `width` pixels.
int linesOf(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    int lines = 0;
    // Each createLine takes as much text as fits the width set on it, and the loop stops when no
    // text is left, so the count is the number of wrapped lines.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Each entry of the list whole on one line in the room its row gives, no
// scroll bar sideways.
QStringList entriesCut(ListBox* list)
{
    QStringList bad;
    // Lets pending layout run, so the scroll bar's visibility and the row rectangles are current.
    QApplication::processEvents();
    if (list->horizontalScrollBar()->isVisible())
        bad << list->objectName() + QStringLiteral(": a scroll bar sideways");
    // The focus frame's margin plus one pixel is taken off each side: with a margin of 2, a 200 px
    // row leaves 194 px.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int i = 0; i < list->ListCount(); ++i) {
        const QRect row = list->visualItemRect(list->item(i));
        // Intersecting with the viewport means a row wider than the visible area counts only the
        // part that can be seen.
        const QRect room = row.adjusted(margin, 0, -margin, 0).intersected(list->viewport()->rect().adjusted(margin, 0, -margin, 0));
        const QFont f = list->entryFont(i);
        const QFontMetrics fm(f);
        const int need = fm.horizontalAdvance(list->List(i));
        // An entry fails when its text is wider than the room, when its font is taller than the
        // row, or when the list has shrunk its type below 4.5 points.
        if (need > room.width() || fm.height() > row.height() || QFontInfo(f).pointSizeF() < 4.5)
            bad << QStringLiteral("%1: \"%2\" needs %3 px in %4 pt, has %5 px")
                       .arg(list->objectName(), list->List(i)).arg(need).arg(QFontInfo(f).pointSizeF()).arg(room.width());
    }
    return bad;
}

// The do-while makes the macro a single statement; since QVERIFY2 returns on failure, it may only
// be used directly inside a test function.
#define WHOLE(list)                                                           \
    do {                                                                      \
        const QStringList bad = entriesCut(list);                             \
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; ")))); \
    } while (false)

// The room a line edit gives its text.
int lineEditRoom(QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    // Sets the frame width as the line edit does for itself, so the style reports the same
    // contents rectangle; a frameless edit gets a width of 0.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    // For example, a 200 px contents rectangle with no text margins leaves 196 px.
    return r.width() - m.left() - m.right() - 2 * 2; // the line edit's own margin on either side
}

// Captions that come closer than 4 pixels to their button's side edges, or
// closer than 2 to its top or bottom.
QStringList captionsAtTheEdge(QWidget* window)
{
    QStringList bad;
    for (Button* b : window->findChildren<Button*>()) {
        // Only shown buttons of this window that have a caption are measured.
        if (b->window() != window || !b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        const QFontMetrics fm(b->captionFont());
        const int w = fm.horizontalAdvance(b->text());
        // With a centred caption, (width - text) / 2 is the room on each side: a 100 px button
        // with 93 px of text leaves 3 and fails. The top and bottom test applies only to buttons
        // without a picture.
        if ((b->width() - w) / 2 < 4 || ((b->height() - fm.height()) / 2 < 2 && b->picture().isNull()))
            bad << QStringLiteral("%1: \"%2\" is %3x%4 in %5x%6")
                       .arg(describe(b), b->text()).arg(w).arg(fm.height()).arg(b->width()).arg(b->height());
    }
    return bad;
}

// Same shape as WHOLE, for captions.
#define CLEAR_CAPTIONS(window)                                               \
    do {                                                                     \
        const QStringList bad = captionsAtTheEdge(window);                   \
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; ")))); \
    } while (false)

} // namespace

class ScreensTest : public QObject {
    Q_OBJECT
private slots:
    void clearLeftOfButtons_data();
    void clearLeftOfButtons();
    void beetleBesideTheButtons_data();
    void beetleBesideTheButtons();
    void selectionBeetle();
    void registrationBeetle();
    void loginListsShowTheLongestNames();
    void administrationShowsTheLongestNames();
    void editorsShowTheLongestNames();
    void classmatesListShowsTheLongestNames();
    void classmatesCaptionShowsTheLongestName();
    void captionsKeepClearOfTheEdges_data();
    void captionsKeepClearOfTheEdges();
    void dialogCaptionsKeepClearOfTheEdges();
};

// Each row gives the beetle's drawn rectangle, the limits of its walk for the left edge, and the
// buttons. In "over it: right of it, nearer" the beetle spans 80..129 over a button at 10..109:
// right of it is 110, 30 away, while left of it would be -40, outside the walk, so the answer is
// 110. In "gap too narrow" the 30 px gap at 140..169 cannot take the 50 px beetle, and -50 on the
// left is below 100, so it goes right to 210.
void ScreensTest::clearLeftOfButtons_data()
{
    QTest::addColumn<QRect>("beetle");
    QTest::addColumn<int>("minLeft");
    QTest::addColumn<int>("maxLeft");
    QTest::addColumn<QList<QRect>>("buttons");
    QTest::addColumn<int>("expected"); // -1: no place
    const QList<QRect> back{QRect(10, 10, 100, 70)};
    QTest::newRow("clear where drawn") << QRect(300, 60, 50, 20) << 0 << 500 << back << 300;
    // Kept at 300 even though the walk ends at 100: a clear drawn place is not moved.
    QTest::newRow("clear, off its walk") << QRect(300, 60, 50, 20) << 0 << 100 << back << 300;
    QTest::newRow("button in another row") << QRect(50, 100, 50, 20) << 0 << 500 << back << 50;
    QTest::newRow("over it: right of it, nearer") << QRect(80, 60, 50, 20) << 0 << 500 << back << 110;
    QTest::newRow("over it: left of it, nearer") << QRect(20, 60, 50, 20) << 0 << 500 << QList<QRect>{QRect(60, 10, 100, 70)} << 10;
    // The beetle's bottom row, 80, is the button's top row, and sharing that row counts as
    // meeting.
    QTest::newRow("touching its top row") << QRect(50, 60, 50, 21) << 0 << 500 << QList<QRect>{QRect(10, 80, 100, 70)} << 110;
    QTest::newRow("walk ends at the button") << QRect(80, 60, 50, 20) << 0 << 100 << back << -1;
    QTest::newRow("between two buttons") << QRect(200, 60, 50, 20) << 0 << 500
                                         << QList<QRect>{QRect(0, 50, 140, 40), QRect(230, 50, 40, 40)} << 180;
    QTest::newRow("gap too narrow") << QRect(150, 60, 50, 20) << 100 << 250
                                    << QList<QRect>{QRect(0, 50, 140, 40), QRect(170, 50, 40, 40)} << 210;
}

// The beetle stays where its jump put it when that is clear of every button,
// else it takes the nearest clear place of its walk.
void ScreensTest::clearLeftOfButtons()
{
    QFETCH(QRect, beetle);
    QFETCH(int, minLeft);
    QFETCH(int, maxLeft);
    QFETCH(QList<QRect>, buttons);
    QFETCH(int, expected);
    // No place maps to -1; a found place is checked again by shifting the beetle sideways to it.
    const std::optional<int> left = clearLeft(beetle, minLeft, maxLeft, buttons);
    QCOMPARE(left.value_or(-1), expected);
    if (left)
        for (const QRect& b : buttons)
            QVERIFY(!b.intersects(beetle.translated(*left - beetle.left(), 0)));
}

void ScreensTest::beetleBesideTheButtons_data()
{
    QTest::addColumn<int>("slot");
    // One row per slot, named by its index and its window.
    for (int k = 0; k < kSlots; ++k)
        QTest::addRow("slot %d %s", k, slotTable()[k].window) << k;
}

// Every exercise and extra, laid out and its beetle clicked for draws over
// the whole range: the beetle lies over no shown button and under none, on
// the first page and the next.
void ScreensTest::beetleBesideTheButtons()
{
    QFETCH(int, slot);
    Session s;
    Form2& f = Forms::get<Form2>();
    // Picks the slot on the selection window and opens it, as a child would.
    f.Label2_Click(slot);
    f.Command1_Click();
    Form* w = Forms::find(QString::fromLatin1(slotTable()[slot].window));
    QVERIFY(w && w->isVisible());
    auto* beetle = w->findChild<PictureBox*>(QString::fromUtf8("Käfer"));
    QVERIFY(beetle);
    auto check = [&](const QString& when) {
        const QStringList bad = buttonsMet(w);
        QVERIFY2(bad.isEmpty(), qPrintable(when + QStringLiteral(": ") + bad.join(QStringLiteral("; "))));
    };
    for (int page = 0; page < 2; ++page) {
        for (float r : kDraws) {
            // The queue is emptied and the fallback set to r, so both the layout and the click run
            // with draw r.
            s.env.random.queue.clear();
            s.env.random.fallback = r;
            // Called directly to lay the window out again with the new draw.
            w->Form_Activate();
            // Nine significant digits tell the last draw, 0.99999994, apart from 1.
            check(QStringLiteral("page %1, laid out with %2").arg(page).arg(double(r), 0, 'g', 9));
            // Stands for a child clicking the beetle, which makes it jump.
            emit beetle->clicked();
            check(QStringLiteral("page %1, clicked with %2").arg(page).arg(double(r), 0, 'g', 9));
        }
        auto* next = w->findChild<QAbstractButton*>(QStringLiteral("Command3"));
        // A window without a visible next-page button is checked on its first page only.
        if (!next || !next->isVisibleTo(w))
            break;
        next->click();
        check(QStringLiteral("next page"));
    }
}

void ScreensTest::selectionBeetle()
{
    Session s;
    Form2& f = Forms::get<Form2>();
    QVERIFY(f.Kaefer->isVisible());
    for (float r : kDraws) {
        // One queued draw per click.
        s.env.random.queue = {r};
        f.Kaefer_Click();
        const QStringList bad = buttonsMet(&f);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; "))));
    }
}

void ScreensTest::registrationBeetle()
{
    Session s;
    NamenEingeben& d = Forms::get<NamenEingeben>();
    d.ShowModal();
    QVERIFY(d.isVisible());
    const QStringList bad = buttonsMet(&d);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; "))));
}

// The login window with groups and children of the longest names.
void ScreensTest::loginListsShowTheLongestNames()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    // "Ida" adds a short name beside the widest ones.
    const QStringList names = widestNames() + QStringList{QStringLiteral("Ida")};
    env.makeDataFolder(names, names);
    G().Programmordner = QStringLiteral(ZPB_CONTENT_DIR);
    Form1& login = Forms::get<Form1>();
    login.Show();
    // One entry per group.
    QCOMPARE(login.List1->ListCount(), names.size());
    for (int g = 0; g < names.size(); ++g) {
        login.List1->setListIndex(g);
        QCOMPARE(login.List2->ListCount(), names.size());
        login.List2->setListIndex(g);
        // Both lists are checked after every group selection.
        WHOLE(login.List1);
        WHOLE(login.List2);
    }
    // Unloads every form so the next test starts without them.
    Forms::unloadAll();
}

void ScreensTest::administrationShowsTheLongestNames()
{
    Session s;
    Form17& a = Forms::get<Form17>();
    a.ShowModal();
    QVERIFY(a.isVisible());
    for (const QString& n : widestNames()) {
        a.List1->AddItem(n);
        a.List2->AddItem(n);
    }
    WHOLE(a.List1);
    WHOLE(a.List2);
    // At its own size the lists take the names in the window's own type.
    if (a.screen()->availableGeometry().width() >= a.width() + 100 && a.screen()->availableGeometry().height() >= a.height() + 100)
        for (ListBox* l : {a.List1, a.List2})
            for (int i = 0; i < l->ListCount(); ++i)
                QCOMPARE(l->entryFont(i), l->font());
}

void ScreensTest::editorsShowTheLongestNames()
{
    Session s;
    for (ListenEditor* e : std::initializer_list<ListenEditor*>{&Forms::get<Klassen>(), &Forms::get<Namen>()}) {
        e->ShowModal();
        QVERIFY(e->isVisible());
        // The whole window, frame included, must lie on the screen.
        QVERIFY(e->screen()->geometry().contains(e->frameGeometry()));
        for (const QString& n : widestNames()) {
            e->List1->AddItem(n);
            e->Text1->setText(n);
            // The text must fit the room the line edit gives, as measured by lineEditRoom.
            const int need = e->Text1->fontMetrics().horizontalAdvance(n);
            QVERIFY2(need <= lineEditRoom(e->Text1), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3").arg(n).arg(need).arg(lineEditRoom(e->Text1))));
        }
        WHOLE(e->List1);
        // The list in its own type.
        for (int i = 0; i < e->List1->ListCount(); ++i)
            QCOMPARE(e->List1->entryFont(i), e->List1->font());
        // Hidden before the next editor is shown modally.
        e->Hide();
    }
}

// The classmates' list wraps a name too long for a line: every line of it
// in the list's width, no scroll bar sideways.
void ScreensTest::classmatesListShowsTheLongestNames()
{
    Session s;
    Form2& f = Forms::get<Form2>();
    f.Label2_Click(14);
    f.Command1_Click();
    Form14& w = Forms::get<Form14>();
    QVERIFY(w.isVisible());
    for (const QString& n : widestNames())
        w.List2->AddItem(n);
    QApplication::processEvents();
    // Long names must wrap instead of widening the list.
    QVERIFY(!w.List2->horizontalScrollBar()->isVisible());
    const QFontMetrics fm = w.List2->fontMetrics();
    for (int i = 0; i < w.List2->ListCount(); ++i) {
        const QRect item = w.List2->visualItemRect(w.List2->item(i));
        const QRect text = item.adjusted(3, 0, -3, 0);
        // TextWrapAnywhere lets a name with no blank break inside itself; the wrapped text must
        // fit the row inset by 3 px on each side.
        const QRect need = fm.boundingRect(text, Qt::TextWordWrap | Qt::TextWrapAnywhere, w.List2->List(i));
        QVERIFY2(item.right() < w.List2->viewport()->width() && need.width() <= text.width() && need.height() <= text.height(),
                 qPrintable(w.List2->List(i)));
    }
}

// A child of the longest name logs in: the classmates' caption on the
// selection window shows the name whole, in type a child reads, taking its
// second line (broken inside the name where it must) before smaller type.
void ScreensTest::classmatesCaptionShowsTheLongestName()
{
    // Each name gets its own environment and login, and unloadAll at the end clears the forms for
    // the next name.
    for (const QString& name : widestNames()) {
        TestEnv env;
        FakeAudio audio;
        audio.install();
        env.makeDataFolder({QStringLiteral("Klasse 1")}, {name});
        G().Programmordner = QStringLiteral(ZPB_CONTENT_DIR);
        G().SeitenProStreich = kSeitenProStreich;
        Form1& login = Forms::get<Form1>();
        login.Show();
        login.List1->setListIndex(0);
        login.List2->setListIndex(0);
        login.Command1_Click();
        Form2& f = Forms::get<Form2>();
        QVERIFY(f.isVisible());
        WrapAnywhereLabel* caption = f.Label2[14];
        QVERIFY(caption->text().startsWith(name));
        f.Command4_Click(); // the column "können"
        QVERIFY(caption->isVisible());
        const QFontMetrics fm(caption->font());
        const QString shown = caption->shownText();
        // Measured with the caption's own alignment and word wrap, on its shown text.
        const QRect need = fm.boundingRect(caption->textRect(), int(caption->alignment()) | Qt::TextWordWrap, shown);
        const QString sizes = QStringLiteral("\"%1\" in %2 pt (lines of %7 px) needs %3x%4, has %5x%6")
                                  .arg(caption->text()).arg(QFontInfo(caption->font()).pointSizeF())
                                  .arg(need.width()).arg(need.height()).arg(caption->textRect().width()).arg(caption->textRect().height())
                                  .arg(fm.lineSpacing());
        QVERIFY2(QFontInfo(caption->font()).pointSizeF() >= kCaptionSmallestPoints, qPrintable(sizes));
        // The shown text must be the name with only zero-width spaces (U+200B) inserted as break
        // points.
        QCOMPARE(QString(shown).remove(QChar(0x200B)), caption->text());
        QVERIFY2(caption->textRect().contains(need), qPrintable(sizes));
        // At most two lines within the caption's text width.
        QVERIFY2(linesOf(shown, caption->font(), caption->textRect().width()) <= 2, qPrintable(sizes));
        QVERIFY2(f.Frame3->contentsRect().contains(caption->geometry()), qPrintable(sizes));
        // Prints the sizes for each screen size, even when all checks pass.
        qInfo().noquote() << sizes;
        Forms::unloadAll();
    }
}

void ScreensTest::captionsKeepClearOfTheEdges_data()
{
    QTest::addColumn<int>("slot");
    for (int k = 0; k < kSlots; ++k)
        QTest::addRow("slot %d %s", k, slotTable()[k].window) << k;
}

void ScreensTest::captionsKeepClearOfTheEdges()
{
    QFETCH(int, slot);
    Session s;
    Form2& f = Forms::get<Form2>();
    // The selection window and then the exercise window it opens are both checked.
    CLEAR_CAPTIONS(&f);
    f.Label2_Click(slot);
    f.Command1_Click();
    Form* w = Forms::find(QString::fromLatin1(slotTable()[slot].window));
    QVERIFY(w && w->isVisible());
    CLEAR_CAPTIONS(w);
}

void ScreensTest::dialogCaptionsKeepClearOfTheEdges()
{
    Session s;
    Form1& login = Forms::get<Form1>();
    login.Show();
    CLEAR_CAPTIONS(&login);
    login.Hide();
    QList<Form*> shown{&Forms::get<frmSplash>(), &Forms::get<Passwort>(), &Forms::get<NamenEingeben>(),
                       &Forms::get<Form24>(),    &Forms::get<Klassen>(),  &Forms::get<Namen>(),
                       &Forms::get<Impressum>(), &Forms::get<frmVolume>(), &Forms::get<Form17>()};
    // Shows the message form, so it is already visible below and is not shown modally again.
    showMessage(QStringLiteral("Prima!"), 100, 100);
    shown << &Forms::get<Meldung>();
    for (Form* w : shown) {
        // Forms that are already visible, such as Meldung, are checked as they are.
        if (!w->isVisible())
            w->ShowModal();
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        CLEAR_CAPTIONS(w);
        // Hidden before the next form is shown.
        w->Hide();
    }
}

int main(int argc, char** argv)
{
    // The offscreen screen is fixed for a process: one run per screen size.
    const QByteArray size = qgetenv("ZPB_SCREEN");
    // Without ZPB_SCREEN, this process only starts the tests again once per screen size and
    // returns how many runs failed, 0 when all pass.
    if (size.isEmpty()) {
        QCoreApplication app(argc, argv);
        int failed = 0;
        for (const char* screen : {"800x600", "1024x768", "1280x1024", "1920x1080"}) {
            QProcessEnvironment vars;
            vars.insert(QStringLiteral("ZPB_SCREEN"), QString::fromLatin1(screen));
            // mid(1) drops the program name, so the remaining arguments, such as chosen test
            // functions, go to each run.
            failed += !runAgain(app.arguments().mid(1), vars);
        }
        return failed;
    }
    const QList<QByteArray> wh = size.split('x');
    // The temporary folder, and the configuration file in it, lives until main returns, so the
    // whole run can use it.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    // A size not of the form "WxH", or a file that cannot be written, ends the run with 1.
    if (wh.size() != 2 || !f.open(QIODevice::WriteOnly))
        return 1;
    // Describes one screen of the requested size at 96 dpi with a pixel ratio of 1 and no window
    // frame margins.
    f.write(QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(QString::fromLatin1(wh[0]), QString::fromLatin1(wh[1]))
                .toUtf8());
    f.close();
    // Must be set before QApplication is constructed, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    ScreensTest t;
    // argc and argv are passed on, so command-line test options apply in this child run.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screens.moc"
