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

// A lock of the ledger whose release failed, to be tried again.
void leaveLock(const QByteArray& token);
// Tries the locks left at `path` (every path when empty) once more. Without
// `retry` a single try each, which in an end is the end's: a lock the end
// tried is not tried again. With `retry` (an acquire that finds one in its
// way) each is tried within it. True when one went.
bool giveBackLeft(const QString& path = {}, Retry* retry = nullptr);

// After a make of the lock at `path` with `token` gave up with errno `err`:
// where the share did it all the same and lost its answer, the name holds
// this process's token; it is given back within what is left of `retry`, or
// at the latest by an end.
void giveBackUnmade(const QString& path, const QByteArray& token, int err, Retry& retry);

} // namespace zpb::lockimpl
