/*
 * Raises dots of plane 0 from red to yellow, counts green dots and lays out the administration's
 * progress bar. applyUnlockRules works in three steps: slots of the given episode by its own
 * greens, extras kept in episode 0 by the total and per-episode green counts, then slot 20 of each
 * episode with own recordings. It returns the total it used.
 */
#include "selection/unlock.h"

#include <cmath>

namespace zpb {

namespace {
void open(SpielstandArray& st, int e, int k)
{
    // Only a red dot (0) is raised, so a yellow or green one keeps its value.
    if (st[e][k][0] == 0)
        st[e][k][0] = 1;
}
bool green(const SpielstandArray& st, int e, int k) { return st[e][k][0] == 2; }
} // namespace

int greenCount(const SpielstandArray& st, int episode)
{
    int n = 0;
    for (int k = 0; k < kGradedSlots; ++k)
        n += green(st, episode, k) ? 1 : 0;
    return n;
}

int greenTotal(const SpielstandArray& st)
{
    int n = 0;
    for (int e = 0; e < kEpisodes; ++e)
        n += greenCount(st, e);
    return n;
}

int applyUnlockRules(SpielstandArray& st, const UnlockFacts& facts)
{
    const int s = facts.episode;
    // An episode outside 0..kEpisodes-1 skips only these rules; the extras and slot 20 still
    // follow.
    if (s >= 0 && s < kEpisodes) {
        for (int k : {0, 1, 5, 6, 9})
            open(st, s, k);
        if (green(st, s, 0) || green(st, s, 1))
            for (int k : {2, 3, 4})
                open(st, s, k);
        if (green(st, s, 5) || green(st, s, 6)) {
            open(st, s, 7);
            open(st, s, 8);
        }
        if (green(st, s, 0))
            open(st, s, 10);
        if (green(st, s, 9))
            open(st, s, 11);
        if (green(st, s, 7) && green(st, s, 8))
            open(st, s, 12);
        if (green(st, s, 11) || green(st, s, 12))
            open(st, s, 13);
        if (facts.classmatesRecorded)
            open(st, s, 14);
    }

    const int total = greenTotal(st);
    if (total >= 10)
        open(st, 0, 15);
    if (total >= 90)
        open(st, 0, 16);
    if (total >= 15)
        open(st, 0, 19);

    for (int e = 0; e < kEpisodes; ++e) {
        if (greenCount(st, e) >= 10) {
            // Deliberately back to yellow, also from green: these two follow the count.
            st[0][17][0] = 1;
            st[0][18][0] = 1;
            break;
        }
    }

    for (int e = 0; e < kEpisodes; ++e)
        if (facts.ownRecordings[e])
            open(st, e, 20);
    return total;
}

ProgressBar progressBar(int greens, double frameTop, double frameHeight, double labelHeight)
{
    ProgressBar b;
    // With 105 as full, 50 greens in a 210-high frame give fillHeight 100 and fillTop frameTop +
    // 110, while integer division makes the label "47%" (5000 / 105).
    b.fillHeight = static_cast<float>(frameHeight * greens / 105.0);
    b.fillTop = frameTop + frameHeight - b.fillHeight;
    b.label = QString::number(greens * 100 / 105) + QLatin1Char('%');
    b.labelTop = b.fillTop - labelHeight;
    return b;
}

} // namespace zpb
