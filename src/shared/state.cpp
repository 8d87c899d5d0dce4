/*
 * Holds the single ProgramState, made on first use, and builds the starting progress record.
 */
#include "shared/state.h"

namespace zpb {

namespace {
ProgramState& instance()
{
    static ProgramState s;
    return s;
}
}

ProgramState& G() { return instance(); }

// Assigning a fresh value into the same object keeps references taken from G() valid.
void resetState() { instance() = ProgramState{}; }

SpielstandArray Ausgangszustand()
{
    SpielstandArray a{};
    for (auto& episode : a)
        for (int slot : {0, 1, 5, 6, 9})
            episode[slot] = {1, 1, 1};
    return a;
}

} // namespace zpb
