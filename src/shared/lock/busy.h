#pragma once
// What a short lock that could not be had within its wait is busy with, in
// words for the message (internal).

#include <QString>

namespace zpb::lockimpl {

// Looks at the short lock at `lockPath` once and names what holds it: a
// process of this machine (host name and machine id), a breaker that ended
// before it broke the stale lock (its break lock gives way within a
// minute), or, for anything else, another workstation, which may have
// stopped answering while it held the lock (its lock is stale within a
// minute).
QString busyText(const QString& lockPath);

} // namespace zpb::lockimpl
