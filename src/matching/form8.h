#pragma once
// "Inhalt kennen": answers for the gaps in questions on the story.

#include "matching/gapwindow.h"

namespace zpb {

class Form8 : public GapWindow {
    Q_OBJECT
public:
    Form8();
};

} // namespace zpb
