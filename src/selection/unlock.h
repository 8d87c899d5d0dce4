#pragma once
// The unlock rules over the dots (plane 0 of the progress): per-episode rules
// for one episode, the extras by green counts, and the presentation slots by
// the child's own recordings. Rules test green and only raise red to yellow,
// so one pass is enough and the order does not matter.

#include "shared/state.h"

#include <QString>
#include <array>

namespace zpb {

struct UnlockFacts {
    int episode = 0;                          // LogikStreich
    bool classmatesRecorded = false;          // for that episode
    std::array<bool, kEpisodes> ownRecordings{}; // per episode
};

// Applies the rules in place; returns the number of green graded dots over all episodes.
int applyUnlockRules(SpielstandArray& st, const UnlockFacts& facts);

// Green dots among slots 0..14 of one episode, and over all episodes.
int greenCount(const SpielstandArray& st, int episode);
int greenTotal(const SpielstandArray& st);

// The administration's progress bar: the fill stands on the bottom of the frame.
struct ProgressBar {
    double fillTop = 0;
    double fillHeight = 0;
    double labelTop = 0;
    QString label; // "0%" .. "100%"
};
ProgressBar progressBar(int greens, double frameTop, double frameHeight, double labelHeight);

} // namespace zpb
