#pragma once
// The children's recordings: Sound/S<n>/<Klasse>_<Spielername>_ES<page>.WAV
// under the data folder.

#include <QString>

namespace zpb {

QString recordingPath(const QString& dataDir, const QString& folder, const QString& klasse,
                      const QString& name, int page, const QString& ending = QStringLiteral(".WAV"));

// Pages 1..pages+1 of one child whose recording can be opened for reading.
int countRecordings(const QString& dataDir, const QString& folder, const QString& klasse,
                    const QString& name, int pages);

// A child counts as having told the episode from pages - 1 recorded pages on.
inline bool enoughRecordings(int count, int pages) { return count >= pages - 1; }

} // namespace zpb
