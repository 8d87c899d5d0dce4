#include "shared/lock/notes.h"

namespace zpb {

void noteLoginLock(const QString&, const QByteArray&) {}
void forgetLoginLock(const QByteArray&) {}
void startGivingBackLeftLoginLocks() {}
void waitForLeftLoginLocks() {}

} // namespace zpb
