/*
 * Exercises the form framework through three small test forms and the ListBox, PictureBox and
 * Button controls. Forms::get creates a form on first use, and the shows, modal shows, hides and
 * unloads that follow call the forms' Form_Load, Form_Activate and Form_QueryUnload overrides. The
 * load and activate overrides append to the shared g_log, so several tests compare whole call
 * sequences. Each test first builds a TestEnv, and init clears the log before every test. The
 * later tests check Click signalling, picture loading, twip conversion, scripted message-box
 * answers and how a disabled picture button looks.
 */
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "support/testenv.h"

#include <QAbstractEventDispatcher>
#include <QImage>
#include <QTimer>
#include <QWindow>
#include <xcb/xcb.h>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Load and activate events in the order they happened, compared as a whole list, so an extra or
// missing activation fails a test.
QStringList g_log;
}

class FormA : public Form {
    Q_OBJECT
public:
    // Counts Form_Load calls, so a test can show that a second Forms::get does not load the form
    // again.
    int loads = 0;
    void Form_Load() override { ++loads; g_log << "A.load"; }
    void Form_Activate() override { g_log << "A.activate"; }
};

class FormB : public Form {
    Q_OBJECT
public:
    void Form_Load() override { g_log << "B.load"; }
    void Form_Activate() override { g_log << "B.activate"; }
};

class FormC : public Form {
    Q_OBJECT
public:
    // While true, Form_QueryUnload returns false and an unforced Forms::unload fails. A newly
    // created FormC starts out refusing again.
    bool refuse = true;
    void Form_Activate() override { g_log << "C.activate"; }
    bool Form_QueryUnload() override { return !refuse; }
};

class FormsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function. g_log is global, so without this each expected
    // sequence would carry over the earlier tests' entries.
    void init() { g_log.clear(); }
    void oneInstanceLoadedOnFirstUse();
    void modalShowAndActivationOrder();
    void blockingModalReturnsWhenHidden();
    void modalWindowIsADialogOverTheWindowItBlocks();
    void minimisedModalComesBack_data();
    void minimisedModalComesBack();
    void windowMinimisedWithNothingModalStays();
    void unloadRespectsQueryUnload();
    void listSelectionInCodeRunsClick();
    void listChoiceByUserRunsClickOncePerChange_data();
    void listChoiceByUserRunsClickOncePerChange();
    void pictureLoadFailsForMissingAndCorrupt();
    void twips();
    void messageBoxAnswerer();
    void disabledPictureButtonLooksGreyed_data();
    void disabledPictureButtonLooksGreyed();
};

void FormsTest::oneInstanceLoadedOnFirstUse()
{
    TestEnv env;
    // The form is not loaded before the first get. The second get returns the same object and does
    // not run Form_Load again.
    QVERIFY(!Forms::isLoaded<FormA>());
    FormA& a = Forms::get<FormA>();
    FormA& again = Forms::get<FormA>();
    QCOMPARE(&a, &again);
    QCOMPARE(a.loads, 1);
    QCOMPARE(a.objectName(), QString("FormA"));
    QVERIFY(!a.isVisible());
    QCOMPARE(g_log, QStringList{"A.load"});
}

void FormsTest::modalShowAndActivationOrder()
{
    TestEnv env;
    FormA& a = Forms::get<FormA>();
    a.Show();
    FormB& b = Forms::get<FormB>();
    b.ShowModal(); // non-blocking in tests: returns with B open
    QVERIFY(b.isVisible());
    QCOMPARE(Forms::top(), &b);
    // Hiding C brings B back to the top and activates it again; hiding B then does the same for A.
    // Together these give the last two entries of the expected log.
    Forms::get<FormC>().ShowModal();
    Forms::get<FormC>().Hide();
    b.Hide();
    QCOMPARE(Forms::top(), &a);
    QCOMPARE(g_log, (QStringList{"A.load", "A.activate", "B.load", "B.activate", "C.activate", "B.activate", "A.activate"}));
    // Showing the top window again raises no second activation.
    g_log.clear();
    a.Show();
    QVERIFY(g_log.isEmpty());
}

void FormsTest::blockingModalReturnsWhenHidden()
{
    TestEnv env;
    // With blocking on, ShowModal waits until B is hidden. The zero-time timer fires during that
    // wait and hides B. "returned" is logged after A's reactivation, which shows the call came
    // back only after the hide.
    Forms::setModalBlocking(true);
    FormA& a = Forms::get<FormA>();
    a.Show();
    FormB& b = Forms::get<FormB>();
    QTimer::singleShot(0, &b, [&] { g_log << "tick"; b.Hide(); });
    b.ShowModal();
    g_log << "returned";
    QCOMPARE(g_log, (QStringList{"A.load", "A.activate", "B.load", "B.activate", "tick", "A.activate", "returned"}));
}

