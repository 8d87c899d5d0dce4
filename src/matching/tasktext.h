#pragma once
// Small helpers of the placeholder matching pages.

#include "shared/platform/controls.h"

#include <cstdint>

namespace zpb {

RichTextBox* makeTaskBox(QWidget* parent);
// Textzeilen(1) when lines are loaded, else empty.
QString firstTaskLine();
// A sentence number 1..Zeilenzahl at random; 0 without sentences.
int16_t drawSentence();
QString sentenceText(int16_t number);

} // namespace zpb
