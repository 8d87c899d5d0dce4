// A share that is slow to take a write: the window stays alive meanwhile,
// input given then goes nowhere, and what comes of the save is shown after.
// A window asked to close (its close box, Alt+F4, the task bar) while its
// own handler waits for the share or for another workstation's lock stays
// until the handler has returned into it, and the save ends as it would
// have; a close asked for afterwards acts.

#include "admin/form17.h"
#include "admin/listeneditor.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/programend.h"
#include "support/fakeplayback.h"
#include "support/session.h"
#include "support/testenv.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <atomic>

using namespace zpb;
using zpb::test::ContentSession;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// The write of one file, held on its way to the disk until the test lets it go.
class HeldWrite {
public:
    explicit HeldWrite(const QString& file)
    {
        setFileFault([this, name = QFileInfo(file).fileName()](FileStep step, const QString& path) {
            if (step != FileStep::Write || QFileInfo(path).fileName() != name || m_held.exchange(true))
                return 0;
            m_offGuiThread = QThread::currentThread() != qApp->thread();
            QElapsedTimer waited;
            waited.start();
            // A window that cannot run its timers never lets it go: the save
            // then goes on after 10 s and the test fails on what it saw.
            while (!m_released && waited.elapsed() < 10000)
                QThread::msleep(5);
            return 0;
        });
    }
    ~HeldWrite() { setFileFault({}); }
    bool held() const { return m_held; }
    void release() { m_released = true; }
    bool offGuiThread() const { return m_offGuiThread; }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_offGuiThread{false};
};

// Paint events a window gets.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Jeppo logged in at the selection window (or only chosen in the login window).
struct Session {
    TestEnv env;
    FakeAudio audio;
    explicit Session(bool logIn = true)
    {
        audio.install();
        env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
        login().Show();
        login().List2->setListIndex(0);
        if (logIn)
            login().Command1_Click();
    }
    Form1& login() { return Forms::get<Form1>(); }
    Form2& selection() { return Forms::get<Form2>(); }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    QString lock() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.ply"; }
    bool loggedIn() { return selection().isVisible() && login().angemeldet(); }
    // The first exercise left after a run that passes.
    void passFirstExercise()
    {
        G().Streich = 0;
        G().Uebung = 0;
        G().Startzeit = env.clock.now;
    }
};

int16_t dotOnDisk(const QString& record, int e, int k)
{
    const auto numbers = readNumbers(record, kEpisodes * kSlots * kPlanes);
    return numbers ? int16_t(numbers->at((e * kSlots + k) * kPlanes)) : int16_t(-1);
}

// The child logged out, the teacher at the administration, which shows
// Jeppo with a dot changed (episode 7, slot 2: red to yellow).
void openAdministration(Session& s)
{
    s.selection().Command6_Click();
    QVERIFY(!s.login().angemeldet());
    Form17& admin = Forms::get<Form17>();
    admin.List1->AddItem("Klasse 1");
    admin.List1->setListIndex(0);
    QVERIFY(admin.childShown());
    admin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&admin));
    admin.Zelle_Click(6, 2);
}

// "Mira" added in a list editor, not yet taken over.
void addMira(ListenEditor& editor)
{
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.Text1->setText("Mira");
    editor.Command1_Click();
}

// Close events a window got.
class CloseCount : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

// As the window manager asks: a close to the window's platform window.
void askToClose(QWidget* w)
{
    QVERIFY(w->windowHandle());
    QCoreApplication::postEvent(w->windowHandle(), new QCloseEvent);
}

// While `waiting()` holds, asks `window` to close once, then calls
// `letGo()` once the close has been dealt with; runs beside `act`.
struct CloseDuringWait {
    QPointer<QWidget> window;
    std::function<bool()> waiting;
    std::function<void()> letGo;
    CloseCount count;
    bool asked = false;
    bool closeSeenWhileWaiting = false;

    void run(const std::function<void()>& act)
    {
        window->installEventFilter(&count);
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            if (!waiting())
                return;
            if (!asked) {
                asked = true;
                askToClose(window);
                return;
            }
            if (count.closes > 0 && !closeSeenWhileWaiting) {
                closeSeenWhileWaiting = true;
                letGo();
            }
        });
        tick.start();
        act();
        tick.stop();
        letGo();
        // Whatever was deleted later is deleted now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (window)
            window->removeEventFilter(&count);
    }
};

} // namespace

