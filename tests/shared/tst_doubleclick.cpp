// Real mouse presses through the window system: the second half of a double
// click on "zurück" that closed an exercise or a viewer lands on the selection
// window's own "zurück" underneath and must not log the child out.

#include "extras/form20.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "support/testenv.h"

#include <QApplication>
#include <QImage>
#include <QStyleHints>
#include <QWindow>
#include <QtTest>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

using namespace zpb;
using zpb::test::TestEnv;

namespace {

int g_time = 100000;

// One press and release of the left button at a global point of a window,
// `after` milliseconds after the previous one.
void click(QWidget* window, QPoint global, int after)
{
    QWindow* w = window->windowHandle();
    QVERIFY(w);
    const QPointF local = w->mapFromGlobal(global);
    g_time += after;
    qt_handleMouseEvent(w, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, g_time);
    qApp->processEvents();
    g_time += 40;
    qt_handleMouseEvent(w, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, g_time);
    qApp->processEvents();
}

void picture(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QVERIFY(img.save(path, "JPG"));
}

// A child logged in with every graded dot green, at the selection window.
Form2& atSelection(TestEnv& env)
{
    env.makeDataFolder();
    picture(env.programDir + "/Bilder/1streich-1.jpg");
    G().SeitenProStreich = kSeitenProStreich;
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";
    Form2& f = Forms::get<Form2>();
    f.List1->setListIndex(0);
    SpielstandLaden();
    for (auto& e : G().Spielstand)
        for (int k = 0; k < kSlots; ++k)
            e[k][0] = 2;
    f.Punktanzeige();
    f.Show();
    return f;
}

} // namespace

class DoubleClickTest : public QObject {
    Q_OBJECT
private slots:
    void secondClickOnTheWindowBelow_data();
    void secondClickOnTheWindowBelow();
};

void DoubleClickTest::secondClickOnTheWindowBelow_data()
{
    QTest::addColumn<QString>("over");  // what the first click closes
    QTest::addColumn<int>("pause");     // milliseconds from the first release to the second press
    QTest::addColumn<int>("moved");     // pixels the pointer moved right and down between the presses
    QTest::addColumn<bool>("loggedIn"); // the child is still at the selection window
    const int interval = QApplication::doubleClickInterval();
    // A child's hand moves a little: further than the toolkit's own
    // double-click distance, still on the button.
    const int hand = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 4;
    QTest::newRow("exercise, double click") << "Form3" << 60 << hand << true;
    QTest::newRow("exercise, double click on the spot") << "Form3" << 60 << 0 << true;
    QTest::newRow("viewer, double click") << "Form20" << 60 << hand << true;
    QTest::newRow("exercise, second click after the interval") << "Form3" << interval << hand << false;
    QTest::newRow("viewer, second click after the interval") << "Form20" << interval << hand << false;
    // Two quick clicks in the selection window itself: no window came or went.
    QTest::newRow("no window between") << "" << 60 << hand << false;
}

void DoubleClickTest::secondClickOnTheWindowBelow()
{
    QFETCH(QString, over);
    QFETCH(int, pause);
    QFETCH(int, moved);
    QFETCH(bool, loggedIn);
    TestEnv env;
    Form2& f = atSelection(env);
    Form1& login = Forms::get<Form1>();
    login.Hide();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    QWidget* first = &f;
    QPoint at = f.Command6->mapToGlobal(f.Command6->rect().center());
    QPoint firstAt = at;
    if (over == "Form3") {
        f.Label2_Click(0);
        f.Command1_Click();
        Form3& story = Forms::get<Form3>();
        QVERIFY(story.isVisible());
        first = &story;
        firstAt = at = story.Command6->mapToGlobal(story.Command6->rect().center());
    } else if (over == "Form20") {
        Form20& v = Forms::get<Form20>();
        picture(v.sheetPath(1));
        G().Bildnummer = 1;
        QVERIFY(v.Image1->LoadPicture(v.sheetPath(1)));
        v.ShowModal();
        first = &v;
        firstAt = at = v.Command6->mapToGlobal(v.Command6->rect().center());
    } else {
        firstAt = f.mapToGlobal(QPoint(f.width() / 2, f.height() - 5));
    }
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // The selection window's "zurück" lies under the first window's.
    QCOMPARE(f.childAt(f.mapFromGlobal(at)), static_cast<QWidget*>(f.Command6));

    click(first, firstAt, 1000);
    QVERIFY(first == &f || first->isHidden());
    QVERIFY(f.isVisible());
    click(&f, at + QPoint(moved, moved), pause);
    QCOMPARE(f.isVisible(), loggedIn);
    QCOMPARE(login.isVisible(), !loggedIn);

    // The guard ends with the interval: a later click on "zurück" logs out.
    if (loggedIn) {
        click(&f, at, QApplication::doubleClickInterval());
        QVERIFY(f.isHidden());
        QVERIFY(login.isVisible());
    }
}

QTEST_MAIN(DoubleClickTest)
#include "tst_doubleclick.moc"
