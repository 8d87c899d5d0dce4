#pragma once
// Small real sound files for tests that play through the null sink.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace zpb::test {

// The 44-byte header of a 16-bit PCM WAV file.
QByteArray wavHeader(int rate, int channels, int dataBytes);
// A mono 16-bit 440 Hz tone as a WAV file's bytes.
QByteArray wavTone(double seconds, int rate = 22050);
// Writes a tone to `path`; a path ending in ".mp3" is encoded with lame.
// False when the file could not be made.
bool makeTone(const QString& path, double seconds);
// Power of one frequency in mono samples at `rate` (Goertzel), to tell the
// test tone from noise and silence.
double tonePower(const QVector<double>& x, double rate, double hz);

} // namespace zpb::test
