#pragma once
// The children's recordings: Sound/S<n>/<Klasse>_<Spielername>_ES<page>.WAV
// under the data folder, and the count of an episode's recorded pages.

#include "shared/textfile.h"

#include <QString>

namespace zpb {

QString recordingPath(const QString& dataDir, const QString& folder, const QString& klasse,
                      const QString& name, int page, const QString& ending = QStringLiteral(".WAV"));

// Pages 1..pages+1 of one child that have a recording (names matched without
// regard to letter case). Unsafe names have none.
int countRecordings(const QString& dataDir, const QString& folder, const QString& klasse,
                    const QString& name, int pages);

// A child counts as having told the episode from pages - 1 recorded pages on.
inline bool enoughRecordings(int count, int pages) { return count >= pages - 1; }

// While a pass lives, each episode folder is listed once and the counts are
// answered from that listing; the outermost pass starts and ends with a
// fresh cache. Without a pass every count lists its folder anew.
class RecordingPass {
public:
    RecordingPass();
    ~RecordingPass();
    RecordingPass(const RecordingPass&) = delete;
    RecordingPass& operator=(const RecordingPass&) = delete;

private:
    // "Sound" in another letter case is searched once for the pass.
    LookupScope m_lookups;
};

// A take that could not be stored: the sentence for the child, and below it
// in the same message the file and the reason for the teacher.
QString takeNotStoredText();
QString takeNotStoredNote(const QString& path, const QString& error);

// Folder listings made so far (benchmark and tests).
long long recordingListings();

} // namespace zpb
