// Sound after sound on a busy computer: plays short WAV sounds in a row
// through the program's sound service, each to its end, with a thread
// spinning on every core. Prints how late each ended (never early), the
// sinks made and the memory; exits non-zero when a sound ended early or did
// not end (a hang). Not a test.
//
//     build/app/zpb_bench_sounds [count]      (default 1000)

#include "shared/platform/media.h"
#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "startup/mp3player.h"
#include "bench/bench.h"
#include "support/cpuload.h"
#include "support/soundfiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace zpb;

namespace {

// Builds a complete 16-bit little-endian WAV of a 440 Hz sine at amplitude 12000, which stays
// below qint16's 32767, with the same sample in every channel.
QByteArray wav(int rate, int channels, double seconds)
{
    // The frame count is truncated. At 22050 Hz for 0.3 s that is 6615 frames, 13230 bytes in
    // mono. At 44100 Hz in stereo it is 13230 frames, 52920 bytes.
    const int frames = int(rate * seconds);
    QByteArray pcm(frames * channels * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c)
            qToLittleEndian<qint16>(v, pcm.data() + (i * channels + c) * 2);
    }
    // The header takes its data size from the PCM bytes, so it matches whatever the truncation
    // gave.
    return test::wavHeader(rate, channels, int(pcm.size())) + pcm;
}

} // namespace

int main(int argc, char** argv)
{
    // This must be set before the QApplication is built; a platform the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir tmp;
    // The session's sound server, else a private one with a null sink.
    bool ownServer = false;
    const QString pulseDir = tmp.path() + QStringLiteral("/pulse");
    // A zero exit of "pactl info" means a server answers. Otherwise the script starts one in the
    // temporary folder, and PULSE_SERVER points this process at its native socket. ownServer makes
    // sure it is stopped at the end.
    if (QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) != 0) {
        QProcess p;
        p.start(QStringLiteral(ZPB_SOURCE_DIR "/scripts/pulse.sh"), {QStringLiteral("start"), pulseDir});
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            std::fprintf(stderr, "zpb_bench_sounds: no sound server\n");
            return 1;
        }
        qputenv("PULSE_SERVER", ("unix:" + pulseDir + "/native").toLocal8Bit());
        ownServer = true;
    }
    // The inner block ends the application and its sound objects before the private server is
    // stopped.
    int rc = 0;
    {
        QApplication app(argc, argv);
        // A missing, zero or non-numeric argument count is raised to 1. Without an argument the
        // count is 1000.
        const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
        setDefaultPlaybackFactory(createSoundPlayback);
        // Two output formats in turn: each has its sink.
        const double seconds = 0.3;
        // Sounds alternate by i % 2: even ones are mono 22050 Hz, odd ones stereo 44100 Hz, so the
        // two formats switch on every sound.
        const QString files[] = {tmp.path() + QStringLiteral("/mono.wav"), tmp.path() + QStringLiteral("/stereo.wav")};
        {
            QFile a(files[0]), b(files[1]);
            if (!a.open(QIODevice::WriteOnly) || !b.open(QIODevice::WriteOnly))
                return 1;
            a.write(wav(22050, 1, seconds));
            b.write(wav(44100, 2, seconds));
        }

        // These baselines let the report show only the memory and sinks this series adds.
        const double memBefore = bench::residentMiB();
        const int madeBefore = soundSinksMade();
        std::vector<double> late;
        int early = 0;
        int refused = 0;
        QElapsedTimer total;
        total.start();
        {
            // The spinning threads live only for this block, so the statistics below run without
            // load.
            test::CpuLoad load;
            std::printf("%d sounds of %.1f s in a row, %d threads spinning\n", count, seconds, load.threads());
            std::fflush(stdout);
            for (int i = 0; i < count; ++i) {
                QElapsedTimer t;
                t.start();
                // A refused request is counted and not waited for.
                if (!playSound(files[i % 2])) {
                    ++refused;
                    continue;
                }
                // A nested loop polls every 2 ms, so end times have about 2 ms resolution. It
                // quits when Tonlaeuft is False or after the length plus 20 s, which is 20300 ms
                // here.
                QEventLoop loop;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    if (G().Tonlaeuft == False || t.elapsed() > seconds * 1000 + 20000)
                        loop.quit();
                });
                poll.start(2);
                loop.exec();
                // A sound still running after the loop counts as a hang. It sets rc 2 and stops
                // the series.
                if (G().Tonlaeuft != False) {
                    std::printf("sound %d has not ended after %lld ms: HANG\n", i + 1, t.elapsed());
                    rc = 2;
                    break;
                }
                // The timer started before playSound, so the request's own time counts toward the
                // end. An end under 300 ms is early, and its late value is negative.
                const double ms = double(t.elapsed());
                if (ms < seconds * 1000)
                    ++early;
                late.push_back(ms - seconds * 1000);
                if ((i + 1) % 100 == 0) {
                    std::printf("  %d sounds, %.0f s\n", i + 1, total.elapsed() / 1000.0);
                    std::fflush(stdout);
                }
            }
        }
        std::sort(late.begin(), late.end());
        // at(q) takes index floor(q·n), clamped to the last element. With 1000 values, at(0.5) is
        // late[500] and at(0.9) is late[900]. With none it gives 0.
        auto at = [&late](double q) { return late.empty() ? 0.0 : late[std::min(late.size() - 1, size_t(q * late.size()))]; };
        std::printf("sounds ended: %zu of %d (%d refused), early: %d\n", late.size(), count, refused, early);
        std::printf("end after the sound's length: median %.0f ms, 90th percentile %.0f ms, most %.0f ms\n", at(0.5), at(0.9),
                    late.empty() ? 0.0 : late.back());
        std::printf("sinks made: %d, kept: %d\n", soundSinksMade() - madeBefore, soundSinkCount());
        std::printf("memory: %.1f MiB before, %.1f MiB after\n", memBefore, bench::residentMiB());
        std::printf("time: %.0f s\n", total.elapsed() / 1000.0);
        // A hang keeps rc 2. Otherwise early, refused or missing ends give 3.
        if (early > 0 || refused > 0 || int(late.size()) != count)
            rc = rc ? rc : 3;
    }
    if (ownServer)
        QProcess::execute(QStringLiteral(ZPB_SOURCE_DIR "/scripts/pulse.sh"), {QStringLiteral("stop"), pulseDir});
    return rc;
}
