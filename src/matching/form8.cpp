/*
 * Binds the shared gap window to the answer exercise.
 */
#include "matching/form8.h"

namespace zpb {

Form8::Form8() : GapWindow(gap::Exercise::Answers) {}

} // namespace zpb
