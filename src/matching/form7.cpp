/*
 * Binds the shared gap window to the rhyme exercise.
 */
#include "matching/form7.h"

namespace zpb {

Form7::Form7() : GapWindow(gap::Exercise::Rhymes) {}

void Form7::Nummernermitteln() { walkToTask(); }

} // namespace zpb
