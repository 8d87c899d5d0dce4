#pragma once
// The names this process's lock code gave files that still have to go: a
// lock's content file until it took the lock's name and lost its own, a
// lock set aside by a release until it is removed or back. An end gives
// them back with the locks (internal).

#include <QByteArray>
#include <QString>

namespace zpb::lockimpl {

class Retry;

// `path` holds this process's lock with `token`, under a name of its own.
void noteOwnName(const QString& path, const QByteArray& token);
// `path` is gone (removed, renamed): nothing to do for it any more.
void dropOwnName(const QString& path);
// Removes every noted name that still holds its token; one that holds
// something else is not this process's any more and stays. False when one
// of this process's could not be removed within `retry`.
bool removeOwnNames(Retry& retry);
// Forgets them all (forgetLocksOfThisProcess()).
void forgetOwnNames();

} // namespace zpb::lockimpl
