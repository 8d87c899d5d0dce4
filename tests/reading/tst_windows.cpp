/*
 * Drives each page window through its button handlers and checks the shared state in G(), the
 * window's widgets and a log of sound calls. init installs a fake playback factory for every test,
 * and cleanup resets that factory and the grading hook. A test that reads the log installs its own
 * fake over the default one, with a list declared before TestEnv. Data-driven tests name a window
 * per row and get the window through pageWindow, so one body covers several forms.
 */
#include "fixture.h"

#include "admin/form17.h"
#include "shared/tables.h"

#include "shared/platform/media.h"

#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {
// Sounds that "play" until stopped; every call lands in one log.
class FakePlayback : public Playback {
public:
    // Only a reference to the log is kept, so the list must outlive every playback the factory
    // makes.
    FakePlayback(QStringList& log, bool playable) : m_log(log), m_playable(playable) {}
    bool renderFile(const QString& path) override
    {
        // section('/', -2) keeps the last two path parts, e.g. ".../Toene/S1/qxox-1.mp3" gives
        // "S1/qxox-1.mp3", which is the form the expected logs use.
        m_log << "render " + path.section('/', -2);
        // Returning m_playable lets failingSoundIsIgnored make every render fail.
        return m_playable;
    }
    void run() override { m_log << "run"; }
    void stop() override { m_log << "stop"; }
    // With no duration and never completed, a sound counts as running until stop is called.
    std::optional<double> duration() override { return std::nullopt; }
    bool completed() override { return false; }

private:
    QStringList& m_log;
    bool m_playable;
};

// Every playback the factory makes writes to the same list, captured by reference, so the caller's
// list must outlive the installed factory.
void fakeSounds(QStringList& log, bool playable = true)
{
    setPlaybackFactory([&log, playable] { return std::make_unique<FakePlayback>(log, playable); });
}
} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    // No test here plays real sound.
    void init() { fakeSounds(m_sounds); }
    // Resetting the hook and the factory keeps one test's fakes from reaching the next, and the
    // default log starts empty each time.
    void cleanup()
    {
        PageWindow::setGradingHook({});
        setPlaybackFactory({});
        m_sounds.clear();
    }
    void pageSound_data();
    void pageSound();
    void listeningCountsOnlyInStoryViewer();
    void readingAloneHasNoListenButton_data();
    void readingAloneHasNoListenButton();
    void backOrder_data();
    void backOrder();
    void hint_data();
    void hint();
    void beetleJumpsAlongThePicture();
    void secondStoryBeetleKeepsItsPlaceWhenPaging();
    void failingSoundIsIgnored();
    void loginHelpSecondHint_data();
    void loginHelpSecondHint();

private:
    QStringList m_sounds;
};

void WindowsTest::pageSound_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("streich");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("sound");

    // streich is the zero-based Streich; the folder is one above it (0 gives S1, 6 gives S7), and
    // the file name ends with the page number.
    QTest::newRow("Form3") << "Form3" << 0 << 2 << "/Toene/S1/qxox-2.mp3";
    QTest::newRow("Form4") << "Form4" << 6 << 1 << "/Toene/S7/qx-1.mp3";
    QTest::newRow("Form9") << "Form9" << 2 << 3 << "/Toene/S3/qxo-3.mp3";
    QTest::newRow("Form15") << "Form15" << 1 << 5 << "/Toene/S2/qxole-5.mp3";
    QTest::newRow("Form16") << "Form16" << 3 << 12 << "/Toene/S4/qxolf-12.mp3";
}

void WindowsTest::pageSound()
{
    QFETCH(QString, window);
    QFETCH(int, streich);
    QFETCH(int, page);
    QFETCH(QString, sound);

    TestEnv env;
    // The story is made with number streich + 1, which matches folder S1 for Streich 0 in the
    // first row.
    makeStory(env, streich + 1, range(1, 14));
    G().Streich = int16_t(streich);
    G().Tonordner = episodeFolder(streich);
    PageWindow& w = pageWindow(window);
    openWindow(w);
    for (int i = 1; i < page; ++i)
        w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), page);
    QVERIFY(!w.Command2->isHidden());
    w.Command2_Click();
    QCOMPARE(G().Tondatei, env.programDir + sound);
}