class SlowShareTest : public QObject {
    Q_OBJECT
private slots:
    void windowStaysAliveWhileTheSaveWaits_data();
    void windowStaysAliveWhileTheSaveWaits();
    void sessionEndWaitsForTheRunningSave();
    void loginWindowClosedDuringALockWait();
    void windowClosedDuringItsSave_data();
    void windowClosedDuringItsSave();
    void exerciseClosedDuringItsGrading_data();
    void exerciseClosedDuringItsGrading();
};

void SlowShareTest::windowStaysAliveWhileTheSaveWaits_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("grading") << "grading";
    QTest::newRow("logout") << "logout";
    QTest::newRow("administration: Änderungen übernehmen") << "admin save";
    QTest::newRow("administration: Zurücksetzen") << "admin reset";
    QTest::newRow("administration: Namenliste O.K.") << "names list";
}

void SlowShareTest::windowStaysAliveWhileTheSaveWaits()
{
    QFETCH(QString, save);
    Session s;
    QVERIFY(s.loggedIn());
    Form2& selection = s.selection();
    QWidget* window = &selection;
    QString held = s.record();
    QPushButton* again = selection.Command6; // "zurück": a logout
    std::function<void()> act;
    if (save == "grading") {
        s.passFirstExercise();
        act = [&] { selection.Memosichern(); };
    } else if (save == "logout") {
        G().Spielstand[2][6][0] = 2;
        act = [&] { selection.Command6_Click(); };
    } else {
        openAdministration(s);
        if (QTest::currentTestFailed())
            return;
        Form17& admin = Forms::get<Form17>();
        window = &admin;
        again = save == "admin save" ? admin.Command8 : admin.Command10;
        s.env.answers = {vbYes};
        act = [&] { save == "admin save" ? admin.Command8_Click() : admin.Command10_Click(); };
        if (save == "names list") {
            admin.Command11_Click();
            Namen& editor = Forms::get<Namen>();
            addMira(editor);
            if (QTest::currentTestFailed())
                return;
            window = &editor;
            again = editor.Command3; // "O.K."
            held = s.env.dataDir + "/Klasse 1.txt";
            act = [&] { editor.Command3_Click(); };
        }
    }
    QVERIFY(again->isEnabled());
    const QByteArray before = TestEnv::readBytes(held);
    // The administration asks before it writes a record.
    const qsizetype messagesBefore = s.env.messages.size() + (save.startsWith("admin") ? 1 : 0);

    HeldWrite write(held);
    PaintCount painted;
    window->installEventFilter(&painted);
    int acted = 0;
    connect(again, &QPushButton::clicked, this, [&] { ++acted; });
    // What the window does while the write is held.
    bool ticked = false, repainted = false, busyCursor = false, shownEarly = true, writtenEarly = true;
    int paintsAtClick = -1;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (!write.held())
            return;
        if (!ticked) {
            ticked = true;
            busyCursor = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            writtenEarly = TestEnv::readBytes(held) != before;
            shownEarly = Forms::get<Meldung>().isVisible() || s.env.messages.size() != messagesBefore || !window->isVisible();
            QTest::mouseClick(again, Qt::LeftButton);
            paintsAtClick = painted.paints;
            window->update();
            return;
        }
        if (painted.paints > paintsAtClick) {
            repainted = true;
            write.release();
        }
    });
    tick.start();
    act();
    tick.stop();
    write.release();

    QVERIFY(write.offGuiThread());
    QVERIFY(ticked);
    QVERIFY(repainted);
    QVERIFY(busyCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(acted, 0);
    QVERIFY(!writtenEarly);
    QVERIFY(!shownEarly);

    QCOMPARE(s.env.messages.size(), messagesBefore); // nothing failed
    if (save == "grading") {
        QVERIFY(Forms::get<Meldung>().isVisible());
        QCOMPARE(G().Meldungspraefix.toString(), QString("QXL")); // praised
        QVERIFY(s.loggedIn());
        QCOMPARE(dotOnDisk(s.record(), 0, 0), int16_t(2));
    } else if (save == "logout") {
        QVERIFY(!s.login().angemeldet());
        QVERIFY(s.login().isVisible());
        QVERIFY(!QFile::exists(s.lock()));
        QCOMPARE(dotOnDisk(s.record(), 2, 6), int16_t(2));
    } else if (save == "names list") {
        QVERIFY(!window->isVisible());
        QCOMPARE(readLines(held), std::optional<QStringList>({"Jeppo", "Mira"}));
        QCOMPARE(Forms::get<Form17>().List2->ListCount(), 2);
        Forms::get<Form17>().hide();
    } else {
        Form17& admin = Forms::get<Form17>();
        QVERIFY(!admin.Command8->isEnabled()); // taken over
        QCOMPARE(dotOnDisk(s.record(), 6, 2), int16_t(save == "admin save" ? 1 : Ausgangszustand()[6][2][0]));
        admin.hide();
    }
}

