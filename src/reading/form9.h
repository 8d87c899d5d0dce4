#pragma once
// Reading the original text while it is spoken ("hören und lesen (Original)").

#include "reading/readingwindow.h"

#include <QTimer>

namespace zpb {

class Form9 : public ReadingWindow {
    Q_OBJECT
public:
    Form9();
    QString hintPath() const override;
    // Serves the login window's help: speaks the second hint once the first has ended.
    QTimer* Timer1 = nullptr; // 300 ms, off until the help figure starts it
    void Timer1_Timer();

};

} // namespace zpb
