#pragma once
// The picture story with narration; its hidden Picture1 is the picture probe
// of every paging window.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

namespace zpb {

class Form3 : public Form {
    Q_OBJECT
public:
    Form3();
    PictureBox* Picture1 = nullptr; // hidden picture probe
    Button* Command3 = nullptr;     // next page; its face is shared by all next buttons
};

} // namespace zpb
