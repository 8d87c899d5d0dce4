#pragma once
// The controls the voice windows share: picture buttons, the picture boxes,
// "zurück" and the help beetle, each in one line.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <functional>

namespace zpb::voice {

// A button with a face picture (or a caption when picture is empty).
Button* pictureButton(QWidget* parent, const char* name, const QString& accessibleName, double w, double h,
                      const char* picture, const QString& caption = QString());
PictureBox* pictureBox(QWidget* parent, const char* name, const QString& accessibleName, bool stretch);
// "zurück" at (200, 200), 1575 x 1095.
Button* backButton(QWidget* parent);
// The help beetle, 810 x 345.
PictureBox* beetle(QWidget* parent);

// The story picture of page n of the episode Streich.
QString storyPicture(int page);
// The recording of page n of a child of the group Klasse; empty when a name
// may not become part of a path.
QString pageRecording(const QString& child, int page);

// The story windows' arrows: what one page turn works on.
struct PageTurn {
    PictureBox* picture = nullptr;  // the page's story picture
    PictureBox* probe = nullptr;    // loads the page beyond to learn whether there is one
    Button* previous = nullptr;
    Button* next = nullptr;
    Button* play = nullptr;         // gets the focus at the first or last page
    std::function<void()> place;    // lays the picture out and shows it where the window shows it
};

// Turns from page Bildnummer by d (+1 next, -1 previous): loads and places
// the new page, shows the arrow back and probes the page beyond. When the
// new page or the one beyond has no picture, the turn ends on the first or
// last page instead: that page is put back, the arrow towards the end hides
// and the play button gets the focus. Returns false then.
bool turnPage(const PageTurn& t, int d);

} // namespace zpb::voice
