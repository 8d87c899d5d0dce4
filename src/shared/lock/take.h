#pragma once
// A lock taking its name: made whole beside it first, then given the name
// only while nothing has it (internal).

#include <QByteArray>
#include <QString>

namespace zpb::lockimpl {

class Retry;

// Renames; errno set on failure.
bool renameStep(const QString& from, const QString& to);
// Removes the second name of a file of the lock code's own (its first one
// kept), trying again while the share fails for a moment; errno set on
// failure.
bool unlinkStep(const QString& path, Retry& retry);

// How a file took a name that had to be free.
enum class Took {
    Linked,      // a second name: the first one still to go
    Renamed,     // the first name gone with it
    Taken,       // the name was not free
    Unsupported, // the share can do neither
    Failed,      // errno tells why
};
// Gives `from` (holding `content`, empty when unknown) the name `to` only
// while nothing has that name: a hard link, or where the share has none a
// rename that replaces nothing.
Took takeName(const QString& from, const QString& to, const QByteArray& content, Retry& retry);

// Makes the lock at `path`, whole before it has its name: its content goes
// into a file of its own beside `tempOf`'s lock first (a name the litter
// sweep knows), which then takes the lock's name only while it is free.
// Where the share can neither link nor rename exclusively, it is made in
// place and written at once, as older versions did.
// A transient failure of any of its requests is tried again within `retry`.
bool makeWhole(const QString& path, const QByteArray& content, QString* error, const QString& tempOf, Retry& retry);

} // namespace zpb::lockimpl
