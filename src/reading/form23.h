#pragma once
// The second story, for reading alone ("Flimmerfloh").

#include "reading/readingwindow.h"

namespace zpb {

class Form23 : public ReadingWindow {
    Q_OBJECT
public:
    Form23();
    QString hintPath() const override;
};

} // namespace zpb
