#pragma once
// Notes on this workstation's own disk of the login locks this process
// holds, so that a process that could not run its end (killed, a power cut,
// the display gone without a word) has its login locks given back by the
// next start of the program on this workstation.

#include <QByteArray>
#include <QString>

namespace zpb {

// Before the login lock at `path` holding `token` is made. A note that
// cannot be written is said on stderr; the login goes on.
void noteLoginLock(const QString& path, const QByteArray& token);
// The login lock holding `token` is given back (or was never made).
void forgetLoginLock(const QByteArray& token);

// At the start, off the GUI thread: gives back every login lock noted by a
// process of this workstation that is gone, and forgets its note once the
// lock is gone; a lock whose share does not answer keeps its note.
void startGivingBackLeftLoginLocks();
// A login waits for that to be over.
void waitForLeftLoginLocks();
// At the next chance (a login, logout, save or end): when the last pass
// left notes it could not settle (the share away), a pass again, as at the
// start. Returns at once; one pass at a time.
void retryLeftLoginNotes();

// `path` lies in the data folder of a login lock this process noted, and
// that lock's folder is missing now: the data folder was there at the login
// and is away (a share unmounted), so nothing may make its folders anew.
bool loginDataFolderAway(const QString& path);

} // namespace zpb
