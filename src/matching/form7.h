#pragma once
// "Reime finden": the rhyme word for the gap at the end of a verse.

#include "matching/gapwindow.h"

namespace zpb {

class Form7 : public GapWindow {
    Q_OBJECT
public:
    Form7();
    // The task walk, run before every sound as well.
    void Nummernermitteln();
};

} // namespace zpb
