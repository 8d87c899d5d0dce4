/*
 * Turns list lines into gap tasks: walk finds a picture's section and one task in it, the line
 * tests look past that task, the sound functions build paths from the task number, and deal
 * spreads the right word and two different wrong ones over three labels.
 */
#include "matching/gaptasks.h"

#include "matching/draw.h"
#include "shared/textfile.h"

namespace zpb::gap {

ListLines ListLines::fromState()
{
    const ProgramState& g = G();
    // Clamping keeps a negative or oversized Zeilenzahl from reading past Textzeilen.
    const int n = std::clamp<int>(g.Zeilenzahl, 0, kMaxTextLines);
    QStringList lines;
    lines.reserve(n);
    for (int i = 1; i <= n; ++i)
        lines << g.Textzeilen[size_t(i)];
    return ListLines(std::move(lines));
}

QString ListLines::at(int line) const
{
    // Out-of-range lines read as empty, so walk and the line tests can read past the end without
    // their own checks.
    return (line >= 1 && line <= count()) ? m_lines[line - 1] : QString();
}

Task walk(const ListLines& lines, int picture, int offset, Join join)
{
    Task t;
    int sections = 0;
    // The short-circuit counts a section only at an empty line followed by another empty one,
    // while number grows at each empty line followed by text. With two opening empty lines,
    // picture 1 is hit at i = 1 with number still 1, and offset 9 then makes it 2.
    for (int i = 1; i <= lines.count(); ++i) {
        const bool empty = lines.at(i).isEmpty();
        const bool nextEmpty = lines.at(i + 1).isEmpty();
        if (empty && !nextEmpty)
            ++t.number;
        if (empty && nextEmpty && ++sections == picture) {
            const int k = offset;
            const QString sep = join == Join::LineBreak ? QStringLiteral("\r\n") : QStringLiteral("\r\n\r\n");
            t.found = true;
            // Text lines are i+2+k and i+3+k and the six answers i+4+k to i+9+k; an empty line
            // among these eight marks the task incomplete.
            t.text = lines.at(i + 2 + k) + sep + lines.at(i + 3 + k);
            for (int j = 1; j <= 6; ++j)
                t.answers[size_t(j)] = lines.at(i + 3 + j + k);
            t.sectionStart = i;
            t.number += k / 9;
            t.complete = true;
            for (int line = i + 2 + k; line <= i + 9 + k; ++line)
                if (lines.at(line).isEmpty())
                    t.complete = false;
            return t;
        }
    }
    return t;
}

// The task's closing empty line is s+k+10, so a following task would start at s+k+11.
bool taskFollows(const ListLines& lines, int s, int k) { return !lines.at(s + k + 11).isEmpty(); }

bool listEnds(const ListLines& lines, int s, int k) { return lines.at(s + k + 12) == QLatin1String("Ende"); }

bool hasFirstTextLine(const ListLines& lines, int s, int k) { return !lines.at(s + k + 2).isEmpty(); }

namespace {
QString soundFolder(const QString& programDir, const QString& tonordner)
{
    return joinPath(programDir, QStringLiteral("Toene"), tonordner);
}
} // namespace

QString taskSound(const QString& programDir, const QString& tonordner, Exercise ex, int number)
{
    const QString prefix = ex == Exercise::Answers ? QStringLiteral("qxf-") : QStringLiteral("qxor-");
    // For Answers and number 12 this gives <programDir>/Toene/<tonordner>/qxf-12.mp3.
    return joinPath(soundFolder(programDir, tonordner), prefix + QString::number(number) + QStringLiteral(".mp3"));
}

QString answerSound(const QString& programDir, const QString& tonordner, Exercise ex, int number, const QString& tag)
{
    // The rhyme words' files carry an upper-case prefix; the file system
    // lookup ignores letter case when the exact name is missing.
    const QString prefix = ex == Exercise::Answers ? QStringLiteral("qxf-") : QStringLiteral("QXOR-");
    return joinPath(soundFolder(programDir, tonordner), prefix + QString::number(number) + tag + QStringLiteral(".mp3"));
}

QString verseSound(const QString& programDir, const QString& tonordner, int number)
{
    return joinPath(soundFolder(programDir, tonordner), QStringLiteral("qxpr-") + QString::number(number) + QStringLiteral(".mp3"));
}

Deal deal(const Rnd& rnd)
{
    Deal d;
    const int r1 = draw::redrawWhile(rnd, 5, 2, [](int) { return false; });
    // r2 is redrawn while it equals r1. Each wrong word then redraws its place until it finds a
    // free label, so every label gets exactly one word.
    const int r2 = draw::redrawWhile(rnd, 5, 2, [r1](int r) { return r == r1; });
    std::array<bool, 3> taken{};
    d.right = draw::pick(rnd, 3, 0);
    taken[size_t(d.right)] = true;
    d.answer[size_t(d.right)] = 1;
    for (int r : {r1, r2}) {
        const int p = draw::redrawWhile(rnd, 3, 0, [&taken](int p) { return taken[size_t(p)]; });
        taken[size_t(p)] = true;
        d.answer[size_t(p)] = r;
    }
    return d;
}

QString answerCaption(const QString& word) { return QStringLiteral("   ") + word + QStringLiteral("   "); }

QString fillGap(const QString& text, const QString& caption)
{
    // std::max keeps left() from going negative: "ab cde" with "   Maus   " gives "ab Maus", and a
    // text under three characters is replaced by the word alone.
    return text.left(std::max<qsizetype>(0, text.size() - 3)) + caption.trimmed();
}

} // namespace zpb::gap
