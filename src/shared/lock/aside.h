#pragma once
// Setting a lock aside to remove it only when it is the one meant, and
// putting it back otherwise (internal). Breaking and releasing both go
// this way, so that nobody removes a lock it did not read.

#include "shared/lock/look.h"

#include <QString>
#include <functional>

namespace zpb::lockimpl {

class Retry;

enum class PutBack {
    Back,  // under its name again
    Aside, // a new lock stands there, or the folder lets nothing be done
};
// Puts a lock set aside back where nothing stands now. Where a new lock
// stands it stays aside, under its name of its own, for its holder: nobody
// else removes it (the litter sweep does once its holder is gone). On a
// share with neither links nor exclusive renames, the lock being released
// (the one holding `releasing`) stays aside (it locks nothing there) and
// any other, this process's other locks included, is created anew where
// nothing stands, never renamed over a lock made meanwhile: its holder
// must find it under its name.
PutBack putBack(const QString& aside, const QString& path, const QByteArray& content, Retry& retry,
                const QByteArray& releasing = {});

// What became of a lock set aside to be removed if it is the one meant.
enum class SetAside {
    Removed,    // the one meant, gone
    Vanished,   // nothing there to set aside
    NotMoved,   // it could not be set aside: under its name still
    Unreadable, // not readable where it was set: back, or aside for its holder
    Other,      // not the one meant: back, or aside for its holder
    Kept,       // the one meant, not removable: back under its name
    Stranded,   // the one meant, neither removed nor back: aside, where it locks nothing
};

struct Removal {
    SetAside what = SetAside::Removed;
    QString why;       // the reason, where something could not be done
    int err = 0;       // its errno
    QString aside;     // the name it was set aside under
    bool lies = false; // it lies there still, its fate not settled
};

// Every request of these that the share fails for a moment is tried again
// within `retry`.
//
// Reads the lock set aside at `aside` and removes it when `meant` says it is
// the one meant; anything else goes back to `path`, or where a new lock
// stands by then, stays aside for its holder. `releasing`: the token of
// the lock a release sets aside (see putBack()).
Removal settleAside(const QString& aside, const QString& path, const std::function<bool(const Seen&)>& meant, Retry& retry,
                    const QByteArray& releasing = {});

// Sets the lock at `path` aside under a name of its own, reads it there and
// removes it only when `meant` says it is the one meant: what goes is what
// was read (see settleAside()).
// A release names its own token: the name it is set aside under is this
// process's until settled.
Removal removeIfMeant(const QString& path, const std::function<bool(const Seen&)>& meant, Retry& retry,
                      const QByteArray& ownToken = {});

} // namespace zpb::lockimpl
