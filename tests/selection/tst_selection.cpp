/*
 * Checks the selection window (Form2) and its layout helpers. The pure functions firstLayout and
 * kaeferLeft are tested on their own: they turn a window size in twips and a SelectionSizes into
 * positions. The other tests build a Window fixture and drive Form2 in one of two ways, either by
 * calling its handlers directly or, in pressesOnTheScreen, by clicking whatever widget lies at a
 * point. They then check visibility, label highlighting, button choice and the shared G() state.
 * preloadBeforeAnyLogin needs no fixture and checks which forms exist, hidden, once the login form
 * is shown.
 */
#include "admin/form17.h"
#include "extras/form18.h"
#include "extras/form20.h"
#include "extras/form21.h"
#include "extras/form22.h"
#include "matching/form11.h"
#include "matching/form12.h"
#include "matching/form19.h"
#include "matching/form7.h"
#include "matching/form8.h"
#include "reading/form10.h"
#include "reading/form15.h"
#include "reading/form16.h"
#include "reading/form23.h"
#include "reading/form3.h"
#include "reading/form4.h"
#include "reading/form5.h"
#include "reading/form9.h"
#include "selection/form2.h"
#include "selection/layout.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "support/testenv.h"
#include "voice/form13.h"
#include "voice/form14.h"
#include "voice/form6.h"

#include <QImage>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    void firstLayout_data();
    void firstLayout();
    void beetleRange();
    void preloadBeforeAnyLogin();
    void episodeChoice();
    void missingMiniPicture();
    void hover();
    void columnsAndBackground();
    void layoutOnlyOnce();
    void logout();
    void pressesOnTheScreen_data();
    void pressesOnTheScreen();
};

// Each row gives W and H as the row's pixel size times 15 (1024 × 15 = 15360), plus the expected
// origin (x0, y0) of command5 and the expected left edge of label1.
void SelectionTest::firstLayout_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("y0");
    QTest::addColumn<double>("label1Left");
    QTest::newRow("1024 x 768") << 15360.0 << 11520.0 << 2022.5 << 1827.0 << 6347.5;
    // Only H differs from the first row, so x0 and label1Left stay the same while y0 moves up from
    // 1827 to 1495.
    QTest::newRow("low: buttons 200 below zurück") << 15360.0 << 6000.0 << 2022.5 << 1495.0 << 6347.5;
    // 800 x 600: below zurück the list would end under the screen; it ends on its edge.
    QTest::newRow("800 x 600: list up to the bottom edge") << 12000.0 << 9000.0 << 342.5 << 9000.0 - 1635 - 2441 - 3525 << 4667.5;
    // Here x0 is negative: the block starts 2657.5 left of the window edge, yet label1 still sits
    // at 1975.
    QTest::newRow("narrow: title 200 right of zurück") << 6000.0 << 11520.0 << -2657.5 << 1827.0 << 1975.0;
}

// Every element is checked as an offset from command5's origin. image2 is 1635 below it, list1
// sits below image2, command2 to command4 are 3455, 5830 and 7845 to the right, frame is 1700
// below, and the beetle row is 465 above. zurück (command6) is at (200, 200) in every row.
void SelectionTest::firstLayout()
{
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(double, x0);
    QFETCH(double, y0);
    QFETCH(double, label1Left);
    SelectionSizes s;
    // Fixing image2H makes the list top y0 + 4076. In the 800 x 600 row that is 9000 − 3525 =
    // 5475, leaving the list 3525 to the bottom edge.
    s.image2H = 2441;
    const SelectionLayout l = zpb::firstLayout(W, H, s);
    QCOMPARE(l.command6.left, 200.0);
    QCOMPARE(l.command6.top, 200.0);
    QCOMPARE(l.command5.left, x0);
    QCOMPARE(l.command5.top, y0);
    QCOMPARE(l.image2.left, x0);
    QCOMPARE(l.image2.top, y0 + 1635);
    QCOMPARE(l.list1.top, y0 + 1635 + 2441);
    QCOMPARE(l.command2.left, x0 + 3455);
    QCOMPARE(l.command3.left, x0 + 5830);
    QCOMPARE(l.command4.left, x0 + 7845);
    QCOMPARE(l.command2.top, y0);
    QCOMPARE(l.command4.top, y0);
    QCOMPARE(l.frame.left, x0 + 3455);
    QCOMPARE(l.frame.top, y0 + 1700);
    QCOMPARE(l.command1.left, x0 + 9860);
    QCOMPARE(l.label1.left, label1Left);
    QCOMPARE(l.label1.top, y0 + 1700);
    QCOMPARE(l.kaeferTop, y0 - 465);
}

