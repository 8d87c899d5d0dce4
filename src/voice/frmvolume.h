#pragma once
// The loudspeaker and microphone volume dialog (its knobs come with the mixer).

#include "shared/platform/form.h"

namespace zpb {

class frmVolume : public Form {
    Q_OBJECT
public:
    frmVolume();
};

} // namespace zpb
