#pragma once
// The progress record Memo/<Klasse>_<Spielername>.dat: 441 numbers.

#include "shared/state.h"

#include <QDateTime>
#include <QString>

namespace zpb {

QString progressRecordPath();

// What a load did to a record that was there but could not be parsed.
struct RecordReset {
    bool reset = false; // replaced by the starting state
    QString copy;       // where the damaged record is kept (empty when it was empty)
};

// Reads the record into Spielstand, or writes the starting state first when
// it is missing or cannot be parsed (a damaged record is kept beside it under
// a name of its own, see `reset`). False, with Spielstand and the file
// untouched, when an existing record cannot be opened or the starting state
// cannot be written and read back: the caller must not go on with this child.
bool SpielstandLaden(QString* error = nullptr, RecordReset* reset = nullptr);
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
SaveOutcome SpielstandSpeichern(QString* error = nullptr);
// The teacher's reset: every cell to the starting state, saved the same way.
SaveOutcome SpielstandZuruecksetzen(QString* error = nullptr);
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
// Standard message box for a failed save (title "Zappelbuben").
void reportSaveFailure(const QString& error);
// For the teacher and for the child: the record was deleted, nothing was saved.
QString recordGoneText();
QString recordGoneChildText();

} // namespace zpb
