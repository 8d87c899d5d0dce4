/*
 * Pure functions behind the reward viewers: counting green dots in the game state, fitting a sheet
 * picture into the window, placing the print button under it, deciding per sheet what may be
 * printed, and placing the print picture on a page. Nothing here touches a window. The viewer
 * calls fitSheetOnScreen, placeBelow and a gate in turn and applies the numbers itself.
 */
#include "extras/rewards.h"

#include <algorithm>

namespace zpb::rewards {

int greenDots(const SpielstandArray& s, int episode)
{
    if (episode < 0 || episode >= kEpisodes)
        return 0;
    int n = 0;
    for (int k = 0; k < kGradedSlots; ++k)
        n += s[episode][k][0] == 2 ? 1 : 0;
    return n;
}

int totalGreen(const SpielstandArray& s)
{
    int n = 0;
    for (int e = 0; e < kEpisodes; ++e)
        n += greenDots(s, e);
    return n;
}

Fit fitSheet(double W, double H, double natW, double natH)
{
    Fit f;
    f.width = natW;
    f.height = natH;
    const double room = H - 1200;
    // Example with H 9000 and a 6000 x 10000 picture: room 7800, divisor 8800, so the width
    // becomes 6000 * 7800 / 8800, about 5318. The width is narrowed less than the height.
    if (natH > room) {
        const double x = natH - 1200;
        f.stretch = true;
        f.height = room;
        // A picture no higher than 1200 twips on a tiny window has no such
        // divisor; it keeps its proportions instead.
        f.width = x > 0 ? natW * room / x : natW * room / natH;
    }
    f.left = W / 2 - f.width / 2;
    f.top = H / 2 - f.height / 2 - H / 10;
    return f;
}

Fit fitSheetOnScreen(double W, double H, double natW, double natH, double above, double below)
{
    Fit f = fitSheet(W, H, natW, natH);
    // A fit that already leaves the requested margins is returned as fitSheet made it.
    if (f.top >= above && f.top + f.height + below <= H && f.left >= 0 && f.left + f.width <= W)
        return f;
    // Example: H 9000, above 800 and below 1600 give room 6600; a fitted height of 7800 gives a
    // scale of about 0.846 for both sides.
    const double room = std::max(0.0, H - above - below);
    double scale = 1;
    if (f.height > room)
        scale = f.height > 0 ? room / f.height : 0;
    if (f.width * scale > W)
        scale = f.width > 0 ? W / f.width : 0;
    if (scale < 1) {
        f.stretch = true;
        f.width *= scale;
        f.height *= scale;
        f.left = W / 2 - f.width / 2;
    }
    // The top is clamped between above and H - below - height; when even that range is empty, the
    // max makes `above` win.
    f.top = std::max(above, std::min(f.top, H - below - f.height));
    f.left = std::max(0.0, std::min(f.left, W - f.width));
    return f;
}

Below placeBelow(const Fit& p, double buttonWidth, double labelWidth)
{
    Below b;
    // A 200-twip gap under the picture, which matches the margin Zentrieren reserves below it.
    b.buttonTop = p.top + p.height + 200;
    b.buttonLeft = p.left + p.width / 2 - buttonWidth / 2;
    // With labelWidth 0, labelLeft is the button's centre.
    b.labelLeft = b.buttonLeft + buttonWidth / 2 - labelWidth / 2;
    return b;
}

Gate colouringGate(const SpielstandArray& s, int n)
{
    Gate g;
    g.hint = QString::fromUtf8("Du brauchst wenigstens 10 grüne Übungspunkte zum Drucken.");
    // Sheet numbers are 1-based, so picture n reads episode n - 1.
    g.printable = n >= 1 && n <= kEpisodes && greenDots(s, n - 1) >= 10;
    return g;
}

Gate quartetGate(const SpielstandArray& s, int n)
{
    Gate g;
    // Sheet numbers below 1 call greenDots with a negative episode, which returns 0.
    const int c = n > 7 ? totalGreen(s) : greenDots(s, n - 1);
    const QString cs = QString::number(c);
    if (n > 7)
        g.count = QStringLiteral("In allen Streichen hast du ") + cs + QString::fromUtf8(" grüne Punkte.");
    else if (c == 1)
        g.count = QStringLiteral("In Streich ") + QString::number(n) + QString::fromUtf8(" hast du einen grünen Punkt.");
    else
        g.count = QStringLiteral("In Streich ") + QString::number(n) + QStringLiteral(" hast du ") + cs
                  + QString::fromUtf8(" grüne Punkte.");
    if (n >= 1 && n <= 7) {
        g.printable = c >= 10;
        g.hint = QString::fromUtf8("Ab 10 grünen Punkten.");
    } else if (n == 8) {
        g.printable = c >= 100;
        g.hint = QString::fromUtf8("Ab 100 grünen Punkten.");
    } else if (n == 9) {
        g.count = QString::fromUtf8("Für die Rückseiten der Quartettkarten.");
        g.printable = true;
    } else {
        // Other numbers still get their count line, but the print state stays as it was.
        g.changes = false;
    }
    return g;
}

Gate posterGate(const SpielstandArray& s, int n)
{
    Gate g;
    const int c = totalGreen(s);
    g.count = QStringLiteral("Du hast schon ") + QString::number(c) + QString::fromUtf8(" grüne Punkte.");
    if (n < 1 || n > 4) {
        g.changes = false;
        return g;
    }
    // Parts 1..4 need 15, 30, 45 and 60 green dots in all.
    const int t = 15 * n;
    g.printable = c >= t;
    g.hint = QStringLiteral("Ab ") + QString::number(t) + QString::fromUtf8(" grünen Punkten.");
    g.lockedPreview = !g.printable;
    return g;
}

Rect printRect(bool stretched, double pageW, double pageH, double pictW, double pictH)
{
    if (stretched)
        return {0, 0, pageW, pageH};
    return {pageW / 2 - pictW / 2, pageH / 2 - pictH / 2, pictW, pictH};
}

} // namespace zpb::rewards
