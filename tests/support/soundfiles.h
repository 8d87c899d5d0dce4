#pragma once
// Small real sound files for tests that play through the null sink.

#include <QByteArray>
#include <QString>

namespace zpb::test {

// A mono 16-bit 440 Hz tone as a WAV file's bytes.
QByteArray wavTone(double seconds, int rate = 22050);
// Writes a tone to `path`; a path ending in ".mp3" is encoded with lame.
// False when the file could not be made.
bool makeTone(const QString& path, double seconds);

} // namespace zpb::test
