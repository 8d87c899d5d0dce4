// The start verse and the message phrases played for real into the null sink.

#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "support/soundfiles.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;
using zpb::test::makeTone;

class StartupSoundTest : public QObject {
    Q_OBJECT
private slots:
    void splashWaitsForTheVerse();
    void messageSpeaksBothPhrases();
};

// Verse 1 is forced by the queued random value 0.0 and made a real 1.5 second tone; Timer3_Timer
// starts it playing.
void StartupSoundTest::splashWaitsForTheVerse()
{
    TestEnv env;
    setPlaybackFactory(createSoundPlayback);
    env.makeDataFolder();
    env.random.queue = {0.0f}; // verse 1
    QVERIFY(makeTone(env.programDir + "/Toene/S1/qxpr-8.mp3", 1.5));
    frmSplash& s = Forms::get<frmSplash>();
    s.Show();
    s.Timer3_Timer();
    QCOMPARE(G().Tonlaeuft, True);
    // Seven Timer1 ticks during playback neither close the splash nor enable Command1.
    for (int tick = 1; tick <= 7; ++tick)
        s.Timer1_Timer();
    QVERIFY(s.isVisible());
    QVERIFY(!s.Command1->isEnabled());
    // Real playback ends within 20 seconds; one more tick then closes the splash and shows Form1.
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, 20000);
    s.Timer1_Timer();
    QVERIFY(!s.isVisible());
    QVERIFY(Forms::get<Form1>().isVisible());
}

void StartupSoundTest::messageSpeaksBothPhrases()
{
    TestEnv env;
    setPlaybackFactory(createSoundPlayback);
    QVERIFY(makeTone(env.programDir + "/Toene/LT/QXL13.mp3", 0.6));
    QVERIFY(makeTone(env.programDir + "/Toene/LT/QXL27.mp3", 0.6));
    G().Meldungspraefix = "QXL";
    // Phrases 3 and 7 with the QXL prefix are expected as the files QXL13 and QXL27 made above.
    showMessage("Toll!", 3, 7);
    Meldung& m = Forms::get<Meldung>();
    // Closing the window does not cut the first phrase: it is still the current file and still
    // playing.
    m.Command1_Click(); // gone before the first phrase ends
    QCOMPARE(G().Tondatei, env.programDir + "/Toene/LT/QXL13.mp3");
    QCOMPARE(G().Tonlaeuft, True);
    // The window's own timer waits for silence and then speaks the second phrase.
    QTRY_COMPARE_WITH_TIMEOUT(G().Tondatei, env.programDir + "/Toene/LT/QXL27.mp3", 20000);
    QCOMPARE(G().Tonlaeuft, True);
    // The end is reached once the window's timer has stopped and no sound is running.
    QTRY_VERIFY_WITH_TIMEOUT(!m.Timer1->isActive() && G().Tonlaeuft == False, 20000);
}

QTEST_MAIN(StartupSoundTest)
#include "tst_startup_sound.moc"
