#pragma once
// Reward viewer: the quartet-card sheets, one per episode, one for all
// episodes and the card backs.

#include "extras/viewer.h"

namespace zpb {

class Form20 : public RewardViewer {
    Q_OBJECT
public:
    Form20();

protected:
    void gate() override;
};

} // namespace zpb
