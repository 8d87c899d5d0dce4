#pragma once
// The selection window's first layout from the screen size, in twips.

#include <functional>

namespace zpb {

struct SelectionSizes {
    double list1W = 3255, list1H = 3525;
    double command1W = 1455;
    double command2W = 2175, command3W = 1815, command4W = 1815, commandH = 1500;
    double command5W = 3255, command5H = 1500;
    double command6W = 1575, command6H = 1095;
    double kaeferW = 930, kaeferH = 465;
    double label1W = 4515;
    double frameW = 6255;
    double image2H = 0;
};

struct TwPoint {
    double left = 0;
    double top = 0;
};

struct SelectionLayout {
    TwPoint command6, command5, image2, list1, command2, command3, command4, frame, command1, label1;
    double kaeferTop = 0;
    double kaeferLeftMin = 0;   // the beetle lands in [min, min + span)
    double kaeferSpan = 0;
};

SelectionLayout firstLayout(double W, double H, const SelectionSizes& s);

// The beetle's Left for a random fraction r in [0, 1).
double kaeferLeft(double r, double command5Left, const SelectionSizes& s);

// The smallest type a slot's caption takes: a child still reads it, with
// the other captions in 18 points beside it.
constexpr double kCaptionSmallestPoints = 12;
// Below that only for a name that would not show whole otherwise.
constexpr double kCaptionLastResortPoints = 7;

struct CaptionType {
    double points = 0;
    double height = 0; // the caption's height, in twips
};

// The type of a caption that may take a line more where it has room below:
// the largest size from `largest` down to kCaptionSmallestPoints (or, where
// none fits, down to kCaptionLastResortPoints), in half points, whose text
// fits `room` in height. `heightAt` gives the height the text needs at a
// size, wrapped in the caption's width (infinite where it does not show
// whole in the lines the caption allows). The caption keeps at least
// `oneLine` in height.
CaptionType captionType(const std::function<double(double points)>& heightAt, double oneLine, double room, double largest);

} // namespace zpb
