#pragma once
// Reward viewer: the colouring pictures, one per episode.

#include "extras/viewer.h"

namespace zpb {

class Form22 : public RewardViewer {
    Q_OBJECT
public:
    Form22();
    // Print button or hint for picture Bildnummer.
    void Bilderprüfung();

protected:
    void gate() override { Bilderprüfung(); }
};

} // namespace zpb
