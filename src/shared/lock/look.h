#pragma once
// Looking at a lock and judging it stale (internal).

#include "shared/lock/filelock.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zpb::lockimpl {

class Retry;

// A short lock not renewed for this long by the share's clock is abandoned.
constexpr qint64 kAbandonedAfterMs = 60 * 1000;

struct Seen {
    QByteArray content;
    qint64 mtimeMs = 0;
};
bool same(const Seen& a, const Seen& b);

bool isMissing(int err);
// Opens the lock for reading; errno set on failure.
int openLock(const QString& path);

// The lock read through one open, its time from the open file. `missing`
// tells a lock that is not there from one that cannot be read (errno then
// tells why). A look the share fails for a moment is tried again within
// `retry`; with Away::NotAnswering also one whose folder is missing.
enum class Away {
    Missing,      // a folder that is missing holds no lock
    NotAnswering, // at an end, a folder that is missing is a share away: asked again
};
std::optional<Seen> look(const QString& path, Retry& retry, bool* missing = nullptr, Away away = Away::Missing);
// The folder of `path` cannot be looked at: a share unmounted or away.
bool folderAway(const QString& path);
// That, while an end runs: asked again within the end's time.
bool awayAtEnd(const QString& path);

// Older than `ms` by the file server's clock (this workstation's may be
// minutes wrong). Not old when the server's time cannot be had.
bool oldByShare(const Seen& s, const QString& path, qint64 ms = kAbandonedAfterMs);

bool staleSeen(const Seen& s, LockKind kind, const QString& path);

} // namespace zpb::lockimpl
