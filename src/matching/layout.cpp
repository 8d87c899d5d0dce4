/*
 * Computes window layouts in twips from measured sizes without touching any widget: each layout
 * function fills boxes and points for pictures, text, labels, icons, buttons and the beetle, and
 * the callers apply them. fitPicture and gapPicture shrink pictures into their space while keeping
 * the aspect ratio, and beetleOn puts the help beetle on the top edge of a reference box.
 */
#include "matching/layout.h"

#include <algorithm>
#include <cmath>

namespace zpb::matching {

namespace {
double nonNegative(double v) { return std::max(0.0, v); }
// ratio gives 0 for a zero or negative denominator, so a picture without height gets zero width
// and no division by zero.
double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// The picture of a gap window: shrunk when taller than A, centred between t
// and A, then shrunk in 200-twip steps until it is clear of "zurück".
void gapPicture(const GapInput& in, double t, double A, bool stepwise, GapLayout& out)
{
    Box& im = out.image;
    const double aspect = ratio(in.natW, in.natH);
    auto centre = [&] {
        im.left = in.W / 2 - im.width / 2;
        im.top = (t + A) / 2 - im.height / 2;
    };
    auto shrinkTo = [&](double h) {
        im.height = nonNegative(h);
        im.width = im.height * aspect;
        centre();
    };
    im.width = nonNegative(in.natW);
    im.height = nonNegative(in.natH);
    out.stretch = false;
    if (in.natH > A) {
        out.stretch = true;
        if (stepwise) {
            // Each step raises the top by 100; it ends once the top is below 150.
            for (int k = 1;; ++k) {
                // Centred between t and A, the top is t/2 + 100k, so for any t above 100 the first
                // step already ends the loop.
                shrinkTo(A - 200.0 * k);
                if (im.top > 150 || im.height <= 0)
                    break;
            }
        } else {
            // Without steps the picture takes the full height A, with its top at t/2.
            shrinkTo(A);
        }
    }
    centre();
    // R lies 150 twips right of "zurück". The loop restarts from A - 200, and each step narrows
    // the picture by 200 times its aspect ratio until the left edge passes R or the height reaches
    // 0.
    const double R = in.command6Left + in.command6W + 150;
    if (im.left < R) {
        for (int k = 1;; ++k) {
            shrinkTo(A - 200.0 * k);
            if (im.left > R || im.height <= 0)
                break;
        }
    }
}
} // namespace

GapLayout answerLayout(const GapInput& in)
{
    GapLayout out;
    const double m = in.W / 20, t = in.H / 20;
    // Above Command1, A leaves room for three label rows plus 150 each and 1500 more: t = 450,
    // Command1 at 8000 and labels 400 tall give A = 8000 - 450 - 1650 - 1500 = 4400.
    const double A = in.command1.top - t - 3 * (in.labelH[0] + 150) - 1500;
    gapPicture(in, t, A, true, out);

    Box& box = out.text;
    box = {m, t + A + 150, nonNegative(in.W - m - m), 1100};
    const double below = box.top + box.height;
    for (int i = 0; i < 3; ++i) {
        // The labels stack 150 apart below the text box, right of the icon column, and each icon
        // is centred on its label's height.
        const double top = i == 0 ? below + 150 : out.labels[size_t(i - 1)].top + in.labelH[size_t(i - 1)] + 150;
        out.labels[size_t(i)] = {box.left + in.iconW + 200, top};
        out.icons[size_t(i)] = {box.left, top + in.labelH[size_t(i)] / 2 - in.iconH / 2};
    }
    out.command4 = {box.left + box.width - in.command4W, below + 200};
    out.command2Left = in.command2.left;
    out.beetle = beetleOn(out.image, in.beetleW, in.beetleH, in.r);
    return out;
}

GapLayout rhymeLayout(const GapInput& in)
{
    GapLayout out;
    const double m = in.W / 20, t = in.H / 20;
    // A is 55% of H less the top margin: H = 9000 gives t = 450 and A = 4500.
    const double A = in.H * 1.1 / 2 - t;
    gapPicture(in, t, A, false, out);

    Box& box = out.text;
    box = {m, t + A + 200, nonNegative(in.W - m - m), 1600};
    const double row = box.top + box.height + 200;
    // The middle word is centred; the others stand 200 to either side.
    const auto& w = in.labelW;
    const double left1 = in.W / 2 - w[1] / 2;
    // Example: W = 12000 and label widths 1000, 1200 and 900 put the labels' left edges at 4200,
    // 5400 and 6800.
    const std::array<double, 3> lefts{left1 - w[0] - 200, left1, left1 + w[1] + 200};
    for (int i = 0; i < 3; ++i) {
        out.labels[size_t(i)] = {lefts[size_t(i)], row};
        out.icons[size_t(i)] = {lefts[size_t(i)] + (w[size_t(i)] - in.iconW) / 2, row + in.labelH[size_t(i)]};
    }
    out.command4 = {lefts[2] + w[2] + 200, row};

    // The listen button leaves the middle only when the icons reach the button row.
    const Point icon0 = out.icons[0];
    const Box& c2 = in.command2;
    if (icon0.top + in.iconH + 30 > c2.top) {
        double left = in.command1.left + in.command1.width + 200;
        // The button goes beside Command1 first; if that overlaps the first icon horizontally, it
        // moves to 200 right of that icon.
        if (left + c2.width > icon0.left && icon0.left + in.iconW > left)
            left = icon0.left + in.iconW + 200;
        out.command2Left = left;
    } else {
        out.command2Left = in.W / 2 - c2.width / 2;
    }
    out.beetle = beetleOn(box, in.beetleW, in.beetleH, in.r);
    return out;
}

Fit fitPicture(double natW, double natH, double limitW, double limitH)
{
    // Width is capped first, then height, keeping the aspect ratio each time: 4000 by 3000 within
    // 3000 by 1500 becomes 3000 by 2250, then 2000 by 1500.
    Fit f{nonNegative(natW), nonNegative(natH), false};
    if (f.width > limitW) {
        f.scaled = true;
        f.width = nonNegative(limitW);
        f.height = f.width * ratio(natH, natW);
    }
    if (f.height > limitH) {
        f.scaled = true;
        f.height = nonNegative(limitH);
        f.width = f.height * ratio(natW, natH);
    }
    return f;
}

// r scales the span in which the beetle still fits, floored to whole twips, and the beetle's
// bottom rests on the reference's top edge.
Point beetleOn(const Box& reference, double beetleW, double beetleH, double r)
{
    // On its reference's top edge, but never above the screen.
    return {reference.left + std::floor(r * (reference.width - beetleW)), std::max(0.0, reference.top - beetleH)};
}

SentenceForPictureLayout sentenceForPictureLayout(const SentenceForPictureInput& in)
{
    SentenceForPictureLayout out;
    // The picture fits within half of 80% of both the width and Command1's top, and is centred at
    // a quarter of that top.
    const Fit f = fitPicture(in.natW, in.natH, in.W * 80 / 100 / 2, in.command1Top * 80 / 100 / 2);
    out.scaled = f.scaled;
    out.image = {in.W / 2 - f.width / 2, in.command1Top / 4 - f.height / 2, f.width, f.height};
    double top = in.command2Top;
    // The four boxes stack upwards from Command2's top, 200 apart, so box 0 is the lowest.
    for (int k = 0; k < 4; ++k) {
        top -= 200 + in.boxH[size_t(k)];
        out.boxes[size_t(k)] = {in.W / 20 + in.iconW + 200, top, nonNegative(in.W - in.W / 10 - in.iconW - 200),
                                in.boxH[size_t(k)]};
        out.icons[size_t(k)] = {in.W / 20, top};
    }
    out.beetle = beetleOn(out.image, in.beetleW, in.beetleH, in.r);
    return out;
}

MatchingPairLayout matchingPairLayout(const MatchingPairInput& in)
{
    MatchingPairLayout out;
    const double limitH = in.command1Top * 80 / 100 / 3;
    for (int i = 0; i < 3; ++i) {
        // Each of the three pictures may use half of 80% of the width and a third of 80% of
        // Command1's top.
        const Fit f = fitPicture(in.natW[size_t(i)], in.natH[size_t(i)], in.W * 80 / 100 / 2, limitH);
        out.scaled[size_t(i)] = f.scaled;
        out.images[size_t(i)].width = f.width;
        out.images[size_t(i)].height = f.height;
    }
    double boxTop = in.H / 20;
    for (int i = 0; i < 3; ++i) {
        Box& im = out.images[size_t(i)];
        im.left = in.W / 4 - im.width / 2;
        // Pictures stack down the left half centred at W/4 and sentence boxes down the right half,
        // 200 apart, each box limitH tall.
        im.top = i == 0 ? in.H / 20 : out.images[size_t(i - 1)].top + out.images[size_t(i - 1)].height + 200;
        out.boxes[size_t(i)] = {in.W / 20 + in.W / 2, boxTop, nonNegative(in.W / 2 - in.W / 10), nonNegative(limitH)};
        boxTop += out.boxes[size_t(i)].height + 200;
    }
    // Clear below "zurück": the pictures move down, the sentences stay.
    const double d = in.command6Top + in.command6H + 200 - out.images[0].top;
    if (d > 0)
        for (Box& im : out.images)
            im.top += d;
    out.beetle = beetleOn(out.boxes[0], in.beetleW, in.beetleH, in.r);
    return out;
}

PictureForSentenceLayout pictureForSentenceLayout(const PictureForSentenceInput& in)
{
    PictureForSentenceLayout out;
    const double c1Top = in.command1.top;
    const double limitH = (c1Top - in.command6Top - in.command6H) * 80 / 100 / 2;
    for (int i = 0; i < 4; ++i) {
        const Fit f = fitPicture(in.natW[size_t(i)], in.natH[size_t(i)], in.W * 80 / 100 / 2, limitH);
        out.scaled[size_t(i)] = f.scaled;
        out.images[size_t(i)].width = f.width;
        out.images[size_t(i)].height = f.height;
    }
    auto& im = out.images;
    // Pictures 0 and 1 are centred on the lower row at three quarters of Command1's top, 2 and 3
    // on the upper row at a quarter.
    const double lower = c1Top * 3 / 4;
    im[0].left = in.W / 4 - im[0].width / 2;
    im[0].top = lower - im[0].height / 2;
    im[1].left = in.W * 3 / 4 - im[1].width / 2;
    im[1].top = lower - im[1].height / 2;
    im[2].left = in.W / 4 - im[2].width / 2;
    double upper = c1Top / 4;
    const double clear = in.command6Top + in.command6H + 200;
    // The upper row moves down when picture 2 starts left of "zurück"'s right edge plus 200 and
    // its top would sit above that button's bottom plus 200; both upper pictures share the row.
    if (in.command6Left + in.command6W + 200 > im[2].left && upper - im[2].height / 2 < clear)
        upper = clear + im[2].height / 2;
    im[2].top = upper - im[2].height / 2;
    im[3].left = in.W * 3 / 4 - im[3].width / 2;
    im[3].top = upper - im[3].height / 2;

    // The listen button takes the place of the hidden previous button.
    out.command2 = {in.command1.left, c1Top};
    out.box.left = out.command2.left + in.command2.width + 200;
    out.box.top = out.command2.top;
    // The sentence box runs from 200 right of the listen button to 200 left of Command3.
    out.box.width = nonNegative(in.command3Left - 200 - out.box.left);
    out.box.height = in.boxH;
    out.beetle = beetleOn(out.box, in.beetleW, in.beetleH, in.r);
    return out;
}

// Centres an item on the line at 40% of H: H = 9000 and an item 1000 tall give a top of 3100.
double foundLineTop(double H, double itemH) { return H * 80 / 100 / 2 - itemH / 2; }

Point foundPictureCentred(double W, double H, double w, double h) { return {W / 2 - w / 2, foundLineTop(H, h)}; }

} // namespace zpb::matching
