/*
 * Layout arithmetic for the story and page windows, done on plain numbers. bottomRow centres the
 * paging buttons, and clearance gives the line below "zurück". storyFit and pageFit shrink and
 * place the picture (and, for pages, the text column), and the beetle functions set the beetle on
 * the picture's top edge. Callers read the window and picture sizes in twips, call these and apply
 * the returned boxes to their controls.
 */
#include "reading/layout.h"

#include <algorithm>
#include <cmath>

namespace zpb::reading {

namespace {
// Keeps every computed width and height at zero or above when the window is small.
double nonNegative(double v) { return std::max(0.0, v); }
// a * b / c, or 0 when c is not positive (only in windows far below screen size).
double scaled(double a, double b, double c) { return c > 0 ? a * b / c : 0.0; }

// Moves the box so that its centre lies on (x, y), keeping its size.
void centreOn(Box& b, double x, double y)
{
    b.left = x - b.width / 2;
    b.top = y - b.height / 2;
}
} // namespace

ButtonRow bottomRow(double W, double H, const Box& command1, const Box& command2, const Box& command3)
{
    ButtonRow row{command1, command2, command3};
    const double y = H - H / 10;
    centreOn(row.command1, W / 10, y);
    centreOn(row.command2, W / 2, y);
    centreOn(row.command3, W - W / 10, y);
    return row;
}

double clearance(double command6Top, double command6Height) { return command6Height + command6Top + 200; }

StoryFit storyFit(double W, double H, double natW, double natH, double clear)
{
    StoryFit f;
    Box& im = f.image;
    im.width = nonNegative(natW);
    im.height = nonNegative(natH);
    // A picture taller than the window less 1200 twips is cut to exactly that height, and its
    // width follows.
    if (natH > H - 1200) {
        f.stretch = true;
        im.height = nonNegative(H - 1200);
        // Divides by natH - 1200 on purpose: the picture comes out a little
        // wider than its proportions. Below 2400 twips of height that divisor
        // may vanish; the plain proportions serve there.
        im.width = nonNegative(natH - 1200 > 0 ? scaled(natW, H - 1200, natH - 1200) : scaled(natW, im.height, natH));
    }
    im.left = W / 2 - im.width / 2;
    im.top = H / 2 - im.height / 2 - H / 10;
    // When the picture's top lies above the clearance, it shrinks in proportion. Its bottom edge
    // stays put and its top moves to clear: h = old bottom - clear.
    if (clear > im.top) {
        f.stretch = true;
        const double h = nonNegative(im.height + im.top - clear);
        const double w = nonNegative(scaled(h, im.width, im.height));
        im.width = w;
        im.height = h;
        im.left = W / 2 - im.width / 2;
        im.top = clear;
    }
    return f;
}

PageFit pageFit(double W, double H, double command2Top, double clear, double natW, double natH)
{
    // Margins are a twentieth of the window each way. band is the strip from the listen button's
    // top to the bottom, plus one margin.
    const double mx = W / 20;
    const double my = H / 20;
    const double band = (H - command2Top) + H / 20;
    // X is the right edge of the picture column: two thirds of a window wider than 12200 twips,
    // otherwise 0.6 of it. For example, W = 12000 gives X = 7200, mx = 600 and maxW = 6600.
    const double X = W > 12200 ? (W + W) / 3 : W * 1.2 / 2;
    const double maxW = X - mx;
    natW = nonNegative(natW);
    natH = nonNegative(natH);

    PageFit f;
    Box& im = f.image;
    // Three cases: a too-tall picture is cut to H - 2200 and centred on a third of the width. A
    // too-wide one takes maxW at the left margin. Any other keeps its natural size, centred in the
    // column.
    if (natH > H - 1200) {
        im.height = nonNegative(H - 2200);
        im.width = nonNegative(natH - 1200 > 0 ? scaled(natW, H - 2200, natH - 1200) : scaled(natW, im.height, natH));
        im.left = W / 3 - im.width / 2;
        im.top = H / 2 - im.height / 2 - H / 15;
    } else if (natW > maxW) {
        im.width = nonNegative(maxW);
        im.height = scaled(im.width, natH, natW);
        im.left = mx;
        im.top = (H - band) / 2 - im.height / 2;
    } else {
        im.width = natW;
        im.height = natH;
        im.left = (maxW + mx) / 2 - natW / 2;
        im.top = (H - band) / 2 - natH / 2;
    }

    // Clear of "zurück": shrink towards the bottom right corner.
    if (clear > im.top) {
        // Here the bottom-right corner stays fixed. left grows by the width lost and top by the
        // height lost.
        const double h = nonNegative(im.height + im.top - clear);
        const double w = nonNegative(scaled(h, im.width, im.height));
        im.left = im.left + (im.width - w);
        im.top = im.top + im.height - h;
        im.width = w;
        im.height = h;
    }

    Box& tx = f.text;
    // The text column starts one margin right of the picture column, at maxW + 2 * mx. With W =
    // 12000 that is 7800, giving a text width of 12000 - 7800 - 600 = 3600.
    tx.left = (maxW + mx) + mx;
    tx.width = nonNegative(W - tx.left - mx);
    tx.top = my;
    tx.height = nonNegative(H - my - band);

    // A picture wider than the space left of the text column less 200 twips is shrunk in
    // proportion to that width, then set at left 100 with its top on the clearance.
    if (tx.left - 200 < im.width) {
        const double w = nonNegative(tx.left - 200);
        const double h = nonNegative(scaled(im.height, w, im.width));
        im.left = 100;
        im.top = clear;
        im.width = w;
        im.height = h;
    }
    // A picture that still reaches within 100 twips of the text is centred in the space between 0
    // and tx.left - 100.
    if (tx.left - 100 < im.left + im.width)
        im.left = (tx.left - 100 - im.width) / 2;
    return f;
}

double beetleLeft(double r, const Box& image, double beetleWidth)
{
    // r is taken as a fraction below 1. The floor keeps whole twips, and the beetle's right edge
    // stays inside the picture. For example, width 5000, beetle 930 and r = 0.5 give image.left +
    // 2035.
    return std::floor(r * (image.width - beetleWidth)) + image.left;
}

double beetleTop(const Box& image, double beetleHeight) { return image.top - beetleHeight; }

} // namespace zpb::reading
