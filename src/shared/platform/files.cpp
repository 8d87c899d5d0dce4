/*
 * Holds one process-wide fault function and asks it which errno a file step on a path fails with.
 */
#include "shared/platform/files.h"

namespace zpb {

namespace {
FileFault& current()
{
    static FileFault f;
    return f;
}
} // namespace

void setFileFault(FileFault fault) { current() = std::move(fault); }

// With no function set, every step returns 0, meaning no fault.
int fileFault(FileStep step, const QString& path) { return current() ? current()(step, path) : 0; }

} // namespace zpb
