#pragma once
// The progress record Memo/<Klasse>_<Spielername>.dat: 441 numbers.

#include <QString>

namespace zpb {

QString progressRecordPath();
// Reads the record into Spielstand, or writes the starting state first when
// it is missing or cannot be parsed (a damaged record is kept beside it as
// progressRecordCopyPath()). False, with Spielstand and the file untouched,
// when an existing record cannot be opened or the starting state cannot be
// written and read back: the caller must not go on with this child.
bool SpielstandLaden(QString* error = nullptr);
// Rewrites the whole record from Spielstand (temporary file and rename);
// false with a reason when it failed, the old record then stays as it was.
bool SpielstandSpeichern(QString* error = nullptr);
bool AusgangszustandSchreiben(QString* error = nullptr);

// Where a record that could not be parsed is kept for the teacher.
QString progressRecordCopyPath();
// Standard message box for a failed save (title "Zappelbuben").
void reportSaveFailure(const QString& error);

} // namespace zpb