void WindowsTest::listeningCountsOnlyInStoryViewer()
{
    QStringList log; // outlives the sound service, which the fixture unloads
    TestEnv env;
    fakeSounds(log);
    makeStory(env, 1, range(1, 3));
    G().Tonordner = "S1";
    Form3& story = Forms::get<Form3>();
    openWindow(story);
    // Each press stops the previous narration before rendering it again, and each one adds to
    // RichtigeLoesungen, while the page stays at 1.
    for (int i = 0; i < 3; ++i)
        story.Command2_Click();
    QCOMPARE(int(G().RichtigeLoesungen), 3);
    QCOMPARE(int(G().Bildnummer), 1);
    // Each press starts the narration anew.
    QCOMPARE(log, (QStringList{"render S1/qxox-1.mp3", "run", "stop", "render S1/qxox-1.mp3", "run", "stop",
                               "render S1/qxox-1.mp3", "run"}));

    // Reset so the following check shows that the reading window's listen button adds nothing.
    G().RichtigeLoesungen = 0;
    Form4& reading = Forms::get<Form4>();
    openWindow(reading);
    reading.Command2_Click();
    QCOMPARE(int(G().RichtigeLoesungen), 0);
}

void WindowsTest::readingAloneHasNoListenButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("listen");
    for (const char* w : {"Form5", "Form10", "Form23"})
        QTest::newRow(w) << w << false;
    for (const char* w : {"Form3", "Form4", "Form9", "Form15", "Form16"})
        QTest::newRow(w) << w << true;
}

void WindowsTest::readingAloneHasNoListenButton()
{
    QFETCH(QString, window);
    QFETCH(bool, listen);

    TestEnv env;
    // The empty hook keeps Command6 from grading, so the test only checks the listen button after
    // paging, after Command1 and after reopening.
    PageWindow::setGradingHook([] {});
    makeStory(env, 1, range(1, 3));
    for (int n = 1; n <= 3; ++n)
        makePicture(env, QString("p%1.jpg").arg(n));
    PageWindow& w = pageWindow(window);
    openWindow(w);
    QCOMPARE(!w.Command2->isHidden(), listen);
    w.Command3_Click();
    w.Command3_Click();
    w.Command1_Click();
    QCOMPARE(!w.Command2->isHidden(), listen);
    w.Command6_Click();
    openWindow(w);
    QCOMPARE(!w.Command2->isHidden(), listen);
    if (!listen) {
        // A marker value: a hidden listen button's handler must leave Tondatei as it was.
        G().Tondatei = "unverändert";
        w.Command2_Click();
        QCOMPARE(G().Tondatei, QString("unverändert"));
    }
}

void WindowsTest::backOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("backgroundCleared");

    // The expected log of Command6 alone, which tells whether the hint is stopped before or after
    // the grading.
    const QStringList gradeThenStop{"grade", "stop"};
    const QStringList stopThenGrade{"stop", "grade"};
    QTest::newRow("Form3") << "Form3" << stopThenGrade << true;
    QTest::newRow("Form4") << "Form4" << gradeThenStop << false;
    QTest::newRow("Form5") << "Form5" << gradeThenStop << false;
    QTest::newRow("Form9") << "Form9" << gradeThenStop << false;
    QTest::newRow("Form10") << "Form10" << gradeThenStop << false;
    QTest::newRow("Form15") << "Form15" << stopThenGrade << false;
    QTest::newRow("Form16") << "Form16" << stopThenGrade << false;
    // Form23's back stops the sound but never calls the grading hook.
    QTest::newRow("Form23") << "Form23" << QStringList{"stop"} << false;
}

