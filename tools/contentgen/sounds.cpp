/*
 * Turns texts into spoken MP3 files and writes two synthesized WAV effects. SoundMaker collects
 * items through add, each with a key built from the recipe, voice settings and prepared text. run
 * skips items whose stamp still matches and merges items with equal keys into one synthesis. It
 * then drives an espeak-ng then lame pipeline per key inside a local event loop, with at most
 * m_parallel pipelines at once, copying the first MP3 to the other outputs and recording stamps.
 * writeTone builds a RIFF header around 16-bit mono samples taken from a function of time, for
 * writeDing and writeBeep.
 */
#include "sounds.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <memory>

namespace cg {

namespace {

// Bump when the way sounds are made changes (voices, encoder settings).
const char* const kSoundRecipe = "sound-4|lame -m m -b 32 -q 7";

// One stream on stdout for all progress lines; each message is flushed at once so it appears while
// the subprocesses run.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

} // namespace

// Example: `Er hat 'nen "Ball" ___ ja` becomes `Er hat einen Ball ... ja`, because simplified()
// collapses the spaces left by the removed quotes and the inserted pause.
QString speechText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("___"), QStringLiteral(" ... "));
    t.replace(QStringLiteral(" - "), QStringLiteral(", "));
    t.replace(QLatin1Char('"'), QLatin1Char(' '));
    t.replace(QStringLiteral("«"), QStringLiteral(" "));
    t.replace(QStringLiteral("»"), QStringLiteral(" "));
    t.replace(QStringLiteral("'nen "), QStringLiteral("einen "));
    t.replace(QStringLiteral("'ne "), QStringLiteral("eine "));
    return t.simplified();
}

// parallel is raised to at least 1. With 0, run would start no process, never enter the loop and
// return true having made nothing.
SoundMaker::SoundMaker(Stamps& stamps, int parallel)
    : m_stamps(stamps)
    , m_parallel(std::max(1, parallel))
{
}

// The key covers kSoundRecipe, voice name, speed, pitch and the prepared text but not relPath.
// Changing any of these remakes the sound, and equal texts for different paths share one key.
void SoundMaker::add(const QString& group, const QString& relPath, const QString& text, const Voice& voice)
{
    Item item;
    item.group = group;
    item.relPath = relPath;
    item.text = speechText(text);
    item.voice = voice;
    item.key = Stamps::key(QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(QLatin1String(kSoundRecipe), voice.name)
                               .arg(voice.speed)
                               .arg(voice.pitch)
                               .arg(item.text));
    m_items.append(item);
}