void FormsTest::modalWindowIsADialogOverTheWindowItBlocks()
{
    TestEnv env;
    FormA& a = Forms::get<FormA>();
    a.Show();
    FormB& b = Forms::get<FormB>();
    b.ShowModal();
    FormC& c = Forms::get<FormC>();
    c.setBorderStyleNone();
    c.ShowModal();
    // Both modal forms must be dialogs without minimise or maximise buttons. Each form's transient
    // parent is the form it blocks, giving the chain C over B over A.
    for (Form* f : {static_cast<Form*>(&b), static_cast<Form*>(&c)}) {
        QCOMPARE(f->windowType(), Qt::Dialog);
        QVERIFY(!(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }
    QCOMPARE(b.windowHandle()->transientParent(), a.windowHandle());
    QCOMPARE(c.windowHandle()->transientParent(), b.windowHandle());
    QVERIFY(c.windowFlags() & Qt::FramelessWindowHint);
    c.Hide();
    b.Hide();
    // Made borderless after a modal show, as the selection window's load does with the administration.
    b.setBorderStyleNone();
    QVERIFY(b.windowFlags() & Qt::FramelessWindowHint);
    // A full-screen exercise stays the normal window it is.
    QVERIFY(Forms::unload(QStringLiteral("FormB"), true));
    FormB& exercise = Forms::get<FormB>();
    exercise.makeFullScreen();
    exercise.ShowModal();
    QCOMPARE(exercise.windowType(), Qt::Window);
    QVERIFY(exercise.isFullScreen());
}

void FormsTest::minimisedModalComesBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("blockedToo"); // the window manager took the blocked window along
    QTest::addColumn<bool>("back");
    // Activating, clicking or pressing a key on the blocked window restores the minimised modal.
    // Pointer motion or no action leaves it minimised.
    QTest::newRow("blocked window activated") << "activate" << false << true;
    QTest::newRow("click on a blocked window") << "press" << false << true;
    QTest::newRow("key on a blocked window") << "key" << false << true;
    QTest::newRow("blocked window minimised with it") << "" << true << true;
    QTest::newRow("nothing done") << "" << false << false;
    QTest::newRow("pointer moved") << "motion" << false << false;
}

void FormsTest::minimisedModalComesBack()
{
    QFETCH(QString, how);
    QFETCH(bool, blockedToo);
    QFETCH(bool, back);
    TestEnv env;
    FormA& a = Forms::get<FormA>();
    a.Show();
    FormB& b = Forms::get<FormB>();
    b.ShowModal();
    QCOMPARE(QApplication::activeModalWidget(), &b);
    // Only the modal window B is minimised here. A follows only in the row where the window
    // manager minimised both.
    b.setWindowState(b.windowState() | Qt::WindowMinimized);
    if (blockedToo)
        a.setWindowState(a.windowState() | Qt::WindowMinimized);
    if (how == QLatin1String("activate")) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&a, &activate);
    } else if (!how.isEmpty()) {
        // What the X server sends for the blocked window; Qt drops it before any event of its own.
        xcb_generic_event_t e{};
        e.response_type = how == QLatin1String("press") ? XCB_BUTTON_PRESS
            : how == QLatin1String("key")               ? XCB_KEY_PRESS
                                                        : XCB_MOTION_NOTIFY;
        // The zeroed event, with only its type set, goes to the dispatcher's native event filters
        // as if it had come from the X server.
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &e, nullptr);
    }
    // Posted events are delivered before the checks, so a restore that was posted rather than done
    // at once still counts.
    QCoreApplication::sendPostedEvents();
    // In rows where back is true, B must be restored and A must not be minimised. Otherwise B
    // stays minimised and A is not checked.
    QCOMPARE(b.isMinimized(), !back);
    QVERIFY(!a.isMinimized() || !back);
}

// The counterpart test: with no modal window open, the same activation and button press leave the
// minimised window as it is.
void FormsTest::windowMinimisedWithNothingModalStays()
{
    TestEnv env;
    FormA& a = Forms::get<FormA>();
    a.Show();
    a.setWindowState(a.windowState() | Qt::WindowMinimized);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&a, &activate);
    xcb_generic_event_t e{};
    e.response_type = XCB_BUTTON_PRESS;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &e, nullptr);
    QCoreApplication::sendPostedEvents();
    QVERIFY(a.isMinimized());
}

