#pragma once
// Judging a left exercise against the requirement profile, and the praise and
// reproach phrases. Plain functions so they can be checked without windows.

#include <QString>
#include <array>
#include <cstdint>

namespace zpb {

constexpr float kSecondsPerDay = 86400.0f;

// Whole seconds between two readings of the seconds-since-midnight timer,
// halves to even. A later reading below the earlier one crossed midnight.
int32_t elapsedSeconds(float start, float now);

struct RunCounts {
    int32_t seconds = 0;
    int16_t pages = 0;
    int16_t right = 0;
    int16_t wrong = 0;
};

// minimums: seconds, pages or tasks, right answers.
bool runPasses(const RunCounts& run, const std::array<float, 3>& minimums);

// The ten words and sentences of praise and of reproach.
const std::array<QString, 10>& praiseWords();
const std::array<QString, 10>& praiseSentences();
const std::array<QString, 10>& reproachWords();
const std::array<QString, 10>& reproachSentences();

// Word, CR LF, sentence, CR LF.
QString assessmentText(bool praise, int word, int sentence);
// Said instead of the praise when the earned dot could not be saved.
QString dotNotStoredText();

} // namespace zpb
