#pragma once
// Reading alone ("selbst lesen").

#include "reading/readingwindow.h"

namespace zpb {

class Form10 : public ReadingWindow {
    Q_OBJECT
public:
    Form10();
    QString hintPath() const override;
};

} // namespace zpb
