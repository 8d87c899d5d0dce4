/*
 * Builds the matching tasks from the program's random fractions: pick maps a fraction to a whole
 * number, redrawWhile repeats picks until a test lets one pass, and drawRight keeps the right
 * number out of a four-entry History. Each task drawer puts the right number in a random slot and
 * fills the other slots with distractors checked against a taken array, so no number shows twice
 * in one task.
 */
#include "matching/draw.h"

#include "shared/platform/system.h"

#include <algorithm>

namespace zpb::draw {

Rnd programRnd()
{
    return [] { return zpb::Rnd(); };
}

int pick(const Rnd& rnd, int n, int offset)
{
    // Example: a fraction of 0.74 with n 4 gives 2.96, cut to 2. The clamp keeps a fraction of 1.0
    // at n - 1 and keeps n 0 at 0.
    const int v = static_cast<int>(rnd() * float(n));
    return std::clamp(v, 0, std::max(0, n - 1)) + offset;
}

bool History::contains(int n) const { return std::find(last.begin(), last.end(), n) != last.end(); }

void History::push(int n)
{
    // Shifts every entry one place toward the front and drops the oldest: {5,7,9,2} after push(4)
    // is {7,9,2,4}.
    std::rotate(last.begin(), last.begin() + 1, last.end());
    last[3] = n;
}

int drawRight(History& history, int count, const Rnd& rnd)
{
    // The zeros of an unfilled history never match, since draws start at 1.
    bool free = false;
    for (int v = 1; v <= count && !free; ++v)
        free = !history.contains(v);
    const int latest = history.last[3];
    const int n = free ? redrawWhile(rnd, count, 1, [&history](int v) { return history.contains(v); })
                       : redrawWhile(rnd, count, 1, [latest, count](int v) { return count > 1 && v == latest; });
    history.push(n);
    return n;
}

namespace {
// A number 1..count that is not n and not among `taken`.
template <typename Extra>
int distractor(const Rnd& rnd, int count, int n, const std::array<int, 8>& taken, Extra extra)
{
    return redrawWhile(rnd, count, 1, [&](int d) {
        return d == n || std::find(taken.begin(), taken.end(), d) != taken.end() || extra(d);
    });
}
auto none = [](int) { return false; };
} // namespace

SentenceForPicture drawSentenceForPicture(History& history, int count, const Rnd& rnd)
{
    SentenceForPicture t;
    t.n = drawRight(history, count, rnd);
    t.loesung = pick(rnd, 4, 0);
    t.box[size_t(t.loesung)] = t.n;
    std::array<int, 8> taken{};
    for (int i = 0; i < 4; ++i) {
        if (i == t.loesung)
            continue;
        t.box[size_t(i)] = taken[size_t(i)] = distractor(rnd, count, t.n, taken, none);
    }
    return t;
}

MatchingPair drawMatchingPair(History& history, int count, const Rnd& rnd)
{
    MatchingPair t;
    t.n = drawRight(history, count, rnd);
    std::array<int, 8> taken{};
    t.loesung = pick(rnd, 3, 0);
    t.picture[size_t(t.loesung)] = t.n;
    for (int i = 0; i < 3; ++i) {
        if (i == t.loesung)
            continue;
        t.picture[size_t(i)] = taken[size_t(i)] = distractor(rnd, count, t.n, taken, none);
    }
    // The sentence distractors also differ from the picture distractors.
    t.satzLoesung = pick(rnd, 3, 0);
    t.sentence[size_t(t.satzLoesung)] = t.n;
    for (int i = 0; i < 3; ++i) {
        if (i == t.satzLoesung)
            continue;
        // Sentence distractors go into slots 3 to 5 of taken, so they also differ from the picture
        // distractors in slots 0 to 2.
        t.sentence[size_t(i)] = taken[size_t(3 + i)] = distractor(rnd, count, t.n, taken, none);
    }
    return t;
}

PictureForSentence drawPictureForSentence(History& history, int count, int streich, const Rnd& rnd)
{
    PictureForSentence t;
    t.n = drawRight(history, count, rnd);
    t.loesung = pick(rnd, 4, 0);
    t.picture[size_t(t.loesung)] = t.n;
    // Example: in episode 0 with n 12, no distractor may be 2 or 12; with n 5 the extra test is
    // off.
    const bool alike = streich == 0 && (t.n == 2 || t.n == 12);
    std::array<int, 8> taken{};
    for (int i = 0; i < 4; ++i) {
        if (i == t.loesung)
            continue;
        t.picture[size_t(i)] = taken[size_t(i)] =
            distractor(rnd, count, t.n, taken, [alike](int d) { return alike && (d == 2 || d == 12); });
    }
    return t;
}

} // namespace zpb::draw
