// Real playback into the test's null sink, heard back from its monitor.

#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "startup/mp3player.h"
#include "support/cpuload.h"
#include "support/soundfiles.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <optional>
#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

using namespace zpb;
using zpb::test::TestEnv;
using zpb::test::tonePower;

namespace {

QString makeSound(const QString& dir, const QString& name, double seconds)
{
    const QString file = dir + "/" + (name.endsWith("mp3") ? name.chopped(4) + ".mp3" : name + ".wav");
    return zpb::test::makeTone(file, seconds) ? file : QString();
}

constexpr int kRate = 22050;

// A 16-bit PCM WAV file of 16 KB of samples whose header claims `rate` and
// `channels`.
QByteArray wavClaiming(int rate, int channels)
{
    const QByteArray tone = zpb::test::wavTone(16384.0 / 2 / 22050);
    QByteArray pcm = tone.mid(44).leftJustified(16384, '\0', true);
    return zpb::test::wavHeader(rate, channels, int(pcm.size())) + pcm;
}

// Runs the event loop as the program does until `done` holds.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Seconds of the samples louder than a whisper, in 10 ms steps.
double loudSeconds(const QVector<double>& x)
{
    const qsizetype step = kRate / 100;
    qsizetype loud = 0;
    for (qsizetype from = 0; from + step <= x.size(); from += step) {
        double e = 0;
        for (qsizetype i = from; i < from + step; ++i)
            e += x[i] * x[i];
        if (std::sqrt(e / step) > 2000)
            loud += step;
    }
    return double(loud) / kRate;
}

// Records the null sink's monitor, mono at kRate, into a file (a pipe read
// only between test steps would lose data).
class MonitorCapture {
public:
    explicit MonitorCapture(const QString& file) : m_file(file) {}
    ~MonitorCapture()
    {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished(5000);
        }
    }
    bool start()
    {
        m_parec.setStandardOutputFile(m_file);
        m_parec.start(QStringLiteral("parec"), {QStringLiteral("--device=zpbsink.monitor"), QStringLiteral("--raw"),
                                                 QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                                 QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--latency-msec=20")});
        if (!m_parec.waitForStarted(5000))
            return false;
        runUntil([] { return false; }, 300);
        return true;
    }
    QVector<double> stop()
    {
        runUntil([] { return false; }, 300);
        // Interrupted, it writes out what it holds.
        ::kill(pid_t(m_parec.processId()), SIGINT);
        if (!m_parec.waitForFinished(5000)) {
            m_parec.kill();
            m_parec.waitForFinished(5000);
        }
        const QByteArray pcm = TestEnv::readBytes(m_file);
        QVector<double> x;
        for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
            x << qFromLittleEndian<qint16>(pcm.constData() + i);
        return x;
    }

private:
    QString m_file;
    QProcess m_parec;
};

} // namespace

class Mp3PlayerSoundTest : public QObject {
    Q_OBJECT
private slots:
    void init() { setPlaybackFactory(createSoundPlayback); }
    void soundPlaysToItsEndAndClearsTonlaeuft_data();
    void soundPlaysToItsEndAndClearsTonlaeuft();
    void soundIsHeardAtTheSink_data();
    void soundIsHeardAtTheSink();
    void sinkIsKeptForSoundAfterSound();
    void haltIsHeardAtOnce();
    void haltStopsAtOnce();
    void missingFileFailsAtOnce();
    void undecodableFileFailsAtOnce();
    void headerRateAndChannels_data();
    void headerRateAndChannels();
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
    const QString file = makeSound(env.programDir, name, 0.8);
    QVERIFY(!file.isEmpty());
    mp3player& p = Forms::get<mp3player>();

