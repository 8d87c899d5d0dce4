/*
 * Tests mp3player, the single sound service behind playSound. A start sets Tonlaeuft and runs two
 * timers: EndTimer, set to the sound's length, and MusicTimer, a 200 ms watch that polls the
 * player for completion. Either timer can end the sound, which stops it, clears Tonlaeuft and
 * stops both timers. A new request or an mp3() call replaces the current sound. Halt stops it at
 * once. Sounds that cannot start leave everything idle with no filter graph.
 */
#include "shared/state.h"
#include "startup/mp3player.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

class Mp3PlayerTest : public QObject {
    Q_OBJECT
private slots:
    void soundEndsByEndTimerOrCompletion_data();
    void soundEndsByEndTimerOrCompletion();
    void soundThatCannotStartLeavesServiceIdle_data();
    void soundThatCannotStartLeavesServiceIdle();
    void haltStopsAtOnceAndNextSoundStartsAfresh();
    void secondRequestReplacesFirst();
    void changingTondateiWhilePlayingChangesNothing();
    void unknownLengthLeavesEndToTheWatch();
};

void Mp3PlayerTest::soundEndsByEndTimerOrCompletion_data()
{
    QTest::addColumn<bool>("byEndTimer");
    QTest::addColumn<bool>("endsItself");
    QTest::newRow("end timer") << true << false;
    QTest::newRow("completion watch") << false << false;
    QTest::newRow("player telling its end: the watch") << false << true;
    QTest::newRow("player telling its end: the end timer waits for it") << true << true;
}

void Mp3PlayerTest::soundEndsByEndTimerOrCompletion()
{
    QFETCH(bool, byEndTimer);
    QFETCH(bool, endsItself);
    TestEnv env;
    FakeAudio audio;
    audio.endsItself = endsItself;
    audio.install();
    // A length of 2.5 seconds gives an EndTimer of 2500 ms.
    audio.length = 2.5;
    mp3player& p = Forms::get<mp3player>();

    QVERIFY(playSound("/prog/Toene/a.mp3"));
    QCOMPARE(G().Tonlaeuft, True);
    QVERIFY(p.GraphLaeuft());
    QVERIFY(p.EndTimer->isActive());
    QCOMPARE(p.EndTimer->interval(), 2500);
    QVERIFY(p.MusicTimer->isActive());
    QCOMPARE(p.MusicTimer->interval(), 200);

    // A watch tick before completion changes nothing.
    p.MusicTimer_Timer(); // still playing
    QCOMPARE(G().Tonlaeuft, True);

    // When the player reports its own end, the EndTimer running out does not stop the sound. The
    // end only counts once the watch sees completion.
    if (byEndTimer && endsItself) {
        // The clock ran out before the server played the sound's end.
        p.EndTimer_Timer();
        QCOMPARE(G().Tonlaeuft, True);
        QVERIFY(!audio.sounds[0]->stopped);
        audio.complete();
        p.MusicTimer_Timer();
    } else if (byEndTimer) {
        p.EndTimer_Timer();
    } else {
        audio.complete();
        p.MusicTimer_Timer();
    }
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!p.GraphLaeuft());
    QVERIFY(!p.EndTimer->isActive());
    QVERIFY(!p.MusicTimer->isActive());
    QVERIFY(audio.sounds[0]->stopped);
    // Played once, never started again.
    p.MusicTimer_Timer();
    QCOMPARE(audio.played, QStringList{"/prog/Toene/a.mp3"});
}

void Mp3PlayerTest::soundThatCannotStartLeavesServiceIdle_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << "/nowhere/x.mp3";
    QTest::newRow("empty path") << "";
    QTest::newRow("unplayable") << "/prog/Toene/broken.mp3";
}

void Mp3PlayerTest::soundThatCannotStartLeavesServiceIdle()
{
    QFETCH(QString, path);
    TestEnv env;
    FakeAudio audio;
    // needFile makes a missing or empty path fail. The broken file fails because it is listed as
    // unplayable.
    audio.needFile = path != "/prog/Toene/broken.mp3";
    audio.unplayable << "/prog/Toene/broken.mp3";
    audio.install();
    mp3player& p = Forms::get<mp3player>();

    QVERIFY(!playSound(path));
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!p.GraphLaeuft());
    QVERIFY(!p.EndTimer->isActive());
    QVERIFY(!p.MusicTimer->isActive());
    // No filter graph is left behind after a failed start.
    QVERIFY(!p.Filtergraph());
}

void Mp3PlayerTest::haltStopsAtOnceAndNextSoundStartsAfresh()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    mp3player& p = Forms::get<mp3player>();
    // Halt with nothing playing just leaves Tonlaeuft False.
    p.Halt(); // nothing plays: harmless
    QCOMPARE(G().Tonlaeuft, False);

    playSound("/a.mp3");
    p.Halt();
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(audio.sounds[0]->stopped);
    QVERIFY(!p.EndTimer->isActive());
    QVERIFY(!p.MusicTimer->isActive());

    playSound("/a.mp3");
    QCOMPARE(G().Tonlaeuft, True);
    // Each start makes a new entry in sounds, so index 1 is the sound started after Halt.
    QCOMPARE(audio.sounds.size(), size_t(2));
    QVERIFY(audio.sounds[1]->running);
}

void Mp3PlayerTest::secondRequestReplacesFirst()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    mp3player& p = Forms::get<mp3player>();
    playSound("/one.mp3");
    playSound("/two.mp3");
    QVERIFY(audio.sounds[0]->stopped);
    QVERIFY(audio.sounds[1]->running);
    QCOMPARE(G().Tonlaeuft, True);
    // The first sound's end no longer counts.
    audio.sounds[0]->done = true;
    p.MusicTimer_Timer();
    QCOMPARE(G().Tonlaeuft, True);
    audio.complete();
    p.MusicTimer_Timer();
    QCOMPARE(G().Tonlaeuft, False);

    // mp3 without Halt also replaces the sound.
    G().Tondatei = "/three.mp3";
    // mp3() reads G().Tondatei when it is called, and each call stops the previous sound.
    p.mp3();
    G().Tondatei = "/four.mp3";
    p.mp3();
    QVERIFY(audio.sounds[2]->stopped);
    QVERIFY(audio.sounds[3]->running);
}

void Mp3PlayerTest::changingTondateiWhilePlayingChangesNothing()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    mp3player& p = Forms::get<mp3player>();
    playSound("/one.mp3");
    // Changing Tondatei while a sound plays neither restarts nor switches it. The running sound
    // keeps the path it started with.
    G().Tondatei = "/recording.wav";
    p.MusicTimer_Timer();
    QVERIFY(audio.sounds[0]->running);
    QCOMPARE(audio.played, QStringList{"/one.mp3"});
    QCOMPARE(G().Tonlaeuft, True);
}

void Mp3PlayerTest::unknownLengthLeavesEndToTheWatch()
{
    TestEnv env;
    FakeAudio audio;
    // With no known length, EndTimer is never started, so only the MusicTimer watch can end the
    // sound.
    audio.length.reset();
    audio.install();
    mp3player& p = Forms::get<mp3player>();
    QVERIFY(playSound("/one.mp3"));
    QVERIFY(!p.EndTimer->isActive());
    audio.complete();
    p.MusicTimer_Timer();
    QCOMPARE(G().Tonlaeuft, False);
}

QTEST_MAIN(Mp3PlayerTest)
#include "tst_mp3player.moc"
