#pragma once
// The reward viewers' rules without a window: how a sheet is fitted on the
// screen, which sheets a child may print, and where a print picture lies on
// the page. All sizes in twips.

#include "shared/state.h"

#include <QString>

namespace zpb::rewards {

// Green dots (value 2) among the graded slots 0..14 of one episode (0..6);
// 0 for an episode that does not exist.
int greenDots(const SpielstandArray& s, int episode);
// Green dots of all seven episodes.
int totalGreen(const SpielstandArray& s);

struct Fit {
    double left = 0, top = 0, width = 0, height = 0;
    bool stretch = false;
};
// The sheet picture of natural size natW x natH on a window W x H: natural
// size unless taller than H - 1200, then that high and widened by the old
// height less 1200; centred a tenth of H above the middle.
Fit fitSheet(double W, double H, double natW, double natH);

// As fitSheet, moved and if need be shrunk so that `above` twips over it and
// `below` twips under it stay on the window; unchanged where that holds.
Fit fitSheetOnScreen(double W, double H, double natW, double natH, double above, double below);

// Print button under the picture, hint label on the button's vertical axis.
struct Below {
    double buttonLeft = 0, buttonTop = 0, labelLeft = 0;
};
Below placeBelow(const Fit& picture, double buttonWidth, double labelWidth);

// What a sheet's gate shows.
struct Gate {
    bool changes = true;   // false: the sheet number has no rule, nothing changes
    bool printable = false;
    QString hint;          // Label1 when not printable
    QString count;         // Label2 (empty: not set)
    bool lockedPreview = false;
};

// Colouring picture n belongs to episode n; a number without an episode is locked.
Gate colouringGate(const SpielstandArray& s, int n);
// Quartet sheet n: 1..7 per episode, 8 all episodes, 9 the card backs.
Gate quartetGate(const SpielstandArray& s, int n);
// Poster part n: 1..4, 15 green dots more for each.
Gate posterGate(const SpielstandArray& s, int n);

// Where the print picture goes on a page of pageW x pageH: over the whole
// page when stretched, else at its own size pictW x pictH in the middle.
struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
};
Rect printRect(bool stretched, double pageW, double pageH, double pictW, double pictH);

} // namespace zpb::rewards
