#pragma once

#include <QString>

namespace zpb {
// Prints the requests to the data folder of a login, a grading save, a logout
// and an idle minute at each window, counted with strace on this binary run
// again with --requests-child.
void benchRequests(const QString& self, const QString& programFolder);
// That run: argv[2] the program folder, argv[3] a fresh local folder.
int requestsChild(int argc, char** argv);
// Prints the requests of a login's five-second wait for a record's short lock
// that another workstation holds, counted the same way.
void benchLockWait(const QString& self);
// That run: argv[2] a fresh local folder.
int lockWaitChild(int argc, char** argv);
} // namespace zpb