// kaeferLeft spreads a fraction from 0 up to just under 1 across 8730 twips from the given left.
// 0.99999 × 8730 = 8729.91, and the exact compare against +8729 shows the result is cut to a whole
// twip.
void SelectionTest::beetleRange()
{
    SelectionSizes s;
    QCOMPARE(kaeferLeft(0.0, 2022.5, s), 2022.5);
    QCOMPARE(kaeferLeft(0.99999, 2022.5, s), 2022.5 + 8729);
    QCOMPARE(zpb::firstLayout(15360, 11520, s).kaeferSpan, 8730.0);
}

// Showing the login form and fetching Form2 must leave every listed form loaded but hidden. Form23
// must stay unloaded.
void SelectionTest::preloadBeforeAnyLogin()
{
    TestEnv env;
    Forms::get<Form1>().Show();
    Forms::get<Form2>();
    const QList<Form*> preloaded{
        &Forms::get<Form3>(),  &Forms::get<Form4>(),  &Forms::get<Form5>(),  &Forms::get<Form6>(),
        &Forms::get<Form7>(),  &Forms::get<Form8>(),  &Forms::get<Form9>(),  &Forms::get<Form10>(),
        &Forms::get<Form11>(), &Forms::get<Form12>(), &Forms::get<Form13>(), &Forms::get<Form14>(),
        &Forms::get<Form15>(), &Forms::get<Form16>(), &Forms::get<Form18>(), &Forms::get<Form19>(),
        &Forms::get<Form20>(), &Forms::get<Form21>(), &Forms::get<Form22>(), &Forms::get<Form2>()};
    // On failure the form's objectName names which form was already shown.
    for (Form* w : preloaded)
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    QVERIFY(!Forms::isLoaded<Form23>());
    QVERIFY(Forms::get<Form1>().isVisible());

    // Form6's Timer1 must not run while the form is only preloaded.
    QVERIFY(!Forms::get<Form6>().Timer1->isActive()); // its poll waits until it is shown
    // The three reward viewers start their 1 s Timer1 at load, even though they are hidden.
    for (RewardViewer* v : {static_cast<RewardViewer*>(&Forms::get<Form20>()), static_cast<RewardViewer*>(&Forms::get<Form21>()),
                            static_cast<RewardViewer*>(&Forms::get<Form22>())}) {
        QVERIFY(v->Timer1->isActive());
        QCOMPARE(v->Timer1->interval(), 1000);
    }
    // Allows up to three ticks of that timer for Form22's Tag to move off 1.
    QTRY_VERIFY_WITH_TIMEOUT(Forms::get<Form22>().Tag != 1, 3000);

    // Every listed "next" button, including Form7's Command4, must match the size of Form3's
    // Command3.
    const QSize face = Forms::get<Form3>().Command3->size();
    const QList<Button*> next{
        Forms::get<Form4>().Command3,  Forms::get<Form5>().Command3,  Forms::get<Form6>().Command3,
        Forms::get<Form7>().Command3,  Forms::get<Form7>().Command4,  Forms::get<Form8>().Command3,
        Forms::get<Form9>().Command3,  Forms::get<Form10>().Command3, Forms::get<Form11>().Command3,
        Forms::get<Form12>().Command3, Forms::get<Form13>().Command3, Forms::get<Form14>().Command3,
        Forms::get<Form15>().Command3, Forms::get<Form16>().Command3, Forms::get<Form19>().Command3,
        Forms::get<Form20>().Command3, Forms::get<Form21>().Command3, Forms::get<Form22>().Command3};
    for (Button* b : next)
        QCOMPARE(b->size(), face);
    for (Form* w : QList<Form*>{&Forms::get<Form17>(), &Forms::get<Form18>(), &Forms::get<Form2>(), &Forms::get<Form13>()})
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
}

namespace {
// Sets up Form2 over a fresh data folder. SeitenProStreich is assigned before Form2 is first
// fetched, and Spielstand is reset only after that.
struct Window {
    TestEnv env;
    Form2* f;
    Window()
    {
        env.makeDataFolder();
        G().SeitenProStreich = kSeitenProStreich;
        for (int e = 1; e <= 7; ++e) {
            // Each picture is 100 wide and 50 + 10·e high, from 60 for episode 1 to 120 for
            // episode 7. List index i shows Streich_(i+1).jpg.
            QImage img(100, 50 + 10 * e, QImage::Format_RGB32); // a different height per episode
            img.fill(Qt::blue);
            QDir().mkpath(env.programDir + "/Bilder/Mini");
            img.save(env.programDir + QString("/Bilder/Mini/Streich_%1.jpg").arg(e), "JPG");
        }
        f = &Forms::get<Form2>();
        G().Spielstand = Ausgangszustand();
    }
};
} // namespace