// SIGTERM or the desktop's end while a grading save is held up longer than
// a short lock is waited for (5 s): the end's save waits for it, and takes
// along what changed meanwhile.
void SlowShareTest::sessionEndWaitsForTheRunningSave()
{
    Session s;
    QVERIFY(s.loggedIn());
    s.passFirstExercise();
    std::optional<int> ended;
    setProgramEndHandler([&](int code) { ended = code; });
    HeldWrite write(s.record());
    QTimer release;
    release.setSingleShot(true);
    connect(&release, &QTimer::timeout, this, [&] { write.release(); });
    bool tickDone = false;
    QTimer::singleShot(10, this, [&] {
        QElapsedTimer waited;
        waited.start();
        while (!write.held() && waited.elapsed() < 5000)
            QThread::msleep(5);
        release.start(5500);
        // Earned in the exercise the child was in when the end came.
        G().Spielstand[3][1][0] = 2;
        endSession();
        tickDone = true;
    });
    s.selection().Memosichern();
    setProgramEndHandler({});

    QVERIFY(tickDone);
    QCOMPARE(ended, std::optional<int>(0));
    QCOMPARE(s.env.messages.size(), 0);
    QVERIFY(!s.login().angemeldet());
    QVERIFY(!QFile::exists(s.lock()));
    QCOMPARE(dotOnDisk(s.record(), 0, 0), int16_t(2));
    QCOMPARE(dotOnDisk(s.record(), 3, 1), int16_t(2));
}

// Another workstation holds the record's short lock while the child logs in.
void SlowShareTest::loginWindowClosedDuringALockWait()
{
    Session s(false);
    const QString shortLock = FileLock::lockPathOf(s.record());
    QVERIFY(makeLock(shortLock, lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken(), 99)));
    CloseDuringWait w;
    w.window = &s.login();
    // The wait shows as the busy cursor.
    w.waiting = [] { return QGuiApplication::overrideCursor() != nullptr; };
    w.letGo = [&] { QFile::remove(shortLock); };
    w.run([&] { s.login().Command1_Click(); });

    QVERIFY(w.closeSeenWhileWaiting);
    QVERIFY(w.window);
    QVERIFY(Forms::find("Form1") == &s.login());
    QVERIFY(s.loggedIn());
    QVERIFY(QFile::exists(s.lock()));
    QCOMPARE(s.env.messages.size(), 0);
}

void SlowShareTest::windowClosedDuringItsSave_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("selection window: zurück (logout)") << "logout";
    QTest::newRow("administration: Änderungen übernehmen") << "admin save";
    QTest::newRow("administration: Zurücksetzen") << "admin reset";
    QTest::newRow("names list: O.K.") << "names list";
    QTest::newRow("groups list: O.K.") << "groups list";
}

