#pragma once
// The progress record Memo/<Klasse>_<Spielername>.dat: 441 numbers.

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
// Rewrites the whole record from Spielstand (temporary file and rename);
// false with a reason when it failed, the old record then stays as it was.
bool SpielstandSpeichern(QString* error = nullptr);
bool AusgangszustandSchreiben(QString* error = nullptr);

// Where a record that could not be parsed is kept for the teacher:
// "<record>.<yyyy-MM-dd_HH-mm-ss>.defekt", with "-2", "-3" ... before
// ".defekt" when that name is taken.
QString progressRecordCopyPath(const QDateTime& when);
// The teacher's message at login about a reset record.
QString recordResetText(const RecordReset& reset);
// Standard message box for a failed save (title "Zappelbuben").
void reportSaveFailure(const QString& error);

} // namespace zpb