// Picks a label in episode 0, then switches to episode 4. The switch must reset Uebung to −1, hide
// the start button, and clear every highlight and hover picture across all 21 labels.
void SelectionTest::episodeChoice()
{
    Window w;
    Form2& f = *w.f;
    f.List1->setListIndex(0);
    f.Command2_Click();
    f.Label2_MouseMove(3);
    f.Label2_Click(3);
    QVERIFY(!f.Command1->isHidden());
    // Marks episode 4, slot 5 as 2, so its shape turns green. Slot 7 keeps the starting state,
    // which shows red.
    G().Spielstand[4][5][0] = 2;
    f.List1->setListIndex(4);
    QCOMPARE(G().Streich, int16_t(4));
    QCOMPARE(G().Uebung, int16_t(-1));
    QVERIFY(f.Command1->isHidden());
    for (int i = 0; i < 21; ++i) {
        QVERIFY(!f.labelHighlighted(i));
        QVERIFY(f.Image1[i]->isHidden());
        QVERIFY(!f.Shape1[i]->isHidden());
    }
    QCOMPARE(f.Shape1[5]->FillColor(), kGruen);
    QCOMPARE(f.Shape1[7]->FillColor(), kRot);
    QVERIFY(!f.Frame1->isHidden()); // the open column stays open
    // The mini picture keeps its aspect ratio at the list's width (100 x 100 here).
    QCOMPARE(f.Image2->width(), f.List1->width());
    // List index 4 loads Streich_5.jpg, which is 100 × 100. Scaled to the list's width it stays
    // square.
    QCOMPARE(f.Image2->height(), f.List1->width());
    QVERIFY(!f.Image2->isHidden());
}

// Both a missing file (index 2) and an unreadable one (index 3) hide Image2, but the episode is
// still taken over into Streich.
void SelectionTest::missingMiniPicture()
{
    Window w;
    QFile::remove(w.env.programDir + "/Bilder/Mini/Streich_3.jpg");
    TestEnv::writeBytes(w.env.programDir + "/Bilder/Mini/Streich_4.jpg", "kaputt");
    w.f->List1->setListIndex(2);
    QVERIFY(w.f->Image2->isHidden());
    QCOMPARE(G().Streich, int16_t(2));
    w.f->List1->setListIndex(3);
    QVERIFY(w.f->Image2->isHidden());
    QCOMPARE(G().Streich, int16_t(3));
    w.f->List1->setListIndex(0);
    QVERIFY(!w.f->Image2->isHidden());
}

// Hovering a label shows only that label's Image1. Moving over an empty part of a frame clears the
// picture, Frame4 leaves it alone, and a clicked label's picture survives both later hovers and
// unsichtbar.
void SelectionTest::hover()
{
    Window w;
    Form2& f = *w.f;
    f.List1->setListIndex(0);
    auto visible = [&] {
        QList<int> v;
        for (int i = 0; i < 21; ++i)
            if (!f.Image1[i]->isHidden())
                v << i;
        return v;
    };
    f.Label2_MouseMove(3);
    QCOMPARE(visible(), QList<int>{3});
    f.Label2_MouseMove(7);
    QCOMPARE(visible(), QList<int>{7});
    auto moveOver = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseMove, QPointF(w->width() - 2, w->height() - 2), w->mapToGlobal(QPointF(w->width() - 2, w->height() - 2)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    f.Command5_Click();
    f.Label2_MouseMove(17);
    moveOver(f.Frame4); // no handler there: the picture stays
    QCOMPARE(visible(), QList<int>{17});
    f.Command2_Click();
    f.Label2_MouseMove(3);
    moveOver(f.Frame1); // the free part of a frame
    QCOMPARE(visible(), QList<int>{});

    f.Label2_MouseMove(3);
    f.Label2_Click(3);
    f.Label2_MouseMove(7);
    QCOMPARE(visible(), QList<int>{3});
    f.unsichtbar();
    QCOMPARE(visible(), QList<int>{3});
}

// Image3 covers the whole form as its background. Clicking it closes the open column and unchooses
// its button, except for Extras (Frame4), which stays open.
void SelectionTest::columnsAndBackground()
{
    Window w;
    Form2& f = *w.f;
    f.List1->setListIndex(0);
    f.Command2_Click();
    f.Label2_Click(2);
    f.Command3_Click();
    QVERIFY(f.Frame1->isHidden());
    QVERIFY(!f.Frame2->isHidden());
    QVERIFY(f.Command1->isHidden());
    QCOMPARE(G().Uebung, int16_t(2));
    QVERIFY(f.labelHighlighted(2));
    QVERIFY(Form2::buttonChosen(f.Command3));
    QVERIFY(!Form2::buttonChosen(f.Command2));

    f.Image3_Click();
    QVERIFY(f.Frame2->isHidden());
    QVERIFY(!Form2::buttonChosen(f.Command3));

    f.Command5_Click();
    f.Label2_Click(18);
    f.Image3_Click();
    QVERIFY(!f.Frame4->isHidden()); // Extras stays open
    QVERIFY(Form2::buttonChosen(f.Command5));
    QVERIFY(f.Command1->isHidden());

    // The start button stands centred on the chosen label's row.
    f.Label2_Click(13);
    // Label2 positions are relative to their frame, so the frame's y is added before comparing
    // centres.
    QCOMPARE(f.Command1->y() + f.Command1->height() / 2,
             f.Frame1->y() + f.Label2[13]->y() + f.Label2[13]->height() / 2);
}

// The layout is computed once, on the first Show (LayoutFertig). A later Show after picking
// episode 6, whose picture is 120 high, must not move List1.
void SelectionTest::layoutOnlyOnce()
{
    Window w;
    Form2& f = *w.f;
    f.List1->setListIndex(0);
    f.Show();
    QCOMPARE(f.LayoutFertig, True);
    // Widgets sit on whole pixels, so the 200-twip left edge only has to match within one pixel's
    // worth of twips.
    QVERIFY(qAbs(twLeft(f.Command6) - 200.0) < twipsPerPixel());
    QCOMPARE(f.Image3->size(), f.size());
    const QPoint list = f.List1->pos();
    f.List1->setListIndex(6); // another mini picture height
    f.Hide();
    f.Show();
    QCOMPARE(f.List1->pos(), list);
}

// zurück must save the changed dot, return to the login window and close the Werkstatt column, all
// without any message.
void SelectionTest::logout()
{
    Window w;
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";
    QVERIFY(SpielstandLaden()); // the login's read
    Form2& f = *w.f;
    f.List1->setListIndex(0);
    f.Show();
    f.Command4_Click();
    G().Spielstand[0][3][0] = 2;
    f.Command6_Click();
    QVERIFY(f.isHidden());
    QVERIFY(Forms::get<Form1>().isVisible());
    QVERIFY(f.Frame3->isHidden());
    QVERIFY(!Form2::buttonChosen(f.Command4));
    // Clearing the in-memory state first shows that the 2 read back comes from the file written by
    // zurück.
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[0][3][0], int16_t(2));
    QVERIFY(w.env.messages.isEmpty());
}

