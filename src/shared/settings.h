#pragma once
// Our own settings, in "zappelbuben.ini" (one per workstation): beside the
// program in the build tree, under /etc when installed.

#include <QString>

namespace zpb {

// The value of `key`, or `defaultValue` when the file or the key is missing.
QString setting(const QString& key, const QString& defaultValue);
QString settingsFile();

// Keys.
inline constexpr const char* kPublisherUrlKey = "Verlag/Webseite";
inline constexpr const char* kPublisherUrlDefault = "https://funkelhaus.example/zappelbuben";
// The local folder shared by all accounts of the machine (used when it exists
// and is writable; empty for none).
inline constexpr const char* kMachineFolderKey = "Daten/Maschinenordner";
inline constexpr const char* kMachineFolderDefault = "/var/lib/zappelbuben";

} // namespace zpb
