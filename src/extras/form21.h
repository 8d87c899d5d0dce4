#pragma once
// Reward viewer: the Posterteile.

#include "extras/viewer.h"

namespace zpb {

class Form21 : public RewardViewer {
    Q_OBJECT
public:
    Form21();
};

} // namespace zpb
