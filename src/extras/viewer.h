#pragma once
// The reward viewers' common part: the print button and the one-second timer
// that runs from the preloading on and only touches its own window.

#include "selection/placeholder.h"

#include <QTimer>

namespace zpb {

class RewardViewer : public PlaceholderForm {
    Q_OBJECT
public:
    explicit RewardViewer(int slot);
    Button* Command4 = nullptr; // print
    QTimer* Timer1 = nullptr;   // 1000 ms
    int Ticks = 0;

    void Form_Load() override;
    void Timer1_Timer();
};

} // namespace zpb
