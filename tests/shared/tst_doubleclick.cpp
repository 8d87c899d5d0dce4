// Real mouse presses through the window system: the second half of a double
// click on "zurück" that closed an exercise or a viewer lands on the selection
// window's own "zurück" underneath and must not log the child out; nor may
// any later press of a burst act in the window that came up under it.

#include "extras/form20.h"
#include "extras/impressum.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "support/fakeplayback.h"
#include "support/session.h"
#include "support/testenv.h"
#include "voice/fakes.h"
#include "voice/form6.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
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

// Where the child is: the windows shown, the one on top, who is logged in,
// whether the program ended.
QString whereTheChildIs(const TestEnv& env)
{
    QStringList shown;
    for (Form* f : Forms::all())
        if (f->isVisible())
            shown << f->objectName();
    shown.sort();
    const Form* top = Forms::top();
    return QStringLiteral("shown %1; top %2; child %3; exercise %4; ended %5")
        .arg(shown.join(QLatin1Char(',')), top ? top->objectName() : QStringLiteral("-"), G().Spielername)
        .arg(G().Uebung)
        .arg(env.programEnded ? QString::number(*env.programEnded) : QStringLiteral("no"));
}

// The window a press at `global` reaches: the top one where it lies over it.
QWidget* windowAt(QPoint global)
{
    QList<QWidget*> candidates;
    if (Form* top = Forms::top())
        candidates << top;
    if (Form* screen = Forms::screen())
        candidates << screen;
    for (Form* f : Forms::all())
        candidates << f;
    for (QWidget* w : candidates)
        if (w->isVisible() && w->frameGeometry().contains(global))
            return w;
    return nullptr;
}

// The shown "zurück" of a window.
QAbstractButton* backButton(QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->objectName() == QLatin1String("Command6") && b->isVisibleTo(window))
            return b;
    return nullptr;
}

// A child on the generated content with every dot green: no grading message.
struct Child {
    TestEnv env;
    zpb::test::FakeAudio audio;
    Child()
    {
        audio.install();
        env.makeDataFolder({QStringLiteral("Klasse 1")}, {QStringLiteral("Jeppo"), QStringLiteral("Mira")});
        G().Programmordner = QStringLiteral(ZPB_CONTENT_DIR);
        G().SeitenProStreich = kSeitenProStreich;
    }
    ~Child() { Forms::unloadAll(); }
    Form1& login()
    {
        Form1& l = Forms::get<Form1>();
        l.Show();
        l.List2->setListIndex(0);
        return l;
    }
    Form2& selection()
    {
        return test::selectionWithEveryDotGreen(login());
    }
    // Opens what the row names and returns the button the burst goes to.
    QAbstractButton* open(const QString& what)
    {
        if (what == QLatin1String("Anmelden"))
            return login().Command1;
        Form2& f = selection();
        if (what == QLatin1String("selection")) {
            return f.Command6;
        }
        if (what == QLatin1String("weiter")) {
            showMessage(QStringLiteral("Prima!"));
            return Forms::get<Meldung>().Command1;
        }
        const int slot = what.toInt();
        f.Label2_Click(slot);
        f.Command1_Click();
        Form* w = Forms::find(QString::fromLatin1(slotTable()[slot].window));
        if (!w || !w->isVisible())
            qWarning() << "not open" << slot << (w ? "hidden" : "none") << (env.messages.isEmpty() ? QString() : env.messages.last().text) << G().Streich;
        return w && w->isVisible() ? backButton(w) : nullptr;
    }
};

// `count` presses `gap` milliseconds apart (the hand moving a little between
// them) at the middle of `button`, each to the window then under the pointer.
void burst(QAbstractButton* button, int count, int gap)
{
    QVERIFY(button);
    QVERIFY(QTest::qWaitForWindowExposed(button->window()));
    const QPoint at = button->mapToGlobal(button->rect().center());
    g_time += 10000; // well apart from any press before
    for (int i = 0; i < count; ++i) {
        const QPoint here = at + QPoint(2 * i, i);
        QWidget* w = windowAt(here);
        if (!w)
            break; // nothing under the pointer: the press reaches no window of ours
        click(w, here, i == 0 ? 0 : gap - 40);
    }
}

} // namespace

class DoubleClickTest : public QObject {
    Q_OBJECT
private slots:
    void secondClickOnTheWindowBelow_data();
    void secondClickOnTheWindowBelow();
    void burstActsOnce_data();
    void burstActsOnce();
    void messageBoxInBurst();
    void pressElsewhereActs_data();
    void pressElsewhereActs();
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

void DoubleClickTest::burstActsOnce_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gap"); // milliseconds from press to press
    QStringList targets{QStringLiteral("Anmelden"), QStringLiteral("selection"), QStringLiteral("weiter")};
    for (int k = 0; k < kSlots; ++k)
        targets << QString::number(k);
    const int gaps[] = {80, 150, 220, 300};
    int i = 0;
    for (const QString& t : targets)
        for (int count = 2; count <= 5; ++count, ++i) {
            const QString name = t.size() <= 2 ? QStringLiteral("zurück of %1").arg(QString::fromLatin1(slotTable()[t.toInt()].window)) : t;
            QTest::addRow("%s, %d clicks %d ms apart", qPrintable(name), count, gaps[i % 4]) << t << count << gaps[i % 4];
        }
}

