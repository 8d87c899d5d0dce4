#pragma once
// Reward viewer: the colouring pictures, printable once an episode has
// enough open or earned exercises.

#include "extras/viewer.h"

#include <QLabel>

namespace zpb {

class Form22 : public RewardViewer {
    Q_OBJECT
public:
    Form22();
    QLabel* Label1 = nullptr; // hint while the picture may not be printed
    // Print button or hint for picture Bildnummer.
    void Bilderprüfung();
    void Form_Activate() override;
};

// Slots 0..14 of an episode whose dot is above red.
int openSlots(int episode);

} // namespace zpb
