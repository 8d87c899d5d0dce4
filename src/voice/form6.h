#pragma once
// Telling the episode into the microphone ("selbst erzählen"): until its own
// page is built, the background timer that follows the current page's recording.

#include "selection/placeholder.h"

#include <QTimer>

namespace zpb {

class Form6 : public PlaceholderForm {
    Q_OBJECT
public:
    Form6();
    Button* Command2 = nullptr; // listen to the page's recording
    Button* Command5 = nullptr; // volume
    QTimer* Timer1 = nullptr;   // 400 ms, runs from the preloading on
    QTimer* Timer2 = nullptr;   // recording limit, off

    void Form_Load() override;
    // Tondatei := the current page's recording; listen only when it exists.
    void Timer1_Timer();
};

} // namespace zpb
