#pragma once
// The easy text with the French narration ("Französisch hören").

#include "reading/readingwindow.h"

namespace zpb {

class Form16 : public ReadingWindow {
    Q_OBJECT
public:
    Form16();
    QString hintPath() const override;
};

} // namespace zpb
