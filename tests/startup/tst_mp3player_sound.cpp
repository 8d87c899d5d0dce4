// Real playback through Qt Multimedia into the test's null sink.

#include "shared/platform/qtplayback.h"
#include "shared/state.h"
#include "startup/mp3player.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QtEndian>
#include <QtTest>
#include <cmath>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

// A mono 16-bit sine tone.
QByteArray wavTone(double seconds, int rate = 22050)
{
    const int frames = int(seconds * rate);
    QByteArray pcm(frames * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        qToLittleEndian(v, pcm.data() + 2 * i);
    }
    QByteArray h(44, '\0');
    char* p = h.data();
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(36 + pcm.size(), p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint32>(rate, p + 24);
    qToLittleEndian<quint32>(rate * 2, p + 28);
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(pcm.size(), p + 40);
    return h + pcm;
}

QString makeSound(const QString& dir, const QString& name, double seconds)
{
    const QString wav = dir + "/" + name + ".wav";
    TestEnv::writeBytes(wav, wavTone(seconds));
    if (name.endsWith("mp3")) {
        const QString mp3 = dir + "/" + name.chopped(3) + ".mp3";
        QProcess lame;
        lame.start("lame", {"--quiet", "-b", "64", wav, mp3});
        if (!lame.waitForFinished(20000) || lame.exitCode() != 0)
            return {};
        return mp3;
    }
    return wav;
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
    QVERIFY2(t.elapsed() < 500, "the request must return at once");
    QCOMPARE(G().Tonlaeuft, True);
    auto* pb = dynamic_cast<QtPlayback*>(p.Filtergraph());
    QVERIFY(pb);
    QTRY_VERIFY_WITH_TIMEOUT(pb->player()->position() > 100, 5000);
    // The length arrives after the start and arms the end timer.
    QTRY_VERIFY_WITH_TIMEOUT(p.EndTimer->isActive() || G().Tonlaeuft == False, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, 8000);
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
    QTRY_VERIFY_WITH_TIMEOUT(pb->player()->playbackState() == QMediaPlayer::PlayingState && pb->player()->position() > 0, 5000);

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
    QTRY_VERIFY_WITH_TIMEOUT(pb->player()->position() > 0, 5000);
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
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, 5000);
    QVERIFY(!Forms::get<mp3player>().GraphLaeuft());
}

QTEST_MAIN(Mp3PlayerSoundTest)
#include "tst_mp3player_sound.moc"
