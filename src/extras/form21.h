#pragma once
// Reward viewer: the four poster parts, each opened by more green dots.

#include "extras/viewer.h"

namespace zpb {

class Form21 : public RewardViewer {
    Q_OBJECT
public:
    Form21();

protected:
    void gate() override;
};

} // namespace zpb
