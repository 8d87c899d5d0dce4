#pragma once
// The progress record Memo/<Klasse>_<Spielername>.dat: 441 numbers.

#include <QString>

namespace zpb {

QString progressRecordPath();
// Reads the record into Spielstand, or writes the starting state first when
// it is missing. False when the child cannot be loaded (login refused).
bool SpielstandLaden(QString* error = nullptr);
// Rewrites the whole record from Spielstand.
bool SpielstandSpeichern(QString* error = nullptr);
bool AusgangszustandSchreiben(QString* error = nullptr);

} // namespace zpb