    QElapsedTimer t;
    t.start();
    QVERIFY(playSound(file));
    // The request returns while the sound still plays, the end timer armed
    // with its length (the encoder may pad a little).
    QCOMPARE(G().Tonlaeuft, True);
    QVERIFY(p.EndTimer->isActive());
    QVERIFY2(p.EndTimer->interval() >= 790 && p.EndTimer->interval() <= 900, qPrintable(QString::number(p.EndTimer->interval())));
    auto* pb = dynamic_cast<SoundPlayback*>(p.Filtergraph());
    QVERIFY(pb);
    QTRY_VERIFY_WITH_TIMEOUT(pb->handedMs() > 100, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, 20000);
    QVERIFY(t.elapsed() >= 700);
    QVERIFY(!p.GraphLaeuft());
    QVERIFY(!p.MusicTimer->isActive());
    QVERIFY(!p.EndTimer->isActive());
}

void Mp3PlayerSoundTest::soundIsHeardAtTheSink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("wav") << "heard" << false;
    QTest::newRow("mp3") << "heard_mp3" << false;
    // The server plays later than the program's clock runs: the sound still
    // ends only once it has been played.
    for (int i = 1; i <= 3; ++i) {
        QTest::addRow("wav, every core busy, %d", i) << "heard" << true;
        QTest::addRow("mp3, every core busy, %d", i) << "heard_mp3" << true;
    }
}

// What the sink plays, recorded from its monitor: the tone, not silence,
// and all of it.
void Mp3PlayerSoundTest::soundIsHeardAtTheSink()
{
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    TestEnv env;
    const QString file = makeSound(env.programDir, name, 1.5);
    QVERIFY(!file.isEmpty());
    MonitorCapture capture(env.programDir + "/captured.raw");
    QVERIFY2(capture.start(), "parec does not start");
    {
        std::optional<test::CpuLoad> load;
        if (loaded)
            load.emplace();
        QVERIFY(playSound(file));
        QVERIFY(runUntil([] { return G().Tonlaeuft == False; }, 20000));
    }
    const QVector<double> x = capture.stop();
    QVERIFY2(x.size() > kRate, qPrintable(QString("only %1 samples from the monitor").arg(x.size())));

    // The loudest second: the tone, however the capture lines up with it.
    QVector<double> best;
    double bestEnergy = -1;
    for (qsizetype from = 0; from + kRate <= x.size(); from += kRate / 10) {
        double e = 0;
        for (qsizetype i = from; i < from + kRate; ++i)
            e += x[i] * x[i];
        if (e > bestEnergy) {
            bestEnergy = e;
            best = x.mid(from, kRate);
        }
    }
    QVERIFY2(std::sqrt(bestEnergy / kRate) > 2000, qPrintable(QString("the sink heard too little: rms %1").arg(std::sqrt(bestEnergy / kRate))));
    const double tone = tonePower(best, kRate, 440);
    QVERIFY2(tone > 20 * tonePower(best, kRate, 1000) && tone > 20 * tonePower(best, kRate, 220), "440 Hz not dominant at the sink");
    // Heard to its end: the sound's last moment is not cut off.
    QVERIFY2(loudSeconds(x) >= 1.47, qPrintable(QString("only %1 s of the 1.5 s tone heard").arg(loudSeconds(x))));
}

// Sound after sound, ended, halted and replaced, goes through one sink of
// the program's: none is made and destroyed per sound.
void Mp3PlayerSoundTest::sinkIsKeptForSoundAfterSound()
{
    TestEnv env;
    const QString shortOne = makeSound(env.programDir, "short", 0.3);
    const QString longOne = makeSound(env.programDir, "long", 4.0);
    QVERIFY(!shortOne.isEmpty() && !longOne.isEmpty());
    mp3player& p = Forms::get<mp3player>();
    const int made = soundSinksMade();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(playSound(shortOne));
        QVERIFY(runUntil([] { return G().Tonlaeuft == False; }, 20000));
        QVERIFY(playSound(longOne));
        auto* pb = dynamic_cast<SoundPlayback*>(p.Filtergraph());
        QVERIFY(runUntil([pb] { return pb->handedMs() > 0; }, 15000));
        // Replaced by the next sound, then halted.
        QVERIFY(playSound(longOne));
        pb = dynamic_cast<SoundPlayback*>(p.Filtergraph());
        QVERIFY(runUntil([pb] { return pb->handedMs() > 0; }, 15000));
        p.Halt();
    }
    QVERIFY2(soundSinksMade() - made <= 1, qPrintable(QString("%1 sinks made for 9 sounds").arg(soundSinksMade() - made)));
    QVERIFY(soundSinkCount() >= 1);
}

