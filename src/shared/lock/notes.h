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

// At the start, off the GUI thread: gives back every login lock of this
// workstation whose process is gone, as a note names it, and forgets the
// note once the lock is gone. The lock's own lines decide (this machine, a
// gone process, the note's token and lines); a note whose lock holds other
// lines is forgotten and nothing removed. A lock whose share does not
// answer keeps its note, as does one in `madeAnew`, a data folder this start
// made because it was missing (the one the lock was made in may come back).
void startGivingBackLeftLoginLocks(const QString& madeAnew = {});
// A login of the lock at `lock` waits while the start's pass has not yet
// settled that lock (at most 30 s, and once: a lock waited for that long is
// not waited for again); notes of other locks hold it up not at all. The
// window goes on meanwhile, and an end that begins ends the wait.
void waitForLeftLoginLock(const QString& lock);
// Waits the same way until no pass runs.
void waitForLeftLoginLocks();
// At the next chance (a login, logout, save or end): when the last pass
// kept a note it could not settle (the share away), a pass again as at the
// start, which nothing waits for. Returns at once; one pass at a time.
void retryLeftLoginNotes();

// `path` lies in the data folder of a login lock this process noted, and
// that lock's folder is missing now: the data folder was there at the login
// and is away (a share unmounted), so nothing may make its folders anew.
bool loginDataFolderAway(const QString& path);

} // namespace zpb