void FormsTest::unloadRespectsQueryUnload()
{
    TestEnv env;
    FormC& c = Forms::get<FormC>();
    // C refuses the unload, so unload returns false and the form stays registered.
    QVERIFY(!Forms::unload("FormC"));
    QVERIFY(Forms::isLoaded<FormC>());
    c.refuse = false;
    QVERIFY(Forms::unload("FormC"));
    QVERIFY(!Forms::isLoaded<FormC>());
    // The new FormC refuses again (refuse starts true), yet the forced unload with true still
    // succeeds.
    Forms::get<FormC>();
    QVERIFY(Forms::unload("FormC", true));
}

void FormsTest::listSelectionInCodeRunsClick()
{
    TestEnv env;
    ListBox list;
    int clicks = 0;
    QObject::connect(&list, &ListBox::Click, [&] { ++clicks; });
    list.AddItem("a");
    list.AddItem("b");
    // Setting the index in code raises Click even when the index does not change, so two calls
    // with 1 give two clicks.
    list.setListIndex(1);
    list.setListIndex(1);
    QCOMPARE(clicks, 2);
    QCOMPARE(list.Text(), QString("b"));
    // Index -1 clears the selection and raises no Click, so the count stays at 2.
    list.setListIndex(-1);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(clicks, 2);
}

void FormsTest::listChoiceByUserRunsClickOncePerChange_data()
{
    // Steps: "Down" etc. a key; "click 3" a click on entry 3; "ctrl 1" a
    // click with Ctrl; "press 1", "move 2", "release 2" a drag.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("reported"); // the Text() each Click saw
    QTest::newRow("Down") << QStringList{"Down"} << 2 << QStringList{"c"};
    QTest::newRow("Down Down") << QStringList{"Down", "Down"} << 3 << QStringList{"c", "d"};
    QTest::newRow("Up") << QStringList{"Up"} << 0 << QStringList{"a"};
    // Starting at entry 1: the first Up moves to 0 and reports "a". The second Up is already at
    // the top, changes nothing and reports nothing.
    QTest::newRow("Up at the top") << QStringList{"Up", "Up"} << 0 << QStringList{"a"};
    QTest::newRow("End") << QStringList{"End"} << 4 << QStringList{"e"};
    QTest::newRow("Home") << QStringList{"Home"} << 0 << QStringList{"a"};
    QTest::newRow("End Down") << QStringList{"End", "Down"} << 4 << QStringList{"e"};
    QTest::newRow("click another") << QStringList{"click 3"} << 3 << QStringList{"d"};
    QTest::newRow("click the chosen one") << QStringList{"click 1"} << 1 << QStringList{};
    QTest::newRow("Ctrl-click the chosen one") << QStringList{"ctrl 1"} << 1 << QStringList{};
    QTest::newRow("Ctrl+Space") << QStringList{"ctrl space"} << 1 << QStringList{};
    QTest::newRow("drag down") << QStringList{"press 1", "move 2", "move 3", "release 3"} << 3 << QStringList{"c", "d"};
    QTest::newRow("drag from another") << QStringList{"press 4", "move 3", "release 3"} << 3 << QStringList{"e", "d"};
    // A drag reports each entry the pointer enters once. Pressing on 1 and moving to 2 gives "c",
    // and moving back to 1 gives "b".
    QTest::newRow("drag and back") << QStringList{"press 1", "move 2", "move 1", "release 1"} << 1 << QStringList{"c", "b"};
}

