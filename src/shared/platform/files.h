#pragma once
// Faults in writing and removing data files. Tests inject them here to show
// that every writer reports the failure and keeps the old file, as a full,
// read-only or vanished data folder would make it, or slow a step down as a
// network share does.

#include <QString>
#include <functional>

namespace zpb {

enum class FileStep {
    Write,  // the data of a whole-file write reaching the disk
    Remove, // deleting a file
    Rename, // a file taking another's place (a whole-file write, a lock set aside)
    Link,   // a file taking a free name only (a lock made whole, one put back)
    Read,   // opening a lock to read it
    Unlink, // removing a second name of a lock file (its content file, a lock put back)
};

// The errno value a step on this path fails with, 0 for none.
using FileFault = std::function<int(FileStep step, const QString& path)>;
// An empty function injects nothing (the real behaviour). Saves call it
// on threads of their own: set it while none runs.
void setFileFault(FileFault fault);
int fileFault(FileStep step, const QString& path);

} // namespace zpb
