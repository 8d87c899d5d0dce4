#pragma once
// What the litter sweep of the data folders keeps of the lock code's files,
// and the check a whole-file write asks before its rename (internal).

#include <QtGlobal>

namespace zpb::lockimpl {

// A break lock stays this long after its break, so that a late breaker of
// the same lock cannot start again.
constexpr qint64 kBreakLockKeptSeconds = 5 * 60;

// Installs both with the writer of text files.
void installChecks();

} // namespace zpb::lockimpl
