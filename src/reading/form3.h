#pragma once
// The picture story with narration; its hidden Picture1 is the picture probe
// of every paging window.

#include "reading/pagewindow.h"

namespace zpb {

class Form3 : public PageWindow {
    Q_OBJECT
public:
    Form3();
    PictureBox* Picture1 = nullptr; // hidden picture probe
    // Command3 (next page; its face is shared by all next buttons) comes from PageWindow.

    void Zentrieren() override;
    QString hintPath() const override;
    // The probe's box must stay: refuses every unload.
    bool Form_QueryUnload() override { return false; }
};

} // namespace zpb