void DoubleClickTest::burstActsOnce()
{
    QFETCH(QString, what);
    QFETCH(int, count);
    QFETCH(int, gap);
    QVERIFY(gap < QApplication::doubleClickInterval());
    QString once;
    {
        Child c;
        burst(c.open(what), 1, gap);
        once = whereTheChildIs(c.env);
    }
    Child c;
    burst(c.open(what), count, gap);
    QCOMPARE(whereTheChildIs(c.env), once);
}

// The toolkit's own message box is a window like ours: a burst that opened
// it does not press its button, and one that closed it acts no further.
void DoubleClickTest::messageBoxInBurst()
{
    TestEnv env;
    Form2& f = atSelection(env);
    Forms::get<Form1>().Hide();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Zappelbuben"), QStringLiteral("Hinweis"), QMessageBox::Ok, &f);
    QPushButton* show = new QPushButton(QStringLiteral("zeigen"), &f);
    show->setGeometry(f.Command6->geometry());
    show->show();
    show->raise();
    connect(show, &QPushButton::clicked, &box, [&box] { box.open(); });
    int done = 0;
    connect(&box, &QMessageBox::finished, &box, [&done] { ++done; });

    const QPoint at = show->mapToGlobal(show->rect().center());
    click(&f, at, 1000);
    QVERIFY(box.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The box over the pointer: the burst's next presses land on its button.
    box.move(at - box.button(QMessageBox::Ok)->mapTo(&box, box.button(QMessageBox::Ok)->rect().center()));
    const QPoint ok = box.button(QMessageBox::Ok)->mapToGlobal(box.button(QMessageBox::Ok)->rect().center());
    click(&box, ok, 120);
    click(&box, ok, 120);
    QVERIFY(box.isVisible());
    QCOMPARE(done, 0);
    // Rested: the next press is the child's own.
    click(&box, ok, QApplication::doubleClickInterval() + 10);
    QCOMPARE(done, 1);
    QVERIFY(!box.isVisible());
    // A burst that closed the box does not reach the window below.
    QVERIFY(!f.isHidden());
    click(&f, at, 120);
    QVERIFY(!box.isVisible());
    QVERIFY(f.isVisible());
}

void DoubleClickTest::pressElsewhereActs_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("pause"); // milliseconds from the window change to the press elsewhere
    for (int pause : {150, 200, 250}) {
        QTest::addRow("a name in the login list after zurück, %d ms", pause) << "name" << pause;
        QTest::addRow("the recording button after weiter, %d ms", pause) << "record" << pause;
        QTest::addRow("a menu item after opening Datei, %d ms", pause) << "menu" << pause;
    }
}

// A burst's window change does not swallow a press at another place: the
// hand moved there on purpose, and that press acts.
void DoubleClickTest::pressElsewhereActs()
{
    QFETCH(QString, scene);
    QFETCH(int, pause);
    QVERIFY(pause < QApplication::doubleClickInterval());
    zpb::test::FakeRecorderHub recorder;
    recorder.install();
    Child c;
    auto centre = [](QWidget* w, QRect r) { return w->mapToGlobal(r.center()); };
    if (scene == "name") {
        Form2& f = c.selection();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        click(&f, centre(f.Command6, f.Command6->rect()), 10000);
        Form1& login = Forms::get<Form1>();
        QVERIFY(login.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(login.List2->Text(), QStringLiteral("Jeppo"));
        const QPoint mira = login.List2->viewport()->mapToGlobal(login.List2->visualItemRect(login.List2->item(1)).center());
        click(&login, mira, pause - 40);
        QCOMPARE(login.List2->Text(), QStringLiteral("Mira"));
    } else if (scene == "record") {
        c.open(QStringLiteral("10"));
        Form6& rec = Forms::get<Form6>();
        QVERIFY(rec.isVisible());
        showMessage(QStringLiteral("Prima!"));
        Meldung& m = Forms::get<Meldung>();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        click(&m, centre(m.Command1, m.Command1->rect()), 10000);
        QVERIFY(m.isHidden());
        QVERIFY(QTest::qWaitForWindowExposed(&rec));
        QVERIFY(!rec.Command4->geometry().contains(rec.mapFromGlobal(centre(m.Command1, m.Command1->rect()))));
        click(&rec, centre(rec.Command4, rec.Command4->rect()), pause - 40);
        QVERIFY2(recorder.commands().contains(QStringLiteral("record")), qPrintable(recorder.log.join(QStringLiteral(", "))));
    } else {
        Form1& login = c.login();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        click(&login, centre(login.Menue, login.Menue->actionGeometry(login.Datei->menuAction())), 10000);
        QVERIFY(login.Datei->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(login.Datei));
        click(login.Datei, centre(login.Datei, login.Datei->actionGeometry(login.Impress)), pause - 40);
        QVERIFY(Forms::get<Impressum>().isVisible());
    }
}

QTEST_MAIN(DoubleClickTest)
#include "tst_doubleclick.moc"
