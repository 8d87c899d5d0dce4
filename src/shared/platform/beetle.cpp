/*
 * Keeps the help beetle widget from ending up over a button. buttonsAround collects the visible
 * buttons of the beetle's window in its parent's coordinates. clearLeft picks the nearest Left in
 * a range at which the beetle's rows meet none of them. keepOffButtons tries the walk's range
 * first, then the parent's full width, and finally lifts the beetle above the buttons.
 */
#include "shared/platform/beetle.h"

#include "shared/platform/form.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace zpb {

std::optional<int> clearLeft(const QRect& beetle, int minLeft, int maxLeft, const QList<QRect>& keep)
{
    if (maxLeft < minLeft)
        std::swap(minLeft, maxLeft);
    const int w = beetle.width();
    // Lefts at which the beetle meets k: (k.left - w, k.right], for the k of its rows.
    QList<QRect> inRow;
    for (const QRect& k : keep)
        if (k.isValid() && k.top() <= beetle.bottom() && k.bottom() >= beetle.top())
            inRow << k;
    auto meetsNone = [&](int left) {
        for (const QRect& k : inRow)
            if (left + w > k.left() && left <= k.right())
                return false;
        return true;
    };
    auto clear = [&](int left) { return left >= minLeft && left <= maxLeft && meetsNone(left); };
    // Where it meets no button it stays, also off its walk (a place kept from before).
    if (meetsNone(beetle.left()))
        return beetle.left();
    // Only the range ends and the Lefts just beside a button's edges are tried. Example: beetle at
    // 100, width 40, and a button spanning 120..180 give 80 and 181; 80 is nearer.
    QList<int> candidates{minLeft, maxLeft};
    for (const QRect& k : inRow)
        candidates << k.left() - w << k.right() + 1;
    std::optional<int> best;
    for (int c : candidates)
        if (clear(c) && (!best || std::abs(c - beetle.left()) < std::abs(*best - beetle.left())))
            best = c;
    return best;
}

QList<QRect> buttonsAround(const QWidget* beetle, int gap)
{
    QList<QRect> rects;
    const QWidget* window = beetle->window();
    const QWidget* parent = beetle->parentWidget();
    if (!parent)
        return rects;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window))
            continue;
        const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
        // The rectangle is mapped through the window because a button may sit in a different part
        // of the widget tree from the beetle's parent.
        rects << QRect(parent->mapFrom(window, r.topLeft()), r.size()).adjusted(-gap, -gap, gap, gap);
    }
    return rects;
}

void keepOffButtons(QWidget* beetle, const QWidget* along)
{
    const QRect a = along->geometry();
    keepOffButtons(beetle, a.left(), std::max(a.left(), a.left() + a.width() - beetle->width()));
}

void keepOffButtons(QWidget* beetle, int minLeft, int maxLeft, int gap)
{
    const QList<QRect> buttons = buttonsAround(beetle, gap);
    const QRect at = beetle->geometry();
    std::optional<int> left = clearLeft(at, minLeft, maxLeft, buttons);
    if (!left && beetle->parentWidget())
        left = clearLeft(at, 0, beetle->parentWidget()->width() - at.width(), buttons);
    if (left) {
        beetle->move(*left, at.top());
        return;
    }
    // A row of buttons across the whole width: the beetle stands on them.
    QRect r = at;
    for (bool moved = true; moved && r.top() > 0;) {
        moved = false;
        for (const QRect& k : buttons)
            if (k.intersects(r)) {
                // Lifting the beetle above one button can land it on another button higher up, so
                // the loop repeats until nothing intersects or it reaches the top.
                r.moveBottom(k.top() - 1);
                moved = true;
            }
    }
    beetle->move(r.left(), std::max(0, r.top()));
}

} // namespace zpb
