#include "shared/lock/aside.h"

#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/names.h"
#include "shared/lock/ledger.h"
#include "shared/lock/take.h"
#include "shared/lock/wait.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace zpb::lockimpl {

PutBack putBack(const QString& aside, const QString& path, const QByteArray& content, Retry& retry, const QByteArray& releasing)
{
    switch (takeName(aside, path, content, retry)) {
    case Took::Linked:
        unlinkStep(aside, retry);
        return PutBack::Back;
    case Took::Renamed:
        return PutBack::Back;
    case Took::Unsupported:
        // A plain rename would replace a lock made meanwhile. The lock being
        // released locks nothing aside and the sweep takes it; any other goes
        // back the way a lock is made on such a share: created where nothing
        // is. Told by its token, not its holder: another thread of this
        // process may have made its own lock in the gap.
        if (content.isEmpty() || (!releasing.isEmpty() && lockToken(content) == releasing))
            return PutBack::Aside;
        for (;;) {
            // The going back is a request of its own; a lock may be made
            // there by another workstation right up to it.
            if (const int injected = requestFault(FileStep::Rename, aside)) {
                if (!retry.again(injected))
                    return PutBack::Aside;
                continue;
            }
            if (createExclusive(path, content)) {
                unlinkStep(aside, retry);
                return PutBack::Back;
            }
            if (errno == EEXIST || !retry.again(errno))
                return PutBack::Aside;
        }
    case Took::Taken:
    case Took::Failed:
        break;
    }
    return PutBack::Aside;
}

Removal settleAside(const QString& aside, const QString& path, const std::function<bool(const Seen&)>& meant, Retry& retry,
                    const QByteArray& releasing)
{
    Removal r;
    r.aside = aside;
    bool missing = false;
    const auto moved = look(aside, retry, &missing, Away::NotAnswering);
    if (!moved && missing) {
        r.what = SetAside::Vanished;
        return r;
    }
    if (!moved || !meant(*moved)) {
        r.what = moved ? SetAside::Other : SetAside::Unreadable;
        r.err = errno;
        r.why = systemErrorText(r.err);
        r.lies = putBack(aside, path, moved ? moved->content : QByteArray(), retry, releasing) != PutBack::Back;
        return r;
    }
    bool removed = false;
    const auto remove = [&] {
        if (const int refused = endRefuses()) {
            errno = refused;
            r.why = systemErrorText(refused);
            return false;
        }
        return removeFile(aside, &r.why);
    };
    while (!(removed = remove()) && retry.again(errno)) {
    }
    if (removed)
        Ledger::get().dropName(aside);
    if (!removed) {
        r.err = errno;
        r.lies = putBack(aside, path, moved->content, retry, releasing) != PutBack::Back;
        r.what = r.lies ? SetAside::Stranded : SetAside::Kept;
    }
    return r;
}

// Sets the lock at `path` aside under a name of its own, reads it there and
// removes it only when `meant` says it is the one meant: what goes is what
// was read (see settleAside()).
Removal removeIfMeant(const QString& path, const std::function<bool(const Seen&)>& meant, Retry& retry, const QByteArray& ownToken)
{
    const QString aside = asidePath(path);
    for (bool again = false;; again = true) {
        if (renameStep(path, aside))
            break;
        const int err = errno;
        // Tried again, a rename done before finds nothing left to move.
        if (again && isMissing(err) && QFileInfo::exists(aside))
            break;
        // A folder that is missing is a share away, not a lock gone.
        if (isMissing(err) && !ownToken.isEmpty() && awayAtEnd(path) && retry.againWhileAway(err))
            continue;
        if (!retry.again(err)) {
            Removal r;
            r.err = err;
            r.what = isMissing(r.err) ? SetAside::Vanished : SetAside::NotMoved;
            r.why = systemErrorText(r.err);
            return r;
        }
    }
    // This process's lock under a name of its own until it is settled: an end
    // removes it should it stay.
    Ledger::get().addName(ownToken, aside);
    return settleAside(aside, path, meant, retry, ownToken);
}

} // namespace zpb::lockimpl
