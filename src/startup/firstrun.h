#pragma once
// The default data folder of a fresh machine.

#include <QString>

namespace zpb {

// When `dataFolder` does not exist, creates it as an installation would:
// Memo, Sound/S1..S7, Gruppen.lst with one group, that group's names file
// with "Jeppo", Anmeldung.dat allowing self-registration. An existing folder
// is left as it is. True when the folder exists afterwards.
bool ensureDataFolder(const QString& dataFolder);

inline constexpr const char* kFirstGroup = "Klasse 1";
inline constexpr const char* kFirstName = "Jeppo";

} // namespace zpb
