// Recording and the mixer against the test sound server: its default
// source "zpbtone" gives a 440 Hz sine, a silent source "zpbsource" is listed
// before it, and ALSA's "default" reaches the server through the PulseAudio
// plugin.

#include "shared/platform/alsamixer.h"
#include "shared/platform/pulseserver.h"
#include "shared/platform/qtrecorder.h"
#include "shared/platform/soundplayback.h"
#include "support/soundfiles.h"
#include "support/testenv.h"
#include "support/tmpfs.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zpb;
using zpb::test::TestEnv;
using zpb::test::Tmpfs;
using zpb::test::tonePower;

namespace {
// Runs the pactl client against the server named in PULSE_SERVER and returns its trimmed output.
// The wait is capped at ten seconds and its outcome is ignored, so a failure or timeout returns
// whatever output arrived.
QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Holds only what the checks need from a 16-bit PCM WAV with the plain 44-byte header; frames
// counts whole frames.
struct Wav {
    int channels = 0;
    double rate = 0;
    qsizetype frames = 0;
    QVector<double> first; // the first channel
};

// Reads the channel count at byte 22, the rate at byte 24 and interleaved 16-bit samples from byte
// 44 on. A file of 44 bytes or fewer, or one claiming no channels, gives an all-zero Wav, whose
// rms is 0. For example, 48044 bytes of stereo give 48000 / 4 = 12000 frames, and a trailing
// partial frame is dropped.
Wav parseWav(const QByteArray& wav)
{
    Wav w;
    if (wav.size() <= 44)
        return w;
    w.channels = qFromLittleEndian<quint16>(wav.constData() + 22);
    w.rate = qFromLittleEndian<quint32>(wav.constData() + 24);
    if (w.channels <= 0)
        return w;
    w.frames = (wav.size() - 44) / (2 * w.channels);
    for (qsizetype i = 0; i < w.frames; ++i)
        w.first << qFromLittleEndian<qint16>(wav.constData() + 44 + i * 2 * w.channels);
    return w;
}

// Root mean square from a fifth in, where the source has settled.
double rms(const Wav& w)
{
    // With 1000 frames the sum runs over frames 200 to 999, so n is 800. With no frames, n stays 0
    // and the result is 0 instead of a division by zero.
    double energy = 0;
    qsizetype n = 0;
    for (qsizetype i = w.frames / 5; i < w.frames; ++i, ++n)
        energy += w.first[i] * w.first[i];
    return n ? std::sqrt(energy / n) : 0;
}

// A take of `ms` milliseconds through the real recorder, saved at `path`.
Wav take(const QString& path, int ms)
{
    // A failed open or start gives an empty Wav, which the callers' frame and rms checks then
    // catch.
    QtRecorder rec;
    if (!rec.open(path) || !rec.record())
        return {};
    QTest::qWait(ms);
    // Stop comes before save and save before close. Nothing is written until save, and after close
    // the take is gone, as takeOfTheToneIsAWholeWav checks.
    rec.stop();
    rec.save();
    rec.close();
    return parseWav(TestEnv::readBytes(path));
}
} // namespace

class VoiceSoundTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaultSourceOfTheServer();
    void noServerAnswersSoon_data();
    void noServerAnswersSoon();
    void inputOfTheServersChoice_data();
    void inputOfTheServersChoice();
    void takeOfTheToneIsAWholeWav();
    void takeFollowsTheDefaultSource();
    void microphoneKnobMovesTheTake();
    void failedSaveKeepsTheOldTake_data();
    void failedSaveKeepsTheOldTake();
    void alsaMixerSetReadRestore_data();
    void alsaMixerSetReadRestore();
};

// Checks what every later test relies on. Because Qt's default input is not the tone, a take that
// holds the tone proves the recorder followed the server's default rather than Qt's pick.
void VoiceSoundTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "the test sound server is not set");
    QCOMPARE(pactl({"get-default-source"}), QString("zpbtone"));
    // The silent source comes first, so Qt's own pick is not the tone.
    const QString sources = pactl({"list", "short", "sources"});
    QVERIFY2(sources.indexOf("zpbsource") >= 0 && sources.indexOf("zpbsource") < sources.indexOf("zpbtone"), qPrintable(sources));
    QVERIFY(QMediaDevices::defaultAudioInput().id() != QByteArray("zpbtone"));
}

// Restores the tone as default even when a test failed after switching to the silent source.
void VoiceSoundTest::cleanupTestCase() { pactl({"set-default-source", "zpbtone"}); }