bool SoundMaker::run(QString* error)
{
    // Equal recipes are spoken once; the first output is made, the rest copied.
    struct Synth {
        QString key;
        QString text;
        Voice voice;
        QStringList outputs;
        QStringList groups;
    };
    QList<Synth> synths;
    QHash<QString, int> byKey;
    QMap<QString, int> groupTotal;
    QMap<QString, int> groupPending;
    // groupTotal counts every item, groupPending only stale ones. The target folder is created
    // here so lame and the later copies can write into it.
    for (const Item& item : m_items) {
        groupTotal[item.group] += 1;
        if (m_stamps.upToDate(item.relPath, item.key))
            continue;
        groupPending[item.group] += 1;
        QDir().mkpath(QFileInfo(m_stamps.absolute(item.relPath)).absolutePath());
        auto it = byKey.find(item.key);
        if (it == byKey.end()) {
            it = byKey.insert(item.key, int(synths.size()));
            synths.append(Synth{item.key, item.text, item.voice, {}, {}});
        }
        // outputs and groups are parallel lists; finishOne reads them with the same index.
        synths[*it].outputs << item.relPath;
        synths[*it].groups << item.group;
    }
    // Groups with nothing pending are reported now; the others are reported in finishOne once
    // their done count reaches groupPending.
    for (auto it = groupTotal.cbegin(); it != groupTotal.cend(); ++it) {
        if (!groupPending.contains(it.key()))
            out() << QStringLiteral("%1: %2 sounds up to date\n").arg(it.key()).arg(it.value());
    }
    out().flush();
    if (synths.isEmpty())
        return true;

    // The WAV files live here only between espeak-ng and lame; the folder is removed when run
    // returns.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        *error = QStringLiteral("no temporary folder for the sounds");
        return false;
    }

    out() << QStringLiteral("speaking %1 texts for %2 sounds with %3 processes at a time\n")
                 .arg(synths.size())
                 .arg([&] { int n = 0; for (const Synth& s : synths) n += int(s.outputs.size()); return n; }())
                 .arg(m_parallel);
    out().flush();

    QEventLoop loop;
    int next = 0;
    int running = 0;
    int finished = 0;
    bool failed = false;
    QElapsedTimer clock;
    clock.start();
    QMap<QString, int> groupDone;

    // Declared before its body because the process callbacks created in startSynth call it; it is
    // assigned further down.
    std::function<void()> startNext;

    // Keeps only the first error message; later failures just stop new work.
    auto fail = [&](const QString& why) {
        if (!failed) {
            failed = true;
            *error = why;
        }
    };

    // lame wrote the first output. Each further target is removed before QFile::copy, which does
    // not overwrite. A stamp is recorded only after its file exists, so a failed copy leaves later
    // outputs unstamped for the next run.
    auto finishOne = [&](int index) {
        Synth& s = synths[index];
        const QString first = m_stamps.absolute(s.outputs.first());
        for (int i = 0; i < s.outputs.size(); ++i) {
            if (i > 0) {
                const QString target = m_stamps.absolute(s.outputs[i]);
                QFile::remove(target);
                if (!QFile::copy(first, target)) {
                    fail(QStringLiteral("cannot copy %1 to %2").arg(first, target));
                    return;
                }
            }
            m_stamps.record(s.outputs[i], s.key);
            const QString& g = s.groups[i];
            if (++groupDone[g] == groupPending.value(g)) {
                out() << QStringLiteral("%1: %2 sounds (%3 new)\n")
                             .arg(g)
                             .arg(groupTotal.value(g))
                             .arg(groupPending.value(g));
                out().flush();
            }
        }
        ++finished;
        if (finished % 250 == 0) {
            out() << QStringLiteral("  %1 of %2 texts spoken (%3 s)\n")
                         .arg(finished)
                         .arg(synths.size())
                         .arg(clock.elapsed() / 1000);
            out().flush();
        }
    };

    // Each WAV is named by synth index so parallel pipelines never share a file. Processes are
    // children of the loop object.
    auto startSynth = [&](int index) {
        ++running;
        const Synth& s = synths[index];
        const QString wav = tmp.filePath(QStringLiteral("%1.wav").arg(index));
        auto* speak = new QProcess(&loop);
        // Only FailedToStart is handled here, because then finished never arrives; other errors
        // end in the finished handler.
        QObject::connect(speak, &QProcess::errorOccurred, &loop, [&, speak](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                fail(QStringLiteral("espeak-ng could not be started (is it installed?)"));
                speak->deleteLater();
                --running;
                startNext();
            }
        });
        QObject::connect(speak, &QProcess::finished, &loop, [&, speak, index, wav](int code, QProcess::ExitStatus st) {
            speak->deleteLater();
            // A pipeline that finishes after another one has failed stops before encoding. running
            // is decremented so startNext can quit the loop.
            if (code != 0 || st != QProcess::NormalExit || failed) {
                fail(QStringLiteral("espeak-ng failed for \"%1\": %2")
                         .arg(synths[index].text, QString::fromLocal8Bit(speak->readAllStandardError())));
                --running;
                startNext();
                return;
            }
            auto* encode = new QProcess(&loop);
            const QString mp3 = m_stamps.absolute(synths[index].outputs.first());
            QObject::connect(encode, &QProcess::errorOccurred, &loop, [&, encode](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart) {
                    fail(QStringLiteral("lame could not be started (is it installed?)"));
                    encode->deleteLater();
                    --running;
                    startNext();
                }
            });
            // The WAV is removed whether or not encoding worked. After any failure finishOne is
            // skipped, so no further stamps are recorded.
            QObject::connect(encode, &QProcess::finished, &loop, [&, encode, index, wav, mp3](int code2, QProcess::ExitStatus st2) {
                encode->deleteLater();
                QFile::remove(wav);
                if (code2 != 0 || st2 != QProcess::NormalExit)
                    fail(QStringLiteral("lame failed for %1: %2")
                             .arg(mp3, QString::fromLocal8Bit(encode->readAllStandardError())));
                else if (!failed)
                    finishOne(index);
                --running;
                startNext();
            });
            // These settings repeat those in kSoundRecipe; they must change together so that old
            // stamps stop matching.
            encode->start(QStringLiteral("lame"),
                          {QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                           QStringLiteral("-b"), QStringLiteral("32"), QStringLiteral("-q"), QStringLiteral("7"), wav, mp3});
        });
        speak->start(QStringLiteral("espeak-ng"),
                     {QStringLiteral("-v"), s.voice.name, QStringLiteral("-s"), QString::number(s.voice.speed),
                      QStringLiteral("-p"), QString::number(s.voice.pitch), QStringLiteral("-w"), wav,
                      QStringLiteral("--stdin")});
        // The text goes in as UTF-8 on stdin (--stdin). Closing the channel gives espeak-ng its
        // end of input.
        speak->write(s.text.toUtf8());
        speak->closeWriteChannel();
    };

    // Fills free slots until the limit is reached. The loop quits only when nothing is running and
    // work is either exhausted or abandoned, so after a failure it still waits for running
    // processes.
    startNext = [&]() {
        while (!failed && running < m_parallel && next < synths.size())
            startSynth(next++);
        if (running == 0 && (failed || next >= synths.size()))
            loop.quit();
    };

    startNext();
    // exec is entered only while a process is outstanding, since only a process callback can later
    // call quit.
    if (running > 0)
        loop.exec();
    if (!failed) {
        out() << QStringLiteral("spoke %1 texts in %2 s\n").arg(synths.size()).arg(clock.elapsed() / 1000);
        out().flush();
    }
    return !failed;
}

