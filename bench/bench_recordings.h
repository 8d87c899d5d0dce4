#pragma once

namespace zpb {
// Prints the unlock pass over a group's recordings: time and folder listings.
void benchRecordings();
} // namespace zpb
