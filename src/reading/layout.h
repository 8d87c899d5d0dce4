#pragma once
// Layout arithmetic of the story and page-reading windows, in twips.
// Plain functions: the windows read their sizes, call these and apply the
// result. Windows smaller than a screen get no negative sizes and no division
// by zero; positions may lie outside the window.

namespace zpb::reading {

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
};

struct ButtonRow {
    Box command1, command2, command3;
    double command6Left = 200, command6Top = 200;
};

// Centres the three bottom buttons on (W/10, y), (W/2, y), (W - W/10, y)
// with y = H - H/10, each keeping its own size.
ButtonRow bottomRow(double W, double H, const Box& command1, const Box& command2, const Box& command3);

// 200 below the bottom edge of "zurück".
double clearance(double command6Top, double command6Height);

struct StoryFit {
    Box image;
    bool stretch = false;
};
// The story viewer's picture: shrunk when too tall, centred, kept clear of "zurück".
StoryFit storyFit(double W, double H, double natW, double natH, double clear);

struct PageFit {
    Box image; // drawn stretched to this box
    Box text;
};
// The page-reading windows: picture column on the left, text column on the right.
PageFit pageFit(double W, double H, double command2Top, double clear, double natW, double natH);

// The beetle stands on the picture's top edge at a random whole-twip offset.
double beetleLeft(double r, const Box& image, double beetleWidth);
double beetleTop(const Box& image, double beetleHeight);

} // namespace zpb::reading
