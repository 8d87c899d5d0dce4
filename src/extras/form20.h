#pragma once
// Reward viewer: the Quartett-Blätter.

#include "extras/viewer.h"

namespace zpb {

class Form20 : public RewardViewer {
    Q_OBJECT
public:
    Form20();
};

} // namespace zpb