namespace {
// 16-bit mono PCM at 22050 Hz from a function of time, as a WAV file.
template <typename Wave>
bool writeTone(const QString& path, double seconds, Wave wave, QString* error)
{
    // n = rate × seconds, e.g. 0.7 s gives 15435 samples and 30870 bytes. Samples are clamped to
    // ±1 and scaled by 26000, below the 16-bit limit, and stored low byte first.
    const int rate = 22050;
    const int n = int(rate * seconds);
    QByteArray pcm;
    pcm.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        const qint16 s = qint16(std::lround(std::clamp(wave(double(i) / rate), -1.0, 1.0) * 26000));
        pcm.append(char(s & 0xff));
        pcm.append(char((s >> 8) & 0xff));
    }
    QByteArray wav;
    QDataStream d(&wav, QIODevice::WriteOnly);
    d.setByteOrder(QDataStream::LittleEndian);
    d.writeRawData("RIFF", 4);
    // The RIFF size is the file size minus 8: the 36 header bytes after it plus the data.
    d << quint32(36 + pcm.size());
    d.writeRawData("WAVEfmt ", 8);
    // fmt chunk of 16 bytes: PCM format 1, one channel, rate, byte rate rate×2 = 44100, block
    // align 2, 16 bits.
    d << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
      << quint16(16);
    d.writeRawData("data", 4);
    d << quint32(pcm.size());
    d.writeRawData(pcm.constData(), int(pcm.size()));

    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any older file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(wav) != wav.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}
} // namespace

bool writeDing(const QString& path, QString* error)
{
    // A 4 ms linear attack avoids a click. Three partials (659.25, 1318.5 and 2637 Hz, each twice
    // the one before) decay at different rates, the highest fastest.
    return writeTone(path, 0.7, [](double t) {
        const double attack = std::min(1.0, t / 0.004);
        return attack * (0.55 * std::exp(-5.0 * t) * std::sin(2 * M_PI * 1318.5 * t)
                         + 0.3 * std::exp(-7.0 * t) * std::sin(2 * M_PI * 2637.0 * t)
                         + 0.15 * std::exp(-3.0 * t) * std::sin(2 * M_PI * 659.25 * t));
    }, error);
}

bool writeBeep(const QString& path, QString* error)
{
    // A soft, low double tone: wrong, but not scolding.
    return writeTone(path, 0.3, [](double t) {
        // Rises over 10 ms and falls over the last 30 ms; at t = 0.285 the fall factor is
        // (0.3−0.285)/0.03 = 0.5.
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (0.3 - t) / 0.03);
        const double f = t < 0.14 ? 440.0 : 330.0;
        // The pitch drops from 440 to 330 Hz at 0.14 s. Muting 0.13–0.15 s hides that jump inside
        // silence, so two separate tones are heard.
        const double gap = (t > 0.13 && t < 0.15) ? 0.0 : 1.0;
        return 0.6 * envelope * gap * std::sin(2 * M_PI * f * t);
    }, error);
}

} // namespace cg
