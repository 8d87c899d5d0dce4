#include "selection/layout.h"

#include <algorithm>
#include <cmath>

namespace zpb {

CaptionType captionType(const std::function<double(double points)>& heightAt, double oneLine, double room, double largest)
{
    double points = largest;
    double need = heightAt(points);
    while (need > room && points > kCaptionSmallestPoints) {
        points -= 0.5;
        need = heightAt(points);
    }
    // A name too long for the caption's lines even so: smaller still rather
    // than cut.
    while (need > room && points > kCaptionLastResortPoints) {
        points -= 0.5;
        need = heightAt(points);
    }
    // Too long for the room even so: readable all the same, cut at the room's end.
    return {points, std::max(oneLine, std::min(need, room))};
}

double kaeferLeft(double r, double command5Left, const SelectionSizes& s)
{
    const double span = s.command2W + s.command5W + s.command3W + s.command4W + 600 - s.kaeferW;
    return std::floor(r * span) + command5Left;
}

SelectionLayout firstLayout(double W, double H, const SelectionSizes& s)
{
    SelectionLayout l;
    l.command6 = {200, 200};
    const double x0 = W / 2 - (s.list1W + s.command1W + s.command2W + s.command3W + s.command4W + 800) / 2;
    double y0 = H / 2 - (s.list1H + s.image2H + s.command5H + 400) / 2;
    const double lowest = l.command6.top + s.command6H + 200;
    if (y0 < lowest)
        y0 = lowest;
    // On a low screen the episode list would run off the bottom: the column
    // goes up instead where that brings it, with its beetle on top, on the screen.
    const double column = s.command5H + 135 + s.image2H + s.list1H;
    if (y0 + column > H && H - column >= s.kaeferH)
        y0 = H - column;
    l.command5 = {x0, y0};
    l.image2 = {x0, y0 + s.command5H + 135};
    l.list1 = {x0, l.image2.top + s.image2H};
    l.kaeferTop = y0 - s.kaeferH;
    l.kaeferLeftMin = l.command5.left;
    l.kaeferSpan = s.command2W + s.command5W + s.command3W + s.command4W + 600 - s.kaeferW;
    l.command2 = {l.list1.left + s.list1W + 200, y0};
    l.command3 = {l.command2.left + s.command2W + 200, y0};
    l.command4 = {l.command2.left + s.command2W + 200 + s.command3W + 200, y0};
    l.frame = {l.command2.left, l.command2.top + s.commandH + 200};
    l.command1 = {l.command4.left + s.command4W + 200, 0};
    double label1Left = l.frame.left + s.frameW / 2 - s.label1W / 2;
    if (label1Left < l.command6.left + s.command6W + 200)
        label1Left = l.command6.left + s.command6W + 200;
    l.label1 = {label1Left, l.frame.top};
    return l;
}

} // namespace zpb