void VoiceSoundTest::defaultSourceOfTheServer()
{
    QCOMPARE(pulseDefaultSource(), QString("zpbtone"));
    // Asked anew each time: a headset chosen meanwhile is seen at once.
    pactl({"set-default-source", "zpbsource"});
    QCOMPARE(pulseDefaultSource(), QString("zpbsource"));
    pactl({"set-default-source", "zpbtone"});
    QCOMPARE(defaultSourceName(), QString("zpbtone"));
}

void VoiceSoundTest::noServerAnswersSoon_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("no server runs") << false;
    QTest::newRow("a server that never answers") << true;
}

// Both rows point PULSE_SERVER at a path with nothing behind it, or with a listener that never
// replies. The lookup must give an empty name within a second rather than wait for an answer.
void VoiceSoundTest::noServerAnswersSoon()
{
    QFETCH(bool, listening);
    TestEnv env;
    // env.root is a fresh folder, so in the first row nothing is at this path and the connection
    // fails at once.
    const QByteArray socketPath = QFile::encodeName(env.root.path()) + "/no-server";
    int fd = -1;
    if (listening) {
        // Accepts connections into its backlog and says nothing.
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path - 1);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        // The kernel completes connections into the backlog without accept, so the client gets a
        // connected socket that never answers.
        QVERIFY(::listen(fd, 4) == 0);
    }
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + socketPath);
    QElapsedTimer clock;
    clock.start();
    const QString name = pulseDefaultSource();
    const qint64 took = clock.elapsed();
    // The old server is restored and the socket closed before any check, so a failing check cannot
    // leave later tests pointed at the dead path.
    qputenv("PULSE_SERVER", server);
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(name, QString());
    QVERIFY2(took < 1000, qPrintable(QString("%1 ms").arg(took)));
}

// chosen is the expected device id. "<qt>" stands for the id of Qt's default input, which must be
// used when the name is empty or is not among Qt's inputs.
void VoiceSoundTest::inputOfTheServersChoice_data()
{
    QTest::addColumn<QString>("serverDefault");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the server's default") << "zpbtone" << "zpbtone";
    QTest::newRow("the other one") << "zpbsource" << "zpbsource";
    QTest::newRow("no server answered: Qt's pick") << "" << "<qt>";
    QTest::newRow("a source Qt does not list: Qt's pick") << "unplugged" << "<qt>";
}

void VoiceSoundTest::inputOfTheServersChoice()
{
    QFETCH(QString, serverDefault);
    QFETCH(QString, chosen);
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QAudioDevice qt = QMediaDevices::defaultAudioInput();
    const QAudioDevice d = recordingInput(inputs, serverDefault, qt);
    QCOMPARE(d.id(), chosen == "<qt>" ? qt.id() : chosen.toUtf8());
}

// Walks the recorder through its whole life and checks the file it writes. The file must be a
// well-formed PCM WAV whose RIFF and data sizes match its length, over half a second long and
// dominated by 440 Hz. No stray files may lie beside it, and its playing time must match its
// frames.
void VoiceSoundTest::takeOfTheToneIsAWholeWav()
{
    TestEnv env;
    // The episode folder is missing: saving makes it.
    const QString path = env.dataDir + "/Sound/S4/Klasse 1_Jeppo_ES2.WAV";
    QtRecorder rec;
    QVERIFY(!rec.record()); // nothing open
    QVERIFY(rec.open(path));
    QVERIFY(rec.record());
    QTest::qWait(1200); // a short take: the tone is there from its start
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
    // Only half a second is required of a 1.2 s take, which leaves room for the time the source
    // needs to start.
    QVERIFY2(frames > rate * 0.5, qPrintable(QString("only %1 frames").arg(frames)));

    // The first channel, the start skipped: the tone and not noise or silence.
    QVector<double> x;
    for (qsizetype i = frames / 5; i < frames; ++i)
        x << qFromLittleEndian<qint16>(wav.constData() + 44 + i * 2 * channels);
    double energy = 0;
    for (double v : x)
        energy += v * v;
    // A silent source must stay under 30 in takeFollowsTheDefaultSource, so 300 separates the tone
    // from silence with a wide margin.
    QVERIFY2(std::sqrt(energy / x.size()) > 300,
             qPrintable(QString("the take is silent: rms %1 over %2 frames of %3 Hz x %4").arg(std::sqrt(energy / x.size())).arg(frames).arg(rate).arg(channels)));
    const double tone = tonePower(x, rate, 440);
    // The power at 440 Hz must exceed twenty times the power at 1000 Hz and at 220 Hz, which rules
    // out broadband noise and a tone an octave lower.
    QVERIFY2(tone > 20 * tonePower(x, rate, 1000) && tone > 20 * tonePower(x, rate, 220),
             qPrintable(QString("440 Hz not dominant in %1 Hz x %2").arg(rate).arg(channels)));

    // No temporary files left beside it, and the player takes it.
    QCOMPARE(QDir(env.dataDir + "/Sound/S4").entryList(QDir::Files | QDir::Hidden), QStringList{"Klasse 1_Jeppo_ES2.WAV"});
    SoundPlayback player;
    QVERIFY(player.renderFile(path));
    player.run();
    // The player needs time before it reports a duration, hence the wait of up to 15 s. The
    // duration must then lie within 0.2 s of frames / rate.
    QTRY_VERIFY_WITH_TIMEOUT(player.duration().has_value(), 15000);
    QVERIFY(std::abs(*player.duration() - frames / rate) < 0.2);
    player.stop();
}

