#pragma once
// The reason a system call gives for a failed file operation, in German
// whatever the machine's locale: the teacher reads it in German messages.

#include <QString>

namespace zpb {

// "Fehler <number>" for a number the table does not know.
QString systemErrorText(int err);

} // namespace zpb
