#pragma once
// Reading alone, the easy or the original text ("selbst lesen").

#include "reading/readingwindow.h"

namespace zpb {

class Form5 : public ReadingWindow {
    Q_OBJECT
public:
    Form5();
    QString hintPath() const override;
};

} // namespace zpb
