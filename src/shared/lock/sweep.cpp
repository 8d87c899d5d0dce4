#include "shared/lock/sweep.h"

#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/held.h"
#include "shared/lock/ledger.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/wait.h"
#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QFileInfo>

namespace zpb::lockimpl {

namespace {
// The litter sweep keeps a break lock some minutes after its break, and a
// lock set aside (or the file it was made from) while its holder may still
// look for it: held by this process, or by a process of this machine that
// still runs. A lock that cannot be read stays too.
bool keepLockLitter(const QString& path, qint64 ageSeconds)
{
    switch (lockFileName(QFileInfo(path).fileName())) {
    case LockFileName::BreakLock:
        return ageSeconds < kBreakLockKeptSeconds;
    case LockFileName::Aside:
        break;
    case LockFileName::None:
    case LockFileName::LoginLock:
    case LockFileName::ShortLock:
    case LockFileName::OlderBreakLock:
        return false;
    }
    bool missing = false;
    // The sweep asks once: what it cannot read now it keeps.
    Retry once(0);
    const auto seen = look(path, once, &missing);
    if (!seen)
        return !missing;
    const QByteArray token = lockToken(seen->content);
    if (!token.isEmpty() && Ledger::get().holdsToken(token))
        return true;
    Workstation& here = workstation();
    const auto h = holderOf(seen->content);
    return h && h->hasIds && sameHost(*h, here) && h->machineId == idField(here.machineId())
        && !isStaleLock(seen->content, here);
}
} // namespace

void installChecks()
{
    setReplaceCheck(&locksStillHeld);
    setLitterKeep(&keepLockLitter);
}

// Also before the first lock of a run: the first write into a folder sweeps it.
const bool g_checksInstalled = (installChecks(), true);
} // namespace zpb::lockimpl
