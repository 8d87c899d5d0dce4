// Modal windows as a window manager sees them on X, at 1024x768: each is
// transient for the window it blocks and offers neither minimise nor
// maximise. Minimised all the same (openbox offers minimise on every
// window), it comes back: under openbox, which minimises a transient window
// with the windows under it, at once; under a window manager that minimises
// it alone, at a real click on the window it blocks. The offscreen platform
// has no window manager and cannot see this.

#include "admin/form17.h"
#include "admin/form24.h"
#include "admin/listeneditor.h"
#include "extras/impressum.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/namen_eingeben.h"
#include "startup/passwort.h"
#include "selection/form2.h"
#include "shared/tables.h"
#include "support/rerun.h"
#include "support/session.h"
#include "support/testenv.h"
#include "support/xwindows.h"
#include "voice/frmvolume.h"

#include <QScreen>
#include <QtTest>
#include <functional>

using namespace zpb;
using namespace zpb::test;

namespace {

bool underOpenbox() { return qEnvironmentVariable("ZPB_XCB_WM") == QLatin1String("openbox"); }

// The login window on the screen, the administration over it when asked.
struct Fixture {
    TestEnv env;
    Form1* login = nullptr;
    Form17* admin = nullptr;
    explicit Fixture(bool withAdmin)
    {
        env.makeDataFolder({"Klasse 1"}, {"Anna", "Tim"});
        login = &Forms::get<Form1>();
        login->Show();
        if (withAdmin) {
            admin = &Forms::get<Form17>();
            admin->List1->AddItem(QStringLiteral("Klasse 1"));
            admin->List1->setListIndex(0);
            admin->ShowModal(); // returns at once in tests, the window open
        }
    }
};

// Opens a modal window over the fixture's top window and returns it.
using Open = std::function<QWidget*(Fixture&)>;

struct Kind {
    const char* name;
    bool overAdmin;
    Open open;
};

const QList<Kind>& kinds()
{
    static const QList<Kind> k{
        {"group list", true, [](Fixture& f) -> QWidget* { f.admin->Command12_Click(); return &Forms::get<Klassen>(); }},
        {"name list", true, [](Fixture& f) -> QWidget* { f.admin->Command11_Click(); return &Forms::get<Namen>(); }},
        {"profile", true, [](Fixture&) -> QWidget* { Forms::get<Form24>().ShowModal(); return &Forms::get<Form24>(); }},
        {"administration", false, [](Fixture& f) -> QWidget* { f.admin = &Forms::get<Form17>(); f.admin->ShowModal(); return f.admin; }},
        {"password", false, [](Fixture& f) -> QWidget* { f.login->Einstellungen_Click(); return &Forms::get<Passwort>(); }},
        {"volume", false, [](Fixture& f) -> QWidget* { f.login->Command5_Click(); return &Forms::get<frmVolume>(); }},
        {"message", false, [](Fixture&) -> QWidget* { showMessage(QStringLiteral("Prima!")); return &Forms::get<Meldung>(); }},
        {"new name", false, [](Fixture& f) -> QWidget* { f.login->image1_Click(); return &Forms::get<NamenEingeben>(); }},
        {"credits", false, [](Fixture& f) -> QWidget* { f.login->Impress_Click(); return &Forms::get<Impressum>(); }},
    };
    return k;
}

const Kind* kindNamed(const QString& name)
{
    for (const Kind& k : kinds())
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// What is wrong with the window's offer to the window manager; empty when nothing.
QString offerOf(QWidget* dialog, QWidget* owner)
{
    if (!QTest::qWaitForWindowExposed(dialog))
        return QStringLiteral("not shown");
    XWindows x(qEnvironmentVariable("DISPLAY"));
    QStringList faults;
    const quint64 id = dialog->winId();
    if (x.transientFor(id) != owner->winId())
        faults << QStringLiteral("transient for 0x%1, not for the window it blocks (0x%2)")
                      .arg(x.transientFor(id), 0, 16).arg(owner->winId(), 0, 16);
    // _MOTIF_WM_HINTS: flag 1 says the functions are given; function 1 is
    // all of them, 8 minimise, 16 maximise.
    const XWindows::MotifHints h = x.motifHints(id);
    if (!h.present || !(h.flags & 1))
        faults << QStringLiteral("no functions in _MOTIF_WM_HINTS, so every one is offered");
    else if (h.functions & (1 | 8 | 16))
        faults << QStringLiteral("offers minimise or maximise (functions 0x%1)").arg(h.functions, 0, 16);
    if (underOpenbox())
        qInfo("%s: openbox allows %s", qPrintable(dialog->objectName()),
              qPrintable(x.atoms(id, "_NET_WM_ALLOWED_ACTIONS").join(QLatin1Char(' '))));
    return faults.join(QStringLiteral("; "));
}

// Keeps a grab of the screen when ZPB_SHOTS names a folder.
void keepShot(const QString& what)
{
    const QString dir = qEnvironmentVariable("ZPB_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                                      QStringLiteral("-"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QStringLiteral("%1/%2-%3-%4.png").arg(dir, what, row, qEnvironmentVariable("ZPB_XCB_WM")));
}

} // namespace

class ModalTest : public QObject {
    Q_OBJECT
private slots:
    void offersNoMinimise_data();
    void offersNoMinimise();
    void minimisedComesBack_data();
    void minimisedComesBack();
    void minimisedExerciseComesBack();
};

void ModalTest::offersNoMinimise_data()
{
    QTest::addColumn<QString>("kind");
    for (const Kind& k : kinds())
        QTest::addRow("%s", k.name) << QString::fromLatin1(k.name);
    QTest::addRow("message box") << QString();
}

void ModalTest::offersNoMinimise()
{
    QFETCH(QString, kind);
    const Kind* k = kindNamed(kind);
    Fixture f(!k || k->overAdmin);
    QWidget* owner = f.admin ? static_cast<QWidget*>(f.admin) : f.login;
    QString why;
    if (k) {
        why = offerOf(k->open(f), owner);
    } else {
        // A real message box over the administration, looked at while it waits.
        setMessageAnswerer({});
        QTimer::singleShot(0, owner, [&] {
            QWidget* box = QApplication::activeModalWidget();
            why = box && box != owner ? offerOf(box, owner) : QStringLiteral("no message box");
            if (box && box != owner)
                box->close();
        });
        MsgBox(QStringLiteral("Keine Einstellmöglichkeit!"));
    }
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void ModalTest::minimisedComesBack_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* k : {"group list", "profile", "password", "volume", "message"})
        QTest::addRow("%s", k) << QString::fromLatin1(k);
}

void ModalTest::minimisedComesBack()
{
    QFETCH(QString, kind);
    const Kind* k = kindNamed(kind);
    QVERIFY(k);
    Fixture f(k->overAdmin);
    QWidget* owner = f.admin ? static_cast<QWidget*>(f.admin) : f.login;
    QWidget* dialog = k->open(f);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(200);
    keepShot(QStringLiteral("shown"));

    XWindows x(qEnvironmentVariable("DISPLAY"));
    const quint64 id = dialog->winId();
    // Seen on any window of ours: openbox minimises the windows under the
    // modal one along with it, and one of them may bring all back before
    // Qt has looked at the modal one's state.
    bool minimised = false;
    for (QWidget* w : {dialog, owner, static_cast<QWidget*>(f.login)})
        connect(w->windowHandle(), &QWindow::windowStateChanged, this, [&](Qt::WindowState s) {
            minimised = minimised || s == Qt::WindowMinimized;
        });
    if (underOpenbox())
        x.iconify(id);
    else
        x.playIconify(id);
    QTRY_VERIFY_WITH_TIMEOUT(minimised, 5000);
    if (!underOpenbox()) {
        // Gone until the click: nothing brings it back by itself.
        QTest::qWait(300);
        QVERIFY(!x.viewable(id));
    }
    // A real click on the blocked window, beside the modal one.
    QTRY_VERIFY_WITH_TIMEOUT(x.viewable(owner->winId()), 5000);
    const QPoint at = owner->mapToGlobal(QPoint(6, 6));
    QVERIFY(!dialog->frameGeometry().contains(at));
    x.click(at.x(), at.y());
    QTRY_VERIFY_WITH_TIMEOUT(x.viewable(id) && !dialog->isMinimized(), 5000);
    if (underOpenbox()) {
        QTRY_COMPARE_WITH_TIMEOUT(x.wmState(id), 1, 5000);
        QVERIFY(!x.atoms(id, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        QCOMPARE(x.wmState(owner->winId()), 1);
    }
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    keepShot(QStringLiteral("back"));
}

// A full-screen exercise stays a normal window, not transient for the
// selection window; minimised by a shortcut, it comes back at a click on
// the selection window, full screen again.
void ModalTest::minimisedExerciseComesBack()
{
    ContentSession s;
    Form2& selection = Forms::get<Form2>();
    selection.Punktanzeige();
    selection.Label2_Click(0);
    selection.Command1_Click();
    QWidget* exercise = Forms::find(QString::fromLatin1(slotTable()[0].window));
    QVERIFY(exercise && exercise->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), exercise);
    QVERIFY(QTest::qWaitForWindowExposed(exercise));
    QTest::qWait(200);

    XWindows x(qEnvironmentVariable("DISPLAY"));
    const quint64 id = exercise->winId();
    if (underOpenbox())
        x.iconify(id);
    else
        x.playIconify(id);
    QTRY_VERIFY_WITH_TIMEOUT(exercise->isMinimized() && !x.viewable(id), 5000);
    QVERIFY(x.viewable(selection.winId()));
    x.click(selection.width() / 2, selection.height() - 5);
    QTRY_VERIFY_WITH_TIMEOUT(x.viewable(id) && !exercise->isMinimized(), 5000);
    QVERIFY(exercise->isFullScreen());
    QTRY_COMPARE_WITH_TIMEOUT(exercise->geometry(), exercise->screen()->geometry(), 5000);
}

// One run under openbox, one under no window manager at all, where the
// test minimises the window as a window manager would that takes it alone.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ZPB_XCB_WM")) {
        QCoreApplication app(argc, argv);
        int failed = 0;
        for (const char* wm : {"openbox", "none"}) {
            Xvfb server(QStringLiteral("1024x768x24"));
            if (server.display.isEmpty()) {
                std::fprintf(stderr, "Xvfb did not start\n");
                return 1;
            }
            QProcess manager;
            if (qstrcmp(wm, "openbox") == 0) {
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("DISPLAY"), server.display);
                manager.setProcessEnvironment(env);
                manager.setStandardOutputFile(QProcess::nullDevice());
                manager.setStandardErrorFile(QProcess::nullDevice());
                manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
                XWindows x(server.display);
                QDeadlineTimer deadline(10000);
                while (manager.waitForStarted(1000) && !x.windowManagerRunning() && !deadline.hasExpired())
                    QThread::msleep(50);
                if (!x.windowManagerRunning()) {
                    std::fprintf(stderr, "openbox did not start\n");
                    return 1;
                }
            }
            QProcessEnvironment vars;
            vars.insert(QStringLiteral("DISPLAY"), server.display);
            vars.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            vars.insert(QStringLiteral("ZPB_XCB_WM"), QString::fromLatin1(wm));
            failed += !runAgain(app.arguments().mid(1), vars);
            if (manager.state() != QProcess::NotRunning) {
                manager.terminate();
                if (!manager.waitForFinished(5000))
                    manager.kill();
                manager.waitForFinished(2000);
            }
        }
        return failed;
    }
    QApplication app(argc, argv);
    ModalTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_modal_xcb.moc"