// Halt silences the sink at once, not at the end of what it holds.
void Mp3PlayerSoundTest::haltIsHeardAtOnce()
{
    TestEnv env;
    const QString file = makeSound(env.programDir, "long_mp3", 6.0);
    QVERIFY(!file.isEmpty());
    MonitorCapture capture(env.programDir + "/captured.raw");
    QVERIFY2(capture.start(), "parec does not start");
    QVERIFY(playSound(file));
    runUntil([] { return false; }, 1000);
    stopSound();
    const QVector<double> x = capture.stop();
    QVERIFY2(loudSeconds(x) >= 0.7, qPrintable(QString("only %1 s heard before the halt").arg(loudSeconds(x))));
    QVERIFY2(loudSeconds(x) <= 1.08, qPrintable(QString("%1 s heard for a sound halted after 1 s").arg(loudSeconds(x))));
}

void Mp3PlayerSoundTest::haltStopsAtOnce()
{
    TestEnv env;
    const QString file = makeSound(env.programDir, "long_mp3", 6.0);
    QVERIFY(!file.isEmpty());
    mp3player& p = Forms::get<mp3player>();
    QVERIFY(playSound(file));
    auto* pb = dynamic_cast<SoundPlayback*>(p.Filtergraph());
    QTRY_VERIFY_WITH_TIMEOUT(pb->playing() && pb->handedMs() > 0, 15000);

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
    pb = dynamic_cast<SoundPlayback*>(p.Filtergraph());
    QTRY_VERIFY_WITH_TIMEOUT(pb->handedMs() > 0, 15000);
    QVERIFY(pb->handedMs() < 3000);
    p.Halt();
}

void Mp3PlayerSoundTest::missingFileFailsAtOnce()
{
    TestEnv env;
    QVERIFY(!playSound(env.programDir + "/Toene/nichtda.mp3"));
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!Forms::get<mp3player>().GraphLaeuft());
}

void Mp3PlayerSoundTest::undecodableFileFailsAtOnce()
{
    TestEnv env;
    const QString file = env.programDir + "/Toene/kaputt.mp3";
    TestEnv::writeBytes(file, QByteArray(4000, 'x'));
    QVERIFY(!playSound(file));
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(!Forms::get<mp3player>().GraphLaeuft());
    QVERIFY(!Forms::get<mp3player>().MusicTimer->isActive());
}

void Mp3PlayerSoundTest::headerRateAndChannels_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("plays");
    QTest::newRow("1 Hz") << 1 << 1 << false;
    QTest::newRow("100 Hz") << 100 << 1 << false;
    QTest::newRow("3999 Hz") << 3999 << 1 << false;
    QTest::newRow("4000 Hz") << 4000 << 1 << true;
    QTest::newRow("192000 Hz") << 192000 << 1 << true;
    QTest::newRow("192001 Hz") << 192001 << 1 << false;
    QTest::newRow("8 channels") << 22050 << 8 << true;
    QTest::newRow("9 channels") << 22050 << 9 << false;
}

// A header no sound is made with is refused at once like a broken file;
// one within the limits plays and ends by its length.
void Mp3PlayerSoundTest::headerRateAndChannels()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, plays);
    TestEnv env;
    const QString file = env.programDir + "/Toene/kopf.wav";
    TestEnv::writeBytes(file, wavClaiming(rate, channels));
    mp3player& p = Forms::get<mp3player>();
    QElapsedTimer t;
    t.start();
    QCOMPARE(playSound(file), plays);
    if (!plays) {
        QVERIFY(t.elapsed() < 1000);
        QCOMPARE(G().Tonlaeuft, False);
        QVERIFY(!p.GraphLaeuft());
        QVERIFY(!p.MusicTimer->isActive());
        QVERIFY(!p.EndTimer->isActive());
        return;
    }
    const int ms = int(std::ceil(8192.0 / channels / rate * 1000));
    QVERIFY2(std::abs(p.EndTimer->interval() - ms) <= 10, qPrintable(QString::number(p.EndTimer->interval())));
    QTRY_COMPARE_WITH_TIMEOUT(G().Tonlaeuft, False, ms + 5000);
}

QTEST_MAIN(Mp3PlayerSoundTest)
#include "tst_mp3player_sound.moc"
