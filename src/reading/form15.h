#pragma once
// The easy text with the English narration ("Englisch hören").

#include "reading/readingwindow.h"

namespace zpb {

class Form15 : public ReadingWindow {
    Q_OBJECT
public:
    Form15();
    QString hintPath() const override;
};

} // namespace zpb
