#pragma once
// The help beetle beside the buttons: a child who clicks a button it sees
// reaches that button, so the beetle's jump never ends over one (nor under
// one). Where the jump lands clear of every button it stays as drawn.

#include <QList>
#include <QRect>
#include <optional>

class QWidget;

namespace zpb {

// beetle.left() when the beetle meets none of `keep` there; else the Left
// nearest to it in [minLeft, maxLeft] at which the beetle (its Top and size
// kept) meets none. Nothing when every Left there meets one.
std::optional<int> clearLeft(const QRect& beetle, int minLeft, int maxLeft, const QList<QRect>& keep);

// The shown buttons of the beetle's window, in the beetle's parent's
// coordinates, each grown by `gap` pixels on every side.
QList<QRect> buttonsAround(const QWidget* beetle, int gap = 0);

// Moves the beetle off the shown buttons of its window: sideways within its
// walk along `along` (a control of the same parent) when it meets one there,
// else anywhere along the window's width, else up over them.
void keepOffButtons(QWidget* beetle, const QWidget* along);
// The same with the walk given as its first and last Left, in pixels, and
// `gap` pixels kept to every button.
void keepOffButtons(QWidget* beetle, int minLeft, int maxLeft, int gap = 0);

} // namespace zpb
