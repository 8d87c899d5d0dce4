// Real playback through Qt Multimedia into the test's null sink.

#include "shared/platform/qtplayback.h"
#include "shared/state.h"
#include "startup/mp3player.h"
#include "support/soundfiles.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

QString makeSound(const QString& dir, const QString& name, double seconds)
{
    const QString file = dir + "/" + (name.endsWith("mp3") ? name.chopped(4) + ".mp3" : name + ".wav");
    return zpb::test::makeTone(file, seconds) ? file : QString();
}

} // namespace

class Mp3PlayerSoundTest : public QObject {
    Q_OBJECT
private slots:
    void init() { setPlaybackFactory(createQtPlayback); }
    void soundPlaysToItsEndAndClearsTonlaeuft_data();
    void soundPlaysToItsEndAndClearsTonlaeuft();
    void haltStopsAtOnce();
    void missingFileFailsAtOnce();
    void undecodableFileEndsTheSound();
};

void Mp3PlayerSoundTest::soundPlaysToItsEndAndClearsTonlaeuft_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wav") << "tone";
    QTest::newRow("mp3") << "tone_mp3";
}

void Mp3PlayerSoundTest::soundPlaysToItsEndAndClearsTonlaeuft()
{
    QFETCH(QString, name);
    TestEnv env;
    setPlaybackFactory(createQtPlayback);
    const QString file = makeSound(env.programDir, name, 0.8);
    QVERIFY(!file.isEmpty());
    mp3player& p = Forms::get<mp3player>();

    QElapsedTimer t;
    t.start();
    QVERIFY(playSound(file));
    // The request returns while the sound still plays.
    QCOMPARE(G().Tonlaeuft, True);
    auto* pb = dynamic_cast<QtPlayback*>(p.Filtergraph());
    QVERIFY(pb);
    QTRY_VERIFY_WITH_TIMEOUT(pb->player()->position() > 100, 15000);
    // The length arrives after the start and arms the end timer.
    QTRY_VERIFY_WITH_TIMEOUT(p.EndTimer->isActive() || G().Tonlaeuft == False, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, 20000);
    QVERIFY(t.elapsed() >= 700);
    QVERIFY(!p.GraphLaeuft());
    QVERIFY(!p.MusicTimer->isActive());
    QVERIFY(!p.EndTimer->isActive());
}

void Mp3PlayerSoundTest::haltStopsAtOnce()
{
    TestEnv env;
    setPlaybackFactory(createQtPlayback);
    const QString file = makeSound(env.programDir, "long_mp3", 6.0);
    QVERIFY(!file.isEmpty());
    mp3player& p = Forms::get<mp3player>();
    QVERIFY(playSound(file));
    auto* pb = dynamic_cast<QtPlayback*>(p.Filtergraph());
    QTRY_VERIFY_WITH_TIMEOUT(pb->player()->playbackState() == QMediaPlayer::PlayingState && pb->player()->position() > 0, 15000);

    p.Halt();
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!p.Filtergraph());
    QVERIFY(!p.MusicTimer->isActive());
    QVERIFY(!p.EndTimer->isActive());
    // No late signal of the stopped sound brings the flag back.
    QTest::qWait(500);
    QCOMPARE(G().Tonlaeuft, False);

    // The next sound starts from its beginning.
    QVERIFY(playSound(file));
    pb = dynamic_cast<QtPlayback*>(p.Filtergraph());
    QTRY_VERIFY_WITH_TIMEOUT(pb->player()->position() > 0, 15000);
    QVERIFY(pb->player()->position() < 3000);
    p.Halt();
}

void Mp3PlayerSoundTest::missingFileFailsAtOnce()
{
    TestEnv env;
    setPlaybackFactory(createQtPlayback);
    QVERIFY(!playSound(env.programDir + "/Toene/nichtda.mp3"));
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!Forms::get<mp3player>().GraphLaeuft());
}

void Mp3PlayerSoundTest::undecodableFileEndsTheSound()
{
    TestEnv env;
    setPlaybackFactory(createQtPlayback);
    const QString file = env.programDir + "/Toene/kaputt.mp3";
    TestEnv::writeBytes(file, QByteArray(4000, 'x'));
    playSound(file);
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, 15000);
    QVERIFY(!Forms::get<mp3player>().GraphLaeuft());
}

QTEST_MAIN(Mp3PlayerSoundTest)
#include "tst_mp3player_sound.moc"
