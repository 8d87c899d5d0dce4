#include "shared/lock/busy.h"

#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/wait.h"
#include "shared/platform/host.h"

#include <QDir>

namespace zpb::lockimpl {

namespace {
enum class Blocker {
    Elsewhere,   // another workstation, or nothing better known
    OnThisMachine,
    Aborted,     // a breaker that is gone left its break lock
};

// Written by a process of this machine other than this one. Without a
// machine id of its own a clone of this computer could be meant.
bool otherProcessHere(const QByteArray& content)
{
    Workstation& here = workstation();
    const auto h = holderOf(content);
    const QString machine = idField(here.machineId());
    return h && h->hasIds && sameHost(*h, here) && machine != QStringLiteral("-") && h->machineId == machine
        && isOtherLogin(content, here);
}

// A stale lock is held up only by the break locks of its judgement: the
// first of them that does not give way. A maker that no longer runs here,
// or a break lock a minute old, gives way; so does, within that minute, one
// older than the time a breaker has for all its requests: its maker would
// have broken the lock by then.
Blocker breakerOf(const QString& lockPath, const Seen& judged, Retry& once)
{
    bool gone = false;
    for (int n = 1;; ++n) {
        const QString name = breakLockPath(lockPath, judged.content, judged.mtimeMs, n);
        bool missing = false;
        const auto seen = look(name, once, &missing);
        if (!seen) {
            if (missing)
                break;
            return Blocker::Elsewhere; // unreadable: nothing known of its maker
        }
        if (staleSeen(*seen, LockKind::Short, name)) {
            gone = true;
            continue;
        }
        if (otherProcessHere(seen->content))
            return Blocker::OnThisMachine;
        return oldByShare(*seen, name, kRetryMs) ? Blocker::Aborted : Blocker::Elsewhere;
    }
    return gone ? Blocker::Aborted : Blocker::Elsewhere;
}

Blocker busyWith(const QString& lockPath)
{
    Retry once(0);
    const auto seen = look(lockPath, once);
    // Gone since, or unreadable: whoever had it is not known.
    if (!seen)
        return Blocker::Elsewhere;
    if (!staleSeen(*seen, LockKind::Short, lockPath))
        return otherProcessHere(seen->content) ? Blocker::OnThisMachine : Blocker::Elsewhere;
    return breakerOf(lockPath, *seen, once);
}
} // namespace

QString busyText(const QString& lockPath)
{
    const QString file = QDir::toNativeSeparators(lockedFileOf(lockPath));
    switch (busyWith(lockPath)) {
    case Blocker::OnThisMachine:
        return QStringLiteral("Die Datei %1 wird gerade von einem anderen Programm an diesem Arbeitsplatz geändert.").arg(file);
    case Blocker::Aborted:
        return QStringLiteral("Die Datei %1 ist noch von einem abgebrochenen Vorgang gesperrt. "
                              "Bitte in einer Minute noch einmal versuchen.")
            .arg(file);
    case Blocker::Elsewhere:
        break;
    }
    // A holder that stopped answering (killed during a save, cut off) cannot
    // be told from a slow one: its lock is stale after a minute.
    return QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz geändert oder wurde dort geändert, "
                          "bis dieser nicht mehr antwortete. Bitte in einer Minute noch einmal versuchen.")
        .arg(file);
}

} // namespace zpb::lockimpl
