/*
 * Reads the current boxes of the bottom buttons, has bottomRow compute their places, and moves
 * each button there.
 */
#include "reading/buttonrow.h"

#include "reading/layout.h"
#include "shared/platform/form.h"

namespace zpb::reading {

void placeBottomRow(double W, double H, QWidget* command1, QWidget* command2, QWidget* command3, QWidget* command6)
{
    auto box = [](QWidget* w) { return Box{twLeft(w), twTop(w), twWidth(w), twHeight(w)}; };
    const ButtonRow row = bottomRow(W, H, box(command1), box(command2), box(command3));
    // Only left and top are written back, so each button keeps the size it had before.
    const std::pair<QWidget*, const Box*> placed[] = {{command1, &row.command1}, {command2, &row.command2}, {command3, &row.command3}};
    for (const auto& [w, b] : placed) {
        setTwLeft(w, b->left);
        setTwTop(w, b->top);
    }
    setTwLeft(command6, row.command6Left);
    setTwTop(command6, row.command6Top);
}

} // namespace zpb::reading