// "zurück" while the help hint plays: arrows back to the first page before
// the grading, the sound stopped before or after it, the window hidden.
void WindowsTest::backOrder()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    QFETCH(bool, backgroundCleared);

    QStringList log; // outlives the sound service, which the fixture unloads
    TestEnv env;
    fakeSounds(log);
    makeStory(env, 1, range(1, 4));
    for (int n = 1; n <= 4; ++n)
        makePicture(env, QString("p%1.jpg").arg(n));
    makePicture(env, "hintergrund.jpg");
    PageWindow& w = pageWindow(window);
    bool arrowsReset = false;
    bool backgroundEmpty = false;
    // The hook records the window at grading time: whether the arrows are already reset and
    // whether the background is still loaded.
    PageWindow::setGradingHook([&] {
        log << "grade";
        arrowsReset = w.Command1->isHidden() && !w.Command3->isHidden();
        backgroundEmpty = !w.Image3->hasPicture();
    });
    openWindow(w);
    QVERIFY(w.Image3->LoadPicture(env.programDir + "/Bilder/hintergrund.jpg"));
    w.Command3_Click();
    w.Command3_Click();
    // The beetle starts the hint, so Tonlaeuft is True before back. Clearing the log then leaves
    // only back's calls.
    w.Kaefer_Click();
    QCOMPARE(G().Tonlaeuft, True);
    log.clear();
    w.Command6_Click();

    QCOMPARE(log, order);
    if (order.contains("grade")) {
        QVERIFY(arrowsReset);
        // The grading's message stands over the window: its background stays till then.
        QVERIFY(!backgroundEmpty);
    }
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!w.isVisible());
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    QCOMPARE(!w.Image3->hasPicture(), backgroundCleared);
    // The two forward clicks count as two viewed pages.
    QCOMPARE(int(G().BetrachteteSeiten), 2);
}

void WindowsTest::hint_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("originaltext");
    QTest::addColumn<QString>("hint");

    QTest::newRow("Form3") << "Form3" << false << "S1";
    QTest::newRow("Form4") << "Form4" << false << "S2";
    QTest::newRow("Form9") << "Form9" << false << "S3";
    QTest::newRow("Form15") << "Form15" << false << "S4";
    QTest::newRow("Form16") << "Form16" << false << "S5";
    // Form5 has two rows because its hint changes with Originaltext.
    QTest::newRow("Form5 slot 5") << "Form5" << false << "U1";
    QTest::newRow("Form5 slot 9") << "Form5" << true << "U5";
    QTest::newRow("Form10") << "Form10" << false << "U2";
    QTest::newRow("Form23") << "Form23" << false << "E2";
}

void WindowsTest::hint()
{
    QFETCH(QString, window);
    QFETCH(bool, originaltext);
    QFETCH(QString, hint);

    TestEnv env;
    makeStory(env, 1, {1});
    makePicture(env, "p1.jpg");
    G().Originaltext = originaltext ? True : False;
    PageWindow& w = pageWindow(window);
    openWindow(w);
    // Tonlaeuft is True before the click, yet the hint path is still expected, so a running sound
    // does not block the beetle's hint.
    G().Tonlaeuft = True;
    w.Kaefer_Click();
    QCOMPARE(G().Tondatei, env.programDir + "/Toene/LT/" + hint + ".mp3");
}

// The beetle stays on the picture's top edge and within its width.
void WindowsTest::beetleJumpsAlongThePicture()
{
    TestEnv env;
    makePicture(env, "1streich-1.jpg", 300, 200);
    Form4& w = Forms::get<Form4>();
    openWindow(w);
    QCOMPARE(w.Kaefer->objectName(), QString("Käfer"));
    const double top = twTop(w.Kaefer);
    // The beetle sits directly on the picture: its top is the picture's top minus its own height.
    QCOMPARE(top, twTop(w.Image1) - twHeight(w.Kaefer));
    // One pixel in twips is the tolerance for rounding in the side checks.
    const double tpp = twipsPerPixel();
    // Each click takes one queued value; 0, 0.5 and almost 1 cover the left end, the middle and
    // the right end of the allowed range.
    for (float r : {0.0f, 0.5f, 0.9999f}) {
        env.random.queue = {r};
        w.Kaefer_Click();
        QCOMPARE(twTop(w.Kaefer), top);
        QVERIFY(twLeft(w.Kaefer) >= twLeft(w.Image1) - tpp);
        QVERIFY(twLeft(w.Kaefer) <= twLeft(w.Image1) + twWidth(w.Image1) - twWidth(w.Kaefer) + tpp);
    }
}

