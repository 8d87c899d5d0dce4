#pragma once
// Looking at a short lock this process holds: its renewal, and the check
// right before a whole-file write (internal). The locks themselves are in
// the ledger (ledger.h).

#include <QByteArray>
#include <QString>

namespace zpb::lockimpl {

// What a look at a held lock found.
enum class Touch {
    NotOwn,     // gone, or another's
    Unreadable, // there, but it could not be read: no verdict
    Kept,       // still this holder's, its time not renewed
    Renewed,    // still this holder's, its time the server's now
};

// Renews the lock's time when it still holds `token`. A look the share
// fails for a moment is tried again for a while (wait.h).
Touch touchIfOurs(const QString& path, const QByteArray& token);

// What a failed look says: not this holder's any more, or no verdict.
QString notHeldText(const QString& path, Touch touch, int err);

// Right before a whole-file write takes its file's place: every short lock
// this thread holds must still be its own.
bool locksStillHeld(QString* why);

} // namespace zpb::lockimpl