void FormsTest::listChoiceByUserRunsClickOncePerChange()
{
    QFETCH(QStringList, steps);
    QFETCH(int, chosen);
    QFETCH(QStringList, reported);
    TestEnv env;
    ListBox list;
    list.resize(200, 300);
    for (const char* t : {"a", "b", "c", "d", "e"})
        list.AddItem(t);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The starting choice "b" is set before the handler is connected, so that selection is not in
    // seen.
    list.setListIndex(1);
    QStringList seen;
    QObject::connect(&list, &ListBox::Click, [&] { seen << list.Text(); });

    QWidget* vp = list.viewport();
    // The centre of the entry whose number is the step's second word; for "click 3" that is entry
    // "d".
    auto at = [&](const QString& step) { return list.visualItemRect(list.item(step.section(' ', 1).toInt())).center(); };
    const QMap<QString, Qt::Key> keys{{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
    for (const QString& step : steps) {
        // "ctrl space" is tested before the "ctrl" prefix. Otherwise it would become a Ctrl-click
        // on entry 0, because "space" converts to 0.
        if (keys.contains(step))
            QTest::keyClick(&list, keys[step]);
        else if (step == "ctrl space")
            QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
        else if (step.startsWith("click"))
            QTest::mouseClick(vp, Qt::LeftButton, {}, at(step));
        else if (step.startsWith("ctrl"))
            QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(step));
        else if (step.startsWith("press"))
            QTest::mousePress(vp, Qt::LeftButton, {}, at(step));
        else if (step.startsWith("move"))
            QTest::mouseMove(vp, at(step));
        else
            QTest::mouseRelease(vp, Qt::LeftButton, {}, at(step));
    }
    QCOMPARE(list.ListIndex(), chosen);
    QCOMPARE(seen, reported);
}

void FormsTest::pictureLoadFailsForMissingAndCorrupt()
{
    TestEnv env;
    const QString good = env.root.filePath("pics/1streich-1.jpg");
    QDir().mkpath(env.root.filePath("pics"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(good));
    // A file with the picture's name and extension whose bytes are not an image. No 1streich-3.jpg
    // is ever written, which gives the missing case.
    TestEnv::writeBytes(env.root.filePath("pics/1streich-2.jpg"), "not a picture");
    PictureBox box;
    QVERIFY(box.LoadPicture(good));
    QCOMPARE(box.naturalSize(), QSize(40, 30));
    QVERIFY(!box.LoadPicture(env.root.filePath("pics/1streich-2.jpg")));
    QVERIFY(!box.LoadPicture(env.root.filePath("pics/1streich-3.jpg")));
    QCOMPARE(box.pictureFile(), good); // a failed load keeps the old picture
    // With stretch off, the box takes the picture's natural size of 40 by 30.
    box.setStretch(false);
    QCOMPARE(box.size(), QSize(40, 30));
}

void FormsTest::twips()
{
    TestEnv env;
    // At 15 twips per pixel, 150, 300, 1500 and 750 twips become 10, 20, 100 and 50 pixels.
    QCOMPARE(twipsPerPixel(), 15.0);
    QWidget w;
    setTwGeometry(&w, 150, 300, 1500, 750);
    QCOMPARE(w.geometry(), QRect(10, 20, 100, 50));
    QCOMPARE(twWidth(&w), 1500.0);
    setTwWidth(&w, -300); // never a negative size
    QCOMPARE(w.width(), 0);
}

void FormsTest::messageBoxAnswerer()
{
    TestEnv env;
    // The first MsgBox gets the queued vbNo, and the second returns vbOK. Both messages are
    // recorded; the one given no title has "ZPB".
    env.answers = {vbNo};
    QCOMPARE(MsgBox("Frage?", vbYesNo + vbQuestion, "Titel"), vbNo);
    QCOMPARE(MsgBox("Info"), vbOK);
    QCOMPARE(env.messages.size(), 2);
    QCOMPARE(env.messages[0].title, QString("Titel"));
    QCOMPARE(env.messages[1].title, QString("ZPB"));
}

void FormsTest::disabledPictureButtonLooksGreyed_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("picture only") << QString();
    QTest::newRow("picture and caption") << QStringLiteral("anhören");
}

void FormsTest::disabledPictureButtonLooksGreyed()
{
    QFETCH(QString, caption);
    // A strongly coloured face: greying it cannot leave it as it was.
    QPixmap face(32, 32);
    face.fill(QColor(220, 30, 30));
    // The Button's caption is empty in one data row and set in the other, so both layouts are
    // checked.
    Button b(caption);
    b.setPicture(face);
    b.resize(80, 80);
    const QImage enabled = b.grab().toImage();
    b.setEnabled(false);
    const QImage disabled = b.grab().toImage();
    // The middle of the face, away from the frame and the caption.
    const QPoint mid = b.rect().center() - QPoint(0, caption.isEmpty() ? 0 : 8);
    const QColor on = enabled.pixelColor(mid), off = disabled.pixelColor(mid);
    QCOMPARE(on, QColor(220, 30, 30));
    // The disabled face must keep less than half the enabled colour's saturation.
    QVERIFY2(off.hsvSaturation() < on.hsvSaturation() / 2, qPrintable(off.name()));
    b.setEnabled(true);
    // Enabling the button again must give back exactly the original colour.
    QCOMPARE(b.grab().toImage().pixelColor(mid), on);
}

QTEST_MAIN(FormsTest)
#include "tst_forms.moc"
