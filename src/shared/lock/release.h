#pragma once
// Releasing a lock, trying again while the share fails for a moment, and
// the short locks left by a release that failed (internal).

#include <QByteArray>
#include <QString>

namespace zpb::lockimpl {

class Retry;

// releaseLock(), trying again within `retry` while the share fails it for a
// moment: asleep between tries off the GUI thread, on it with the window
// going on and a busy cursor.
bool releaseWithin(const QString& path, const QByteArray& token, Retry& retry, QString* error = nullptr);

// Remembers a short lock whose release failed, to be tried again.
void leaveLock(const QString& path, const QByteArray& token);

} // namespace zpb::lockimpl
