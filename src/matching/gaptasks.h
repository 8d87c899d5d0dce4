#pragma once
// Gap-task lists of the rhyme and answer exercises, as plain functions.
//
// A list opens with two empty lines; one section per story picture follows,
// each opened by a pair of empty lines; a task is nine lines (two text lines,
// the second ending in a three-character gap, the right word, five wrong
// words, an empty line). After the last section comes one more empty line
// and "Ende".

#include "matching/draw.h"
#include "shared/state.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace zpb::gap {

// The loaded lines 1..count. Any other line reads as empty, so a list cut
// short never shows lines an earlier exercise left behind.
class ListLines {
public:
    ListLines() = default;
    // lines[0] is line 1.
    explicit ListLines(QStringList lines) : m_lines(std::move(lines)) {}
    // Textzeilen(1..Zeilenzahl) of the program state.
    static ListLines fromState();
    QString at(int line) const;
    int count() const { return int(m_lines.size()); }

private:
    QStringList m_lines;
};

// How the two text lines are joined: the answer window puts one line break
// between them, the rhyme window an empty line.
enum class Join { LineBreak, EmptyLine };

struct Task {
    bool found = false;                // a section for the picture exists
    bool complete = false;             // its text lines and six answers are all there
    QString text;                      // Anzeigetext
    std::array<QString, 7> answers{};  // 1 the right word, 2..6 the wrong ones; 0 unused
    int sectionStart = 0;              // Abschnittsanfang
    int number = 1;                    // Aufgabennummer: the task's place in the whole list
};

// Walks to the section of `picture` and the task at `offset` (0, 9, 18 ...).
// Without a section, `found` is false and only `number` is meaningful.
Task walk(const ListLines& lines, int picture, int offset, Join join);

// Tests on the lines after the current task (s: section start, k: offset).
bool taskFollows(const ListLines& lines, int s, int k);      // line s+k+11 has text
bool listEnds(const ListLines& lines, int s, int k);         // line s+k+12 is "Ende"
inline bool firstSection(int s) { return s == 1; }
bool hasFirstTextLine(const ListLines& lines, int s, int k); // line s+k+2 has text

// Sound files of a task under <programDir>/Toene/<tonordner>.
enum class Exercise { Answers, Rhymes };
QString taskSound(const QString& programDir, const QString& tonordner, Exercise ex, int number);
// tag: "A1" for the right word, "A2".."A6" for a wrong one.
QString answerSound(const QString& programDir, const QString& tonordner, Exercise ex, int number, const QString& tag);
// The whole verse, spoken after the right rhyme.
QString verseSound(const QString& programDir, const QString& tonordner, int number);

// The dealing of the answers onto the three labels.
struct Deal {
    int right = 0;                 // RichtigeStelle: the label with the right word
    std::array<int, 3> answer{};   // per label: its index into the answers (1 right, 2..6 wrong)
};
using draw::Rnd;
// Two different wrong words and the right one at random places. The draws are
// those of the exercise: wrong word, second wrong word until it differs, the
// right place, a free place for each wrong word.
Deal deal(const Rnd& rnd);

// "   word   ": an answer label's caption.
QString answerCaption(const QString& word);
// The task text with its gap (the last three characters) filled by the word.
QString fillGap(const QString& text, const QString& caption);
// "A1" .. "A6"
inline QString answerTag(int r) { return QStringLiteral("A") + QString::number(r); }

} // namespace zpb::gap
