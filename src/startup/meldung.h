#pragma once
// The message window: a text for the child, "weiter" and up to two spoken phrases.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QVariant>

namespace zpb {

class Meldung : public Form {
    Q_OBJECT
public:
    Meldung();
    RichTextBox* Meldungstext = nullptr;
    Button* Command1 = nullptr;
    void Command1_Click();
};

// The message request: phrase numbers (100 = none), text, modal show.
void showMessage(const QString& text, const QVariant& ton1 = 100, const QVariant& ton2 = 100);

} // namespace zpb
