// Recording and the mixer against the test sound server: its source
// "zpbtone" gives a 440 Hz sine, and ALSA's "default" reaches the server
// through the PulseAudio plugin.

#include "shared/platform/alsamixer.h"
#include "shared/platform/soundplayback.h"
#include "shared/platform/qtrecorder.h"
#include "support/soundfiles.h"
#include "support/testenv.h"

#include <QProcess>
#include <QtEndian>
#include <QtTest>
#include <cmath>

using namespace zpb;
using zpb::test::TestEnv;
using zpb::test::tonePower;

namespace {
QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
} // namespace

class VoiceSoundTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void takeOfTheToneIsAWholeWav();
    void alsaMixerSetReadRestore_data();
    void alsaMixerSetReadRestore();

private:
    QString m_oldSource;
};

void VoiceSoundTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "the test sound server is not set");
    const QString info = pactl({"get-default-source"});
    m_oldSource = info;
    QVERIFY(pactl({"list", "short", "sources"}).contains("zpbtone"));
    pactl({"set-default-source", "zpbtone"});
    QCOMPARE(pactl({"get-default-source"}), QString("zpbtone"));
}

void VoiceSoundTest::cleanupTestCase()
{
    if (!m_oldSource.isEmpty())
        pactl({"set-default-source", m_oldSource});
}

void VoiceSoundTest::takeOfTheToneIsAWholeWav()
{
    TestEnv env;
    // The episode folder is missing: saving makes it.
    const QString path = env.dataDir + "/Sound/S4/Klasse 1_Jeppo_ES2.WAV";
    QtRecorder rec;
    QVERIFY(!rec.record()); // nothing open
    QVERIFY(rec.open(path));
    QVERIFY(rec.record());
    QTest::qWait(3000); // the tone source delivers in bursts of about two seconds
    QVERIFY(rec.stop());
    QVERIFY(!QFile::exists(path)); // nothing on disk before "save"
    QVERIFY(rec.save());
    QVERIFY(rec.close());
    QVERIFY(!rec.save()); // closed: what was taken is gone

    const QByteArray wav = TestEnv::readBytes(path);
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
    const int channels = qFromLittleEndian<quint16>(wav.constData() + 22);
    const double rate = qFromLittleEndian<quint32>(wav.constData() + 24);
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    const quint32 dataSize = qFromLittleEndian<quint32>(wav.constData() + 40);
    QCOMPARE(qsizetype(dataSize), wav.size() - 44);
    const qsizetype frames = dataSize / (2 * channels);
    QVERIFY2(frames > rate * 0.5, qPrintable(QString("only %1 frames").arg(frames)));

    // The first channel, the start skipped: the tone and not noise or silence.
    QVector<double> x;
    for (qsizetype i = frames / 5; i < frames; ++i)
        x << qFromLittleEndian<qint16>(wav.constData() + 44 + i * 2 * channels);
    double energy = 0;
    for (double v : x)
        energy += v * v;
    QVERIFY2(std::sqrt(energy / x.size()) > 300,
             qPrintable(QString("the take is silent: rms %1 over %2 frames of %3 Hz x %4").arg(std::sqrt(energy / x.size())).arg(frames).arg(rate).arg(channels)));
    const double tone = tonePower(x, rate, 440);
    QVERIFY2(tone > 20 * tonePower(x, rate, 1000) && tone > 20 * tonePower(x, rate, 220),
             qPrintable(QString("440 Hz not dominant in %1 Hz x %2").arg(rate).arg(channels)));

    // No temporary files left beside it, and the player takes it.
    QCOMPARE(QDir(env.dataDir + "/Sound/S4").entryList(QDir::Files | QDir::Hidden), QStringList{"Klasse 1_Jeppo_ES2.WAV"});
    SoundPlayback player;
    QVERIFY(player.renderFile(path));
    player.run();
    QTRY_VERIFY_WITH_TIMEOUT(player.duration().has_value(), 15000);
    QVERIFY(std::abs(*player.duration() - frames / rate) < 0.2);
    player.stop();
}

void VoiceSoundTest::alsaMixerSetReadRestore_data()
{
    QTest::addColumn<int>("control");
    QTest::newRow("loudspeaker") << int(MixerControl::Wave);
    QTest::newRow("microphone") << int(MixerControl::Mic);
}

void VoiceSoundTest::alsaMixerSetReadRestore()
{
    QFETCH(int, control);
    const auto c = MixerControl(control);
    auto mixer = createAlsaMixer();
    QVERIFY2(mixer->open(), "ALSA's default mixer does not reach the sound server");
    long lo = 0, hi = 0;
    QVERIFY(mixer->findControl(c, &lo, &hi));
    QVERIFY(hi - lo >= 1358); // enough for the volume dialog's rail
    long before = -1;
    QVERIFY(mixer->readControl(c, &before));
    const long want = lo + (hi - lo) / 3;
    QVERIFY(mixer->writeControl(c, want));
    long now = -1;
    QVERIFY(mixer->readControl(c, &now));
    QVERIFY2(std::abs(now - want) <= (hi - lo) / 100, qPrintable(QString("%1 read back as %2").arg(want).arg(now)));
    // Another mixer object sees it too: it is the server's volume.
    auto other = createAlsaMixer();
    QVERIFY(other->open());
    long seen = -1;
    QVERIFY(other->findControl(c, &lo, &hi));
    QVERIFY(other->readControl(c, &seen));
    QCOMPARE(seen, now);
    QVERIFY(mixer->writeControl(c, before));
    QVERIFY(mixer->readControl(c, &now));
    QVERIFY(std::abs(now - before) <= (hi - lo) / 100);
}

QTEST_MAIN(VoiceSoundTest)
#include "tst_voice_sound.moc"
