#pragma once
// A page-reading window: the story window with the page's verses beside the
// picture.

#include "reading/pagewindow.h"

namespace zpb {

class ReadingWindow : public PageWindow {
    Q_OBJECT
public:
    explicit ReadingWindow(const Design& design);

    RichTextBox* RichTextBox1 = nullptr; // the page text

    // Shows page Bildnummer of Textzeilen(1..Zeilenzahl) in RichTextBox1.
    void Textanzeige() override;
    void Zentrieren() override;
};

} // namespace zpb
