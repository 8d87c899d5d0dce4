#pragma once
// Picture placement of the recording, classmates' and presentation windows,
// in twips. Plain arithmetic; the windows apply it.

namespace zpb::voice {

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    bool stretched = false;
};

// Recording window: the picture between H/20 and the button row, shrunk so
// that it keeps 150 twips clear of "zurück" (whose right edge is backRight).
Box recordingPicture(double naturalW, double naturalH, double W, double H, double buttonTop, double backRight);

// Classmates' window: a picture taller than H - 1200 is cut to that height.
Box classmatesPicture(double naturalW, double naturalH, double W, double H);

// The box moved the least it takes to lie inside W x H (its top edge first).
Box keepOnScreen(Box b, double W, double H);

// Presentation: as the classmates' window, then moved below "zurück"
// (whose bottom edge is backBottom) keeping its bottom edge.
Box presentationPicture(double naturalW, double naturalH, double W, double H, double backBottom);

} // namespace zpb::voice
