#include "extras/form21.h"

namespace zpb {

Form21::Form21() : RewardViewer(19) {}

} // namespace zpb