// Both takes go to the same path, so the second replaces the first. For the first take to be
// silent and the second loud, the recorder must look up the server's default anew at each take.
void VoiceSoundTest::takeFollowsTheDefaultSource()
{
    TestEnv env;
    const QString path = env.dataDir + "/Sound/S1/Klasse 1_Jeppo_ES1.WAV";
    // The child's teacher picks the silent microphone between two takes.
    pactl({"set-default-source", "zpbsource"});
    const Wav silent = take(path, 800);
    pactl({"set-default-source", "zpbtone"});
    const Wav tone = take(path, 800);
    QVERIFY(silent.frames > 0);
    QVERIFY2(rms(silent) < 30, qPrintable(QString("rms %1").arg(rms(silent))));
    QVERIFY2(rms(tone) > 300, qPrintable(QString("rms %1").arg(rms(tone))));
}

// The mic control is set to full and then to a quarter of its range. The quarter take must have
// under a quarter of the full take's rms. The old setting is written back before that check, so a
// failure still leaves the server's microphone volume as it was.
void VoiceSoundTest::microphoneKnobMovesTheTake()
{
    TestEnv env;
    const QString path = env.dataDir + "/Sound/S1/Klasse 1_Jeppo_ES1.WAV";
    // The volume dialog's microphone control, as the dialog reaches it.
    auto mixer = createAlsaMixer();
    QVERIFY(mixer->open());
    long lo = 0, hi = 0, before = 0;
    QVERIFY(mixer->findControl(MixerControl::Mic, &lo, &hi));
    QVERIFY(mixer->readControl(MixerControl::Mic, &before));
    QVERIFY(mixer->writeControl(MixerControl::Mic, hi));
    const double loud = rms(take(path, 800));
    QVERIFY(mixer->writeControl(MixerControl::Mic, lo + (hi - lo) / 4));
    const double soft = rms(take(path, 800));
    QVERIFY(mixer->writeControl(MixerControl::Mic, before));
    QVERIFY2(loud > 300 && soft < loud / 4, qPrintable(QString("full %1, a quarter %2").arg(loud).arg(soft)));
}

void VoiceSoundTest::failedSaveKeepsTheOldTake_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("full") << true;
    QTest::newRow("read-only") << false;
}

void VoiceSoundTest::failedSaveKeepsTheOldTake()
{
    QFETCH(bool, full);
    TestEnv env;
    Tmpfs share;
    ZPB_MOUNT_TMPFS(share, env.dataDir + "/Sound/S1", 1024 * 1024);
    const QString path = share.folder() + "/Klasse 1_Jeppo_ES1.WAV";
    TestEnv::writeBytes(path, "old take");
    QtRecorder rec;
    QVERIFY(rec.open(path));
    QVERIFY(rec.record());
    QTest::qWait(500);
    if (full)
        share.fill();
    else
        QVERIFY(share.remountReadOnly());
    QVERIFY(rec.stop());
    QString why;
    QVERIFY(!rec.save(&why));
    QVERIFY(!why.isEmpty());
    rec.close();
    QCOMPARE(TestEnv::readBytes(path), QByteArray("old take"));
    QStringList left = QDir(share.folder()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(".fueller");
    QCOMPARE(left, QStringList{"Klasse 1_Jeppo_ES1.WAV"});
}

void VoiceSoundTest::alsaMixerSetReadRestore_data()
{
    QTest::addColumn<int>("control");
    QTest::newRow("loudspeaker") << int(MixerControl::Wave);
    QTest::newRow("microphone") << int(MixerControl::Mic);
}

// Writes a third of the range and reads it back within a hundredth of the range. A second mixer
// object must read the same value, and then the old value is restored. For a range of 0 to 65536,
// want is 21845 and the tolerance is 655.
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