void SlowShareTest::windowClosedDuringItsSave()
{
    QFETCH(QString, save);
    Session s;
    QVERIFY(s.loggedIn());
    Form2& selection = s.selection();
    QString held = s.record();
    QWidget* window = &selection;
    std::function<void()> act;
    if (save == "logout") {
        G().Spielstand[2][6][0] = 2;
        act = [&] { selection.Command6_Click(); };
    } else {
        openAdministration(s);
        if (QTest::currentTestFailed())
            return;
        Form17& admin = Forms::get<Form17>();
        window = &admin;
        s.env.answers = {vbYes};
        act = [&] { save == "admin save" ? admin.Command8_Click() : admin.Command10_Click(); };
        if (save == "names list" || save == "groups list") {
            ListenEditor* editor = nullptr;
            if (save == "names list") {
                admin.Command11_Click();
                editor = &Forms::get<Namen>();
                held = s.env.dataDir + "/Klasse 1.txt";
            } else {
                admin.Command12_Click();
                editor = &Forms::get<Klassen>();
                held = s.env.dataDir + "/Gruppen.lst";
            }
            addMira(*editor);
            if (QTest::currentTestFailed())
                return;
            window = editor;
            act = [editor] { editor->Command3_Click(); };
        }
    }

    HeldWrite write(held);
    CloseDuringWait w;
    w.window = window;
    w.waiting = [&] { return write.held(); };
    w.letGo = [&] { write.release(); };
    w.run(act);

    QVERIFY(write.held());
    QVERIFY(w.closeSeenWhileWaiting);
    QVERIFY2(w.window, "the window was deleted under its handler");
    QCOMPARE(s.env.messages.size(), save.startsWith("admin") ? 1 : 0); // only the question
    if (save == "logout") {
        QVERIFY(!s.login().angemeldet());
        QVERIFY(s.login().isVisible());
        QVERIFY(!QFile::exists(s.lock()));
        QCOMPARE(dotOnDisk(s.record(), 2, 6), int16_t(2));
    } else if (save == "names list") {
        QCOMPARE(readLines(held), std::optional<QStringList>({"Jeppo", "Mira"}));
    } else if (save == "groups list") {
        QCOMPARE(readLines(held), std::optional<QStringList>({"Klasse 1", "Mira"}));
    } else {
        QCOMPARE(dotOnDisk(s.record(), 6, 2), int16_t(save == "admin save" ? 1 : Ausgangszustand()[6][2][0]));
        // Once the wait is over a close acts again.
        Form17& admin = Forms::get<Form17>();
        QVERIFY(admin.isVisible());
        askToClose(&admin);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Forms::find("Form17"));
    }
}

void SlowShareTest::exerciseClosedDuringItsGrading_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("sehen und hören") << 0;
    QTest::newRow("hören und mitlesen") << 1;
    QTest::newRow("Englisch hören") << 3;
    QTest::newRow("selbst lesen (leicht)") << 5;
    QTest::newRow("Bild zum Satz finden") << 7;
    QTest::newRow("selbst erzählen") << 10;
    QTest::newRow("Reime finden") << 11;
    QTest::newRow("Inhalt kennen") << 12;
    QTest::newRow("Bilder ordnen") << 13;
    QTest::newRow("hört ... zu") << 14;
}

void SlowShareTest::exerciseClosedDuringItsGrading()
{
    QFETCH(int, slot);
    ContentSession s;
    Form2& selection = Forms::get<Form2>();
    // An open exercise that a stay of no time passes.
    G().Spielstand[0][slot][0] = 1;
    G().Anforderungsprofil[0][slot] = {0, 0, 0};
    selection.Punktanzeige();
    // A classmate's takes, or the classmates' window has nothing to grade.
    for (int page = 1; page <= G().SeitenProStreich[0]; ++page)
        TestEnv::writeBytes(s.env.dataDir + QString("/Sound/S1/Klasse 1_Mohammed-Wilhelm Grünwald_ES%1.WAV").arg(page), "RIFF");
    selection.Label2_Click(slot);
    selection.Command1_Click();
    // "Leider hat noch kein anderes Kind ..." over the classmates' window.
    if (Forms::top() == &Forms::get<Meldung>())
        Forms::get<Meldung>().Command1_Click();
    Form* exercise = Forms::top();
    QVERIFY(exercise && exercise != &selection);
    QVERIFY(QTest::qWaitForWindowExposed(exercise));
    auto* back = exercise->findChild<QPushButton*>("Command6");
    QVERIFY(back);

    const QString record = s.env.dataDir + "/Memo/Klasse 1_Jeppo.dat";
    HeldWrite write(record);
    CloseDuringWait w;
    w.window = exercise;
    w.waiting = [&] { return write.held(); };
    w.letGo = [&] { write.release(); };
    w.run([&] { back->click(); });

    QVERIFY(write.held());
    QVERIFY(w.closeSeenWhileWaiting);
    QVERIFY2(w.window, "the exercise was deleted under its handler");
    QVERIFY(exercise->isHidden());
    QCOMPARE(G().Meldungspraefix.toString(), QString("QXL")); // praised
    QCOMPARE(dotOnDisk(record, 0, slot), int16_t(2));
    QCOMPARE(s.env.messages.size(), 0);
}

QTEST_MAIN(SlowShareTest)
#include "tst_slowshare.moc"
