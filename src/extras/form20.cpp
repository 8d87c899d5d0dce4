#include "extras/form20.h"

namespace zpb {

Form20::Form20() : RewardViewer(18) {}

} // namespace zpb
