#pragma once
// The line lists of the files under Listen, built from the story sources.

#include "storytext.h"

#include <QList>
#include <QStringList>
#include <array>

namespace cg {

constexpr auto kGap = "___";

// One gap task: two text lines (the second ends in the gap), the right word
// first, then five wrong ones.
struct GapTask {
    QString line1;
    QString line2;
    QStringList answers; // six
    QString whole;       // the complete verse or sentence, for speaking
};

using GapSections = QList<QList<GapTask>>; // one section per picture

// Rhyme tasks: one per couplet; the second line's last word is the gap and
// the wrong words are words of the same episode that do not rhyme with it.
GapSections rhymeTasks(const Story& story, int episode);
// Answer tasks: the page's question.
GapSections answerTasks(const Story& story);

// Two empty lines, the tasks (nine lines each), an empty line after every
// section, "Ende".
QStringList gapListLines(const GapSections& sections);

// Pages of lines, each page closed by an empty line.
QStringList pageTextLines(const QList<QStringList>& pages);
// A long verse line split at a comma or dash near its middle, for reading along.
QStringList splitForReading(const QString& verse);
// A text split into its sentences.
QStringList sentences(const QString& text);

// One sentence per picture, an empty line, "Ende".
QStringList pictureSentenceLines(const Story& story);

// The part of a word that must match for a rhyme (from its stressed vowel on,
// roughly): "Haus" -> "aus", "Kuchen" -> "uchen".
QString rhymeKey(const QString& word);
// The last word of a verse line without punctuation.
QString lastWord(const QString& line);
// The line without its last word (and without trailing punctuation).
QString withoutLastWord(const QString& line);

// The requirement profile: 315 values, episode outermost, slot, kind innermost.
QList<double> profileValues(const std::array<int, 7>& pagesPerEpisode);

} // namespace cg
