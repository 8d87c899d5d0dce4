#include "shared/lock/break.h"

#include "shared/lock/aside.h"
#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/held.h"
#include "shared/lock/ledger.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/release.h"
#include "shared/lock/sweep.h"
#include "shared/lock/take.h"
#include "shared/lock/wait.h"

#include <QFileInfo>
#include <cerrno>
#include <utility>

namespace zpb {

namespace {
using namespace lockimpl;

// Break locks of one judgement whose makers died before they broke it.
constexpr int kBreakSeriesMax = 20;


// The break lock of one judgement of `path`, made by this breaker; empty
// when another breaker is at work on it (`result` Live) or none can be made
// (NotRemovable). A break lock whose maker is gone before it broke anything
// (it no longer runs on this machine, or it is a minute old by the share's
// clock) gives way to the next of its series "-2", "-3", ... Its token is
// `registered`'s then.
QString makeBreakLock(const QString& path, const Seen& judged, Registered& registered, LockBreak* result, QString* why,
                      int* cause, Retry& retry)
{
    for (int n = 1; n <= kBreakSeriesMax; ++n) {
        const QString name = breakLockPath(path, judged.content, judged.mtimeMs, n);
        // A token of its own for each of the series: one left by a failed
        // give-back stays in the ledger beside the next.
        const QByteArray token = newLockToken();
        const QByteArray content = ownContent(token);
        Ledger::get().begin(name, token, Kind::Break);
        registered.token = token;
        QString reason;
        if (makeWhole(name, content, &reason, path, retry)) {
            Ledger::get().made(token);
            return name;
        }
        const int err = errno;
        // The share may have made it and lost its answer.
        giveBackUnmade(name, token, err, retry);
        // Nothing of it stands for this process any more, or a failed
        // give-back left it: the next of the series is a lock of its own.
        Ledger::get().letGo(std::exchange(registered.token, QByteArray()));
        if (err != EEXIST && !QFileInfo::exists(name)) {
            if (why)
                *why = reason;
            *cause = err;
            *result = LockBreak::NotRemovable;
            return {};
        }
        bool missing = false;
        const auto other = look(name, retry, &missing);
        if (!other || !staleSeen(*other, LockKind::Short, name))
            break;
    }
    *result = LockBreak::Live;
    return {};
}
} // namespace

namespace lockimpl {

LockBreak breakWithin(const QString& path, LockKind kind, QString* why, int* err, Retry& retry)
{
    installChecks();
    int cause = 0;
    const auto done = [&](LockBreak b) {
        if (err)
            *err = cause;
        errno = cause;
        return b;
    };
    bool missing = false;
    const auto seen = look(path, retry, &missing);
    if (!seen) {
        cause = missing ? 0 : errno;
        return done(missing ? LockBreak::Gone : LockBreak::Live);
    }
    if (!staleSeen(*seen, kind, path))
        return done(LockBreak::Live);
    // A breaker of an older version holds "<lock>.brk" while it breaks; one
    // it left behind is broken as any stale lock, first.
    if (lockFileName(QFileInfo(path).fileName()) != LockFileName::OlderBreakLock) {
        const QString older = olderBreakLockPath(path);
        if (QFileInfo::exists(older)) {
            const LockBreak b = breakWithin(older, LockKind::Short, why, &cause, retry);
            if (b != LockBreak::Gone)
                return done(b);
        }
    }
    // Only the maker of this judgement's break lock acts on the lock.
    Registered registered;
    LockBreak result = LockBreak::Live;
    const QString guard = makeBreakLock(path, *seen, registered, &result, why, &cause, retry);
    const QByteArray token = registered.token;
    if (guard.isEmpty())
        return done(result);
    // Judged again: only the very lock judged is set aside.
    bool broken = false;
    const auto again = look(path, retry, &missing);
    if (!again) {
        cause = missing ? 0 : errno;
        result = missing ? LockBreak::Gone : LockBreak::Live;
    } else if (!same(*again, *seen)) {
        result = LockBreak::Live;
    } else {
        const Removal r = removeIfMeant(path, [&](const Seen& s) { return same(s, *seen); }, retry);
        // Stranded, it stays aside, where it locks nothing, for the litter sweep.
        broken = r.what == SetAside::Removed || r.what == SetAside::Stranded;
        const bool failed = r.what == SetAside::NotMoved || r.what == SetAside::Kept;
        if (why && (failed || r.what == SetAside::Stranded))
            *why = r.why;
        if (failed)
            cause = r.err;
        result = broken || r.what == SetAside::Vanished ? LockBreak::Gone : failed ? LockBreak::NotRemovable : LockBreak::Live;
    }
    // After a break its break lock stays, so that a late breaker of the same
    // lock cannot start again; otherwise it goes. One left behind makes the
    // others wait no more than the minute after which it gives way, and this
    // process tries it again later.
    if (!broken && !releaseWithin(guard, token, retry))
        leaveLock(token);
    return done(result);
}

} // namespace lockimpl

using namespace lockimpl;

LockBreak breakStaleLock(const QString& path, LockKind kind, QString* why, int* err)
{
    // Every request of the break shares one time to ride out a share that
    // fails for a moment.
    Retry retry;
    return breakWithin(path, kind, why, err, retry);
}

bool removeStaleLock(const QString& path, bool anyOld)
{
    return breakStaleLock(path, anyOld ? LockKind::Short : LockKind::Login) == LockBreak::Gone;
}

} // namespace zpb
