#pragma once
// The progress record Memo/<Klasse>_<Spielername>.dat: 441 numbers.

#include "shared/state.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace zpb {

QString progressRecordPath();

// What a load or save did to a record on disk that was damaged.
struct RecordReset {
    bool reset = false; // written over (by the starting state at a load)
    QString copy;       // where the damaged record is kept (empty when it was empty)
};

// A step run under the record's short lock; false, with a reason, stops what
// was to follow it there.
using UnderRecordLock = std::function<bool(QString* error)>;

// Reads the record into Spielstand, or writes the starting state first when
// it is missing or damaged (a damaged record is kept beside it under a name
// of its own, see `reset`). Writing the starting state happens under the
// record's short lock, after reading the record again there. `first`, when
// given, runs under that lock before the record is read, and the whole load
// with it (the login makes its login lock there, so that a save that looks
// for it under the same lock either sees it or is read by this load). False,
// with Spielstand and the file untouched, when an existing record cannot be
// opened, the starting state cannot be written and read back, the lock
// cannot be had or `first` said no: the caller must not go on with this child.
bool SpielstandLaden(QString* error = nullptr, RecordReset* reset = nullptr, const UnderRecordLock& first = {});
// A record on disk is damaged when it cannot be parsed, does not hold
// exactly 441 numbers, or holds a value the program never writes: a dot
// other than 0, 1 or 2, or in a carried cell (planes 1 and 2, the extras'
// places in the rows of episodes 2 to 7) anything but the starting state's
// 0 or 1.
bool recordBytesDamaged(const QByteArray& bytes);
enum class SaveOutcome {
    Saved,
    Failed,     // with a reason; the record on disk and Spielstand stay as they were
    RecordGone, // the record was deleted since it was read (the child was removed): not written again
};

// Writes this session's own changes onto the record as it is on disk now,
// under the short lock beside it: read again, changes applied, written whole.
// A cell where Spielstand differs from SpielstandAbgeleitet is this session's
// own change and wins, also over a change made elsewhere meanwhile (the later
// save wins). A cell the unlock rules opened here is taken only while nobody
// wrote that cell since it was read; every other cell keeps what is on disk.
// Spielstand then holds what was written.
// The save runs on a thread of its own while the window stays alive (see
// runFileJob); it returns once it has ended. `mayWrite`, when given, is asked
// there under the lock right before the write, so it must touch no widget
// and no program state; a false from it writes nothing (Failed, with its
// reason). A damaged record on
// disk is kept as a copy before it is written over (told in `damaged`; the
// save fails when the copy cannot be written); its cells are then taken from
// the record as this session read it.
SaveOutcome SpielstandSpeichern(QString* error = nullptr, const UnderRecordLock& mayWrite = {}, RecordReset* damaged = nullptr);
// The teacher's reset: every cell of the record to the starting state under
// the same lock, whatever the record holds now; `mayWrite` and `damaged` as
// for the save.
SaveOutcome SpielstandZuruecksetzen(QString* error = nullptr, const UnderRecordLock& mayWrite = {}, RecordReset* damaged = nullptr);
// Writes the starting state over the whole record (a new or damaged record).
bool AusgangszustandSchreiben(QString* error = nullptr);

// Called after the unlock rules changed Spielstand from `before`: what they
// changed is derived, not this session's own change (an opened dot must not
// overwrite a green one earned elsewhere). A cell changed by hand stays the
// session's own.
void unlockRulesApplied(const SpielstandArray& before);

// Where a record that could not be parsed is kept for the teacher:
// "<record>.<yyyy-MM-dd_HH-mm-ss>.defekt", with "-2", "-3" ... before
// ".defekt" when that name is taken.
QString progressRecordCopyPath(const QDateTime& when);
// The teacher's message at login about a reset record.
QString recordResetText(const RecordReset& reset);
// The message after a save that wrote over a damaged record.
QString recordDamagedAtSaveText(const RecordReset& damaged);
// Standard message box for a failed save (title "Zappelbuben").
void reportSaveFailure(const QString& error);
// For the teacher and for the child: the record was deleted, nothing was saved.
QString recordGoneText();
QString recordGoneChildText();

} // namespace zpb
