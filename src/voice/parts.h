#pragma once
// The controls the voice windows share: picture buttons, the picture boxes,
// "zurück" and the help beetle, each in one line.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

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

} // namespace zpb::voice