namespace {
// A press at the centre of `target` as the screen takes it: on whatever
// lies there. False when something else lies over that point.
bool pressCentre(Form2& f, QWidget* target)
{
    // The target's centre is mapped into f's coordinates so that childAt returns the widget
    // actually on top at that point.
    const QPoint at = f.mapFromGlobal(target->mapToGlobal(target->rect().center()));
    QWidget* hit = f.childAt(at);
    if (hit != target)
        return false;
    // The click goes to the widget that was hit, at the same point expressed in that widget's own
    // coordinates.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&f, at));
    return true;
}
} // namespace

// The four columns split the 21 labels into slots 0–4, 5–9, 10–14 and 15–20.
void SelectionTest::pressesOnTheScreen_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("schnuppern") << 0 << 0 << 4;
    QTest::newRow("üben") << 1 << 5 << 9;
    QTest::newRow("können") << 2 << 10 << 14;
    QTest::newRow("Extras") << 3 << 15 << 20;
}

// A child's presses on the shown window: the column's button opens its
// column, each label pressed in turn chooses its exercise, and the start
// button stands free beside it. The previous choice's start button is still
// there while the next label is pressed.
void SelectionTest::pressesOnTheScreen()
{
    QFETCH(int, column);
    QFETCH(int, first);
    QFETCH(int, last);
    Window w;
    Form2& f = *w.f;
    f.List1->setListIndex(0);
    f.Show();
    Button* const buttons[] = {f.Command2, f.Command3, f.Command4, f.Command5};
    QGroupBox* const frames[] = {f.Frame1, f.Frame2, f.Frame3, f.Frame4};
    // Opening a column must show only its frame and mark only its button as chosen.
    QVERIFY(pressCentre(f, buttons[column]));
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(frames[c]->isVisible(), c == column);
        QCOMPARE(Form2::buttonChosen(buttons[c]), c == column);
    }
    for (int slot = first; slot <= last; ++slot) {
        QVERIFY2(pressCentre(f, f.Label2[slot]), qPrintable(f.Label2[slot]->text()));
        QCOMPARE(G().Uebung, int16_t(slot));
        QVERIFY(f.labelHighlighted(slot));
        QVERIFY(f.Command1->isVisible());
        const QPoint start = f.mapFromGlobal(f.Command1->mapToGlobal(f.Command1->rect().center()));
        // The start button must be the topmost widget at its own centre, so no label or frame
        // covers it.
        QCOMPARE(f.childAt(start), static_cast<QWidget*>(f.Command1));
        QCOMPARE(f.Command1->y() + f.Command1->height() / 2, frames[column]->y() + f.Label2[slot]->y() + f.Label2[slot]->height() / 2);
    }
}

QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
