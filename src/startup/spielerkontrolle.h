#pragma once
// The login lock's rules live with the short lock's.
#include "shared/filelock.h"