// In the second story a page change moves the beetle with the picture's top
// edge but never sideways; only its click moves it along.
void WindowsTest::secondStoryBeetleKeepsItsPlaceWhenPaging()
{
    TestEnv env;
    makePicture(env, "p1.jpg", 500, 200);
    makePicture(env, "p2.jpg", 200, 380);
    Form23& w = Forms::get<Form23>();
    // The fallback serves draws with an empty queue, such as the placement when the window opens.
    env.random.fallback = 0.5f;
    openWindow(w);
    const double left = twLeft(w.Kaefer);
    const double top = twTop(w.Kaefer);
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QCOMPARE(twLeft(w.Kaefer), left);
    QCOMPARE(twTop(w.Kaefer), twTop(w.Image1) - twHeight(w.Kaefer));
    // The two pictures differ in height (200 and 380), so the top must move while the left stays.
    QVERIFY(twTop(w.Kaefer) != top);
    env.random.queue = {0.0f};
    w.Kaefer_Click();
    QCOMPARE(twLeft(w.Kaefer), twLeft(w.Image1));
}

// Sounds that cannot be played leave the window as it is.
void WindowsTest::failingSoundIsIgnored()
{
    QStringList log; // outlives the sound service, which the fixture unloads
    TestEnv env;
    fakeSounds(log, false);
    makeStory(env, 1, range(1, 2));
    G().Tonordner = "S1";
    Form3& w = Forms::get<Form3>();
    openWindow(w);
    w.Command2_Click();
    w.Kaefer_Click();
    // Both clicks tried to render, one each, and both failed; Tonlaeuft stays False and paging
    // still works.
    QCOMPARE(log.filter("render").size(), 2);
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(w.isVisible());
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
}

void WindowsTest::loginHelpSecondHint_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("selfRegistration");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("timerRuns");
    QTest::addColumn<bool>("hintPlayed");

    // Only the second row meets every condition: no sound playing, self-registration checked and a
    // continuation pending.
    QTest::newRow("waits while a sound plays") << true << true << true << true << false;
    QTest::newRow("second hint") << false << true << true << false << true;
    QTest::newRow("no self-registration") << false << false << true << false << false;
    QTest::newRow("dropped by Vorwort") << false << true << false << false << false;
}

void WindowsTest::loginHelpSecondHint()
{
    QFETCH(bool, playing);
    QFETCH(bool, selfRegistration);
    QFETCH(bool, pending);
    QFETCH(bool, timerRuns);
    QFETCH(bool, hintPlayed);

    TestEnv env;
    Form9& w = Forms::get<Form9>();
    // The timer ticks every 300 ms and does not run until started.
    QCOMPARE(w.Timer1->interval(), 300);
    QVERIFY(!w.Timer1->isActive());
    Forms::get<Form17>().Check1->setChecked(selfRegistration);
    G().Hilfefortsetzung = pending ? True : False;
    G().Tonlaeuft = playing ? True : False;
    // A marker value; only a played hint replaces it with the F1T3a path.
    G().Tondatei = "F1T2";
    w.Timer1->start();
    // The tick handler is called directly instead of waiting for the interval.
    w.Timer1_Timer();
    QCOMPARE(w.Timer1->isActive(), timerRuns);
    QCOMPARE(G().Tondatei == env.programDir + "/Toene/LT/F1T3a.mp3", hintPlayed);
    // The pending flag is cleared only when the hint actually played; while a sound plays, the
    // timer keeps running and the flag stays.
    QCOMPARE(G().Hilfefortsetzung == True, pending && !hintPlayed);
}

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
