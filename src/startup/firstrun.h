#pragma once
// The default data folder of a fresh machine.

#include <QString>

namespace zpb {

// When `dataFolder` does not exist, creates it as an installation would:
// Memo, Sound/S1..S7, Gruppen.lst with one group, that group's names file
// with "Jeppo", Anmeldung.dat allowing self-registration. An existing folder
// is left as it is. True when the folder exists afterwards. Either way the
// half-made folders of interrupted first runs beside it are removed first.
bool ensureDataFolder(const QString& dataFolder);
// Removes "Daten-neu-XXXXXX" folders (left by interrupted first runs) older
// than a minute from the local folder.
void removeFirstRunLitter(const QString& localFolder);

inline constexpr const char* kFirstGroup = "Klasse 1";
inline constexpr const char* kFirstName = "Jeppo";

} // namespace zpb
