#pragma once
// A test that needs a platform set before its application exists (a screen
// size, an X server) runs itself again as a child process with it.

#include <QProcessEnvironment>

namespace zpb::test {

// Runs this test program again with the given arguments and the system's
// environment plus `vars`, its output passed through; true when it passed.
bool runAgain(const QStringList& arguments, const QProcessEnvironment& vars);

} // namespace zpb::test
