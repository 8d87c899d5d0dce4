#include "voice/layout.h"

#include <algorithm>

namespace zpb::voice {

Box recordingPicture(double w, double h, double W, double H, double buttonTop, double backRight)
{
    Box b{0, 0, w, h, false};
    const double L = buttonTop - 400; // the lowest the picture's bottom may reach
    const bool proportions = w > 0 && h > 0;
    auto centre = [&] {
        b.left = W / 2 - b.width / 2;
        b.top = (H / 20 + L) / 2 - b.height / 2;
    };
    if (h > L && proportions) {
        b.stretched = true;
        b.height = std::max(0.0, L - 200);
        b.width = b.height * w / h;
    }
    centre();
    const double clear = backRight + 150;
    if (clear > b.left && proportions) {
        // Smaller in steps of 200 twips until it keeps clear of "zurück";
        // the steps end where no height would be left.
        for (int k = 1; L - 200.0 * k > 0; ++k) {
            b.height = L - 200.0 * k;
            b.width = b.height * w / h;
            centre();
            if (b.left > clear)
                break;
        }
    }
    b.stretched = true;
    return b;
}

Box classmatesPicture(double w, double h, double W, double H)
{
    Box b{0, 0, w, h, false};
    const double limit = H - 1200;
    if (h > limit) {
        // The divisor is the natural height less 1200 (a tall picture comes
        // out a little wider); on a window too small for that it keeps the
        // picture's proportions instead of dividing by nothing.
        const double x = h - 1200 > 0 ? h - 1200 : h;
        b.stretched = true;
        b.height = std::max(0.0, limit);
        b.width = x > 0 ? w * b.height / x : 0;
    }
    b.left = W / 2 - b.width / 2;
    b.top = H / 2 - b.height / 2 - H / 10;
    return b;
}

Box keepOnScreen(Box b, double W, double H)
{
    b.left = std::max(0.0, std::min(b.left, W - b.width));
    b.top = std::max(0.0, std::min(b.top, H - b.height));
    return b;
}

Box presentationPicture(double w, double h, double W, double H, double backBottom)
{
    Box b = classmatesPicture(w, h, W, H);
    const double B = backBottom + 200;
    if (B > b.top) {
        const double height = std::max(0.0, b.top + b.height - B);
        const double width = b.height > 0 ? height * b.width / b.height : 0;
        b.stretched = true;
        b.width = width;
        b.height = height;
        b.left = W / 2 - width / 2;
        b.top = B;
    }
    return b;
}

} // namespace zpb::voice
