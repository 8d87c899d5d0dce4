/*
 * Makes the task text box and picks sentences from the loaded text lines, which are numbered from
 * 1.
 */
#include "matching/tasktext.h"

#include "shared/platform/form.h"
#include "shared/platform/system.h"
#include "shared/state.h"

namespace zpb {

RichTextBox* makeTaskBox(QWidget* parent)
{
    auto* box = new RichTextBox(parent);
    box->setObjectName(QStringLiteral("RichTextBox1"));
    box->setReadOnly(true);
    box->setFont(childFont(18));
    setTwGeometry(box, 1000, 600, 8000, 1500);
    return box;
}

QString firstTaskLine() { return G().Zeilenzahl >= 1 ? G().Textzeilen[1] : QString(); }

int16_t drawSentence()
{
    const int n = G().Zeilenzahl;
    if (n < 1)
        return 0;
    // The range is bounded by kMaxTextLines as well as by Zeilenzahl.
    return static_cast<int16_t>(RandomInt(std::min(n, kMaxTextLines), 1));
}

QString sentenceText(int16_t number)
{
    return (number >= 1 && number <= G().Zeilenzahl) ? G().Textzeilen[number] : QString();
}

} // namespace zpb
