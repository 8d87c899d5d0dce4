#pragma once
// Breaking a stale lock within the time of the operation that found it
// (internal; breakStaleLock() in filelock.h says how).

#include "shared/lock/filelock.h"

namespace zpb::lockimpl {

class Retry;

// breakStaleLock(), every request of it within `retry`: the acquire that
// found the lock, or the break of the lock an older breaker left, shares
// its time.
LockBreak breakWithin(const QString& path, LockKind kind, QString* why, int* err, Retry& retry);

} // namespace zpb::lockimpl
