#pragma once
// What the start button prepares for each exercise slot, and the reading of
// an exercise's content lines. Plain functions; the window does the showing.

#include "shared/state.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zpb {

enum class Preparing { None, Textanzeige, Aufgabe };

struct SlotPlan {
    QString window;          // object name of the window
    QString firstPicture;    // into Image1; empty for none
    bool setsBildnummer = false;
    QString content;         // into Textzeilen; empty for none
    bool pictureSentences = false; // the "Ende" rule and a minimum of sentences
    Preparing preparing = Preparing::None;
};

SlotPlan slotPlan(const QString& programDir, int streich, int slot);

// The dot of a slot in episode streich: the extras' dots live in the first row.
int16_t slotDot(const SpielstandArray& st, int streich, int slot);

// The red-dot refusal's three lines.
QString redDotText();

// A picture-sentence task draws among the last four, so it needs five sentences.
constexpr int kMinSentences = 5;

// Reads a content file: lines as they stand, at most 400; for picture
// sentences a last line "Ende" drops itself and the line before. nullopt and a
// message for the teacher when the file is missing, empty, too long or too short.
std::optional<QStringList> loadContentLines(const QString& path, bool pictureSentences, QString* message);

// Every line followed by CR LF (the author's page boxes).
std::optional<QString> loadBoxText(const QString& path, QString* message);

QString missingPictureText(const QString& path);

} // namespace zpb
