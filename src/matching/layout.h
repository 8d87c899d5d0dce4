#pragma once
// Layout arithmetic of the matching windows, in twips. Plain functions: a
// window reads its sizes, calls one of these and applies the result.
// Windows far below screen size get no negative sizes, no division by zero
// and no endless shrinking; places may then lie outside the window.

#include "reading/layout.h"

#include <array>

namespace zpb::matching {

using reading::Box;

struct Point {
    double left = 0, top = 0;
};

// ---- The gap windows --------------------------------------------------------

struct GapInput {
    double W = 0, H = 0;
    double natW = 0, natH = 0;                 // the picture's natural size
    std::array<double, 3> labelW{}, labelH{};  // the answer labels
    double iconW = 0, iconH = 0;               // every speaker icon has this size
    Box command1, command2;                    // where the button row put them
    double command4W = 0;
    double command6Left = 200, command6W = 1575;
    double beetleW = 0, beetleH = 0;
    double r = 0;                              // a random fraction for the beetle
};

struct GapLayout {
    Box image;
    bool stretch = false;
    Box text;
    std::array<Point, 3> labels{};
    std::array<Point, 3> icons{};
    Point command4;
    double command2Left = 0;  // the rhyme window moves its listen button
    Point beetle;
};

// The answer window: answers in a column under the text, beetle on the picture.
GapLayout answerLayout(const GapInput& in);
// The rhyme window: answers in a row under the text, beetle on the text.
GapLayout rhymeLayout(const GapInput& in);

// ---- The picture-and-sentence windows ---------------------------------------

struct Fit {
    double width = 0, height = 0;
    bool scaled = false;
};
// Natural size times min(1, limitW / natW, limitH / natH): never enlarged.
Fit fitPicture(double natW, double natH, double limitW, double limitH);

// The beetle on the top edge of a reference, at a whole-twip offset.
Point beetleOn(const Box& reference, double beetleW, double beetleH, double r);

// "Satz zum Bild finden": one picture, four sentence boxes stacked upward.
struct SentenceForPictureInput {
    double W = 0, H = 0;
    double natW = 0, natH = 0;
    double command1Top = 0, command2Top = 0;
    std::array<double, 4> boxH{};
    double iconW = 0;
    double beetleW = 0, beetleH = 0;
    double r = 0;
};
struct SentenceForPictureLayout {
    Box image;
    bool scaled = false;
    std::array<Box, 4> boxes{};
    std::array<Point, 4> icons{};
    Point beetle;
};
SentenceForPictureLayout sentenceForPictureLayout(const SentenceForPictureInput& in);

// "Bilder ordnen": three rows, picture left, sentence right.
struct MatchingPairInput {
    double W = 0, H = 0;
    std::array<double, 3> natW{}, natH{};
    double command1Top = 0;
    double command6Top = 200, command6H = 1095;
    double beetleW = 0, beetleH = 0;
    double r = 0;
};
struct MatchingPairLayout {
    std::array<Box, 3> images{};
    std::array<bool, 3> scaled{};
    std::array<Box, 3> boxes{};
    Point beetle;
};
MatchingPairLayout matchingPairLayout(const MatchingPairInput& in);

// "Bild zum Satz finden": four pictures in two rows, the sentence in the button row.
struct PictureForSentenceInput {
    double W = 0, H = 0;
    std::array<double, 4> natW{}, natH{};
    Box command1, command2;
    double command3Left = 0;
    double command6Left = 200, command6Top = 200, command6W = 1575, command6H = 1095;
    double boxH = 0;
    double beetleW = 0, beetleH = 0;
    double r = 0;
};
struct PictureForSentenceLayout {
    std::array<Box, 4> images{};
    std::array<bool, 4> scaled{};
    Point command2;
    Box box;
    Point beetle;
};
PictureForSentenceLayout pictureForSentenceLayout(const PictureForSentenceInput& in);

// Where a found item moves (the move timers).
double foundLineTop(double H, double itemH);                      // centred on 40 % of the height
Point foundPictureCentred(double W, double H, double w, double h); // also centred across

} // namespace zpb::matching
