#pragma once
// The author's page ("Lebenslauf Grimbold"): a picture on top, the life
// story on the left and a poem, centred, on the right.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

namespace zpb {

// Where the page's controls go on a window W x H with a picture of
// pictureW x pictureH, in twips.
struct AuthorLayout {
    double imageLeft = 0, imageTop = 0;
    double lifeLeft = 0, lifeTop = 0, lifeWidth = 0, lifeHeight = 0;
    double poemLeft = 0, poemTop = 0, poemWidth = 0, poemHeight = 0;
    double beetleTop = 0;
};
AuthorLayout authorLayout(double W, double H, double pictureW, double pictureH, double beetleH);

class Form18 : public Form {
    Q_OBJECT
public:
    Form18();
    PictureBox* Image1 = nullptr;        // the author's picture
    PictureBox* Image3 = nullptr;        // background, put in by the launcher
    RichTextBox* RichTextBox1 = nullptr; // the author's life
    RichTextBox* RichTextBox2 = nullptr; // the poem
    Button* Command6 = nullptr;          // "zurück"
    PictureBox* Kaefer = nullptr;        // help beetle, object name "Käfer"

    void Form_Activate() override;
    void Command6_Click();
    void Kaefer_Click();
};

} // namespace zpb
