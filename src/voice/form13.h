#pragma once
// Presenting the child's own recordings ("Präsentation vorführen"); the
// recordings check serves the unlock rules.

#include "selection/placeholder.h"

namespace zpb {

class Form13 : public PlaceholderForm {
    Q_OBJECT
public:
    Form13();
    // Tonordner := the folder of Streich; HatAufnahmen := whether the child has
    // recorded enough pages of it.
    void Aufnahmenvorhanden();
};

} // namespace zpb
