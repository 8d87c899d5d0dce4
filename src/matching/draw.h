#pragma once
// Random draws of the matching exercises, as plain functions: the helpers
// every draw is made of, and the picture-and-sentence tasks.

#include <QString>
#include <array>
#include <functional>

namespace zpb::draw {

// Uniform fractions in [0, 1); the windows pass the program's generator.
using Rnd = std::function<float()>;
Rnd programRnd();

// The whole-number part of rnd * n, plus the offset.
int pick(const Rnd& rnd, int n, int offset);

// Draws until `reject` lets the value pass. A generator that keeps giving
// the same values cannot hang the window: after many tries the first value
// that passes is taken (the offset when none does).
constexpr int kMaxTries = 1000;
template <typename Reject>
int redrawWhile(const Rnd& rnd, int n, int offset, Reject reject)
{
    for (int i = 0; i < kMaxTries; ++i) {
        const int v = pick(rnd, n, offset);
        if (!reject(v))
            return v;
    }
    for (int v = offset; v < offset + n; ++v)
        if (!reject(v))
            return v;
    return offset;
}

// The last four numbers drawn, oldest first; 0 for none yet.
struct History {
    std::array<int, 4> last{};
    bool contains(int n) const;
    void push(int n);
};

// The fewest sentences a list needs: the task avoids the last four.
constexpr int kMinSentences = 5;

// A right number 1..count that is none of the last four, entered into the
// history. A list too short for that avoids only the number drawn last.
int drawRight(History& history, int count, const Rnd& rnd);

// "Satz zum Bild finden": picture n, four sentence boxes.
struct SentenceForPicture {
    int n = 0;
    int loesung = 0;              // the box with sentence n
    std::array<int, 4> box{};     // the number shown in box i
};
SentenceForPicture drawSentenceForPicture(History& history, int count, const Rnd& rnd);

// "Bilder ordnen": three pictures, three sentences; five different numbers.
struct MatchingPair {
    int n = 0;
    int loesung = 0;              // the row of picture n
    int satzLoesung = 0;          // the row of sentence n
    std::array<int, 3> picture{};
    std::array<int, 3> sentence{};
};
MatchingPair drawMatchingPair(History& history, int count, const Rnd& rnd);

// "Bild zum Satz finden": sentence n, four pictures. In the first episode
// pictures 2 and 12 look alike and never stand together as right and wrong.
struct PictureForSentence {
    int n = 0;
    int loesung = 0;              // the place of picture n
    std::array<int, 4> picture{};
};
PictureForSentence drawPictureForSentence(History& history, int count, int streich, const Rnd& rnd);

} // namespace zpb::draw
