#pragma once
// Reading along while the page is spoken ("hören und mitlesen").

#include "reading/readingwindow.h"

namespace zpb {

class Form4 : public ReadingWindow {
    Q_OBJECT
public:
    Form4();
    QString hintPath() const override;
};

} // namespace zpb
