/*
 * Measures a run's time on the seconds-since-midnight timer, judges a run's counts against three
 * minimums, and builds the praise or reproach message shown after an exercise. The four phrase
 * tables are function-local statics, built from UTF-8 literals once on their first call and
 * returned by reference afterwards. assessmentText picks the praise or the reproach pair of tables
 * and joins one word and one sentence chosen by index.
 */
#include "selection/grading.h"

#include "shared/textfile.h"

namespace zpb {

int32_t elapsedSeconds(float start, float now)
{
    // Example across midnight: start 86390.0 and now 5.0 give -86385, plus 86400 makes 15 seconds;
    // a result of 2.5 rounds to 2 and 3.5 to 4.
    float diff = now - start;
    // The timer restarts at 0 at midnight.
    if (diff < 0.0f)
        diff += kSecondsPerDay;
    return static_cast<int32_t>(roundHalfEven(diff));
}

bool runPasses(const RunCounts& run, const std::array<float, 3>& minimums)
{
    // Right answers must outnumber wrong ones, so 4 right and 3 wrong passes and 3 against 3
    // fails; with no wrong answers the ratio is skipped, which also avoids dividing by zero, so 0
    // right and 0 wrong still go on to the minimums.
    if (run.wrong != 0 && !(static_cast<double>(run.right) / static_cast<double>(run.wrong) > 1.0))
        return false;
    // All three minimums must be met, and a count equal to its minimum passes; the integer counts
    // are compared as floats.
    return run.seconds >= minimums[0] && run.pages >= minimums[1] && run.right >= minimums[2];
}

namespace {
// Converts the literal table once so each lookup afterwards returns ready QStrings.
std::array<QString, 10> fromUtf8(const std::array<const char*, 10>& texts)
{
    std::array<QString, 10> out;
    for (size_t i = 0; i < texts.size(); ++i)
        out[i] = QString::fromUtf8(texts[i]);
    return out;
}
} // namespace

const std::array<QString, 10>& praiseWords()
{
    static const auto t = fromUtf8({"Das war prima!", "Gut gemacht!", "Sehr schön!", "Prima Leistung!",
                                    "So ist es richtig!", "Das war gut!", "Ja, schön!", "So ist es recht!",
                                    "Einwandfrei!", "Wunderbar!"});
    return t;
}

const std::array<QString, 10>& praiseSentences()
{
    static const auto t = fromUtf8({"Du bekommst einen grünen Punkt.", "Du hast den grünen Punkt verdient.",
                                    "Du warst erfolgreich.", "Du bekommst den grünen Punkt.",
                                    "Du hast den grünen Punkt geschafft.", "Ein grüner Punkt für dich.",
                                    "Der grüne Punkt wäre geschafft.", "Der grüne Punkt ist dir sicher.",
                                    "Diese Übung bekommt den grünen Punkt.", "Dieser grüne Punkt ist dir sicher."});
    return t;
}

const std::array<QString, 10>& reproachWords()
{
    static const auto t = fromUtf8({"Schade!", "Leider!", "Na ja!", "Nun ja!", "Hoppla!", "Ach ja!", "Nein!",
                                    "Oh nein!", "So nicht!", "Knapp daneben!"});
    return t;
}

const std::array<QString, 10>& reproachSentences()
{
    static const auto t = fromUtf8({"Das reicht nicht für den grünen Punkt.", "Du hast den grünen Punkt knapp verpasst.",
                                    "Du warst noch nicht erfolgreich.", "Du bekommst keinen grünen Punkt.",
                                    "Du hast den grünen Punkt nicht geschafft.", "Kein grüner Punkt für dich.",
                                    "Das war zu schwach.", "Bitte mehr Anstrengung.",
                                    "Diese Übung musst Du wiederholen.", "Das reicht noch nicht."});
    return t;
}

QString assessmentText(bool praise, int word, int sentence)
{
    // The praise flag picks both tables together, so a praise word is never paired with a reproach
    // sentence.
    const auto& words = praise ? praiseWords() : reproachWords();
    const auto& sentences = praise ? praiseSentences() : reproachSentences();
    const QString crlf = QStringLiteral("\r\n");
    // std::array::at throws std::out_of_range for an index outside 0 to 9; assessmentText(true, 0,
    // 2) gives "Das war prima!", CR LF, "Du warst erfolgreich.", CR LF.
    return words.at(word) + crlf + sentences.at(sentence) + crlf;
}

QString dotNotStoredText()
{
    return QString::fromUtf8("Dein grüner Punkt konnte leider nicht gespeichert werden.\r\n"
                             "Sag bitte deiner Lehrerin oder deinem Lehrer Bescheid.\r\n");
}

} // namespace zpb
