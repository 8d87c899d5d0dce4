#include "extras/viewer.h"

namespace zpb {

RewardViewer::RewardViewer(int slot) : PlaceholderForm(slot, false)
{
    Command4 = new Button(QStringLiteral("drucken"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setFont(childFont(18));
    Command4->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &RewardViewer::Timer1_Timer);
}

void RewardViewer::Form_Load() { Timer1->start(); }

void RewardViewer::Timer1_Timer()
{
    // The print button's face cycles.
    ++Ticks;
    Command4->setDown(Ticks % 2 == 1 && Command4->isVisible());
}

} // namespace zpb
