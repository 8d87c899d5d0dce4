/*
 * Builds small test sounds: wavHeader writes the 44-byte header of an uncompressed 16-bit PCM WAV,
 * wavTone appends a 440 Hz sine, and makeTone writes that to disk or, for an .mp3 path, encodes a
 * temporary WAV with the external lame tool and deletes it. tonePower runs the Goertzel recurrence
 * on decoded samples.
 */
#include "support/soundfiles.h"

#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace zpb::test {

QByteArray wavHeader(int rate, int channels, int dataBytes)
{
    QByteArray h(44, '\0');
    char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the samples.
    qToLittleEndian<quint32>(36 + dataBytes, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(quint16(channels), p + 22);
    qToLittleEndian<quint32>(quint32(rate), p + 24);
    // Byte rate is rate × 2 bytes × channels, e.g. 22050 × 2 × 1 = 44100 for the default mono
    // tone.
    qToLittleEndian<quint32>(quint32(rate) * 2 * channels, p + 28);
    qToLittleEndian<quint16>(quint16(2 * channels), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, p + 40);
    return h;
}

QByteArray wavTone(double seconds, int rate)
{
    // E.g. 1.5 seconds at 22050 Hz give 33075 frames, 66150 bytes of samples.
    const int frames = int(seconds * rate);
    QByteArray pcm(frames * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        qToLittleEndian(v, pcm.data() + 2 * i);
    }
    return wavHeader(rate, 1, int(pcm.size())) + pcm;
}

bool makeTone(const QString& path, double seconds)
{
    if (!path.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) {
        TestEnv::writeBytes(path, wavTone(seconds));
        return QFileInfo(path).size() > 44;
    }
    const QString wav = path + QStringLiteral(".wav");
    TestEnv::writeBytes(wav, wavTone(seconds));
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), wav, path});
    // False when lame cannot run, takes over 20 seconds or exits with an error.
    const bool ok = lame.waitForFinished(20000) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
    QFile::remove(wav);
    return ok && QFileInfo(path).size() > 0;
}

double tonePower(const QVector<double>& x, double rate, double hz)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

} // namespace zpb::test
