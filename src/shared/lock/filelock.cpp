#include "shared/lock/filelock.h"

#include "shared/lock/advice.h"
#include "shared/lock/break.h"
#include "shared/lock/busy.h"
#include "shared/lock/content.h"
#include "shared/lock/held.h"
#include "shared/lock/ledger.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/release.h"
#include "shared/lock/sweep.h"
#include "shared/lock/take.h"
#include "shared/lock/wait.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace zpb {

using namespace lockimpl;

// ---- the short lock --------------------------------------------------------

FileLock::FileLock(const QString& file)
    : m_lock(lockPathOf(file))
{
}

FileLock::~FileLock() { release(); }

QString FileLock::lockPathOf(const QString& file) { return shortLockPath(file); }

namespace {
// The lock at `path` holds `token`: one look.
bool holdsToken(const QString& path, const QByteArray& token, Retry& retry)
{
    const auto seen = look(path, retry);
    return seen && isOwn(seen->content, token);
}
} // namespace

bool FileLock::acquire(int waitMs, QString* error)
{
    if (m_held)
        return true;
    installChecks();
    // An end gives back what it holds after the child's record and login
    // lock (releaseAllAtEnd()), not before its save.
    if (!endTimeRuns())
        releaseLeftLocks();
    m_token = newLockToken();
    const QByteArray content = ownContent(m_token);
    // Registered before its first request: an end that comes meanwhile gives
    // back whatever of it the share made.
    Ledger::get().begin(m_lock, m_token, Kind::Short, true);
    Registered registered{m_token};
    // One time for every request of this acquire, the breaks included.
    Retry retry;
    Wait wait;
    QElapsedTimer waited;
    waited.start();
    // An end waits for another holder only within half its time, the waits
    // of a save it found running included: the rest is for what it holds.
    const auto waitOver = [&] { return waited.elapsed() >= waitMs || retryNowMs() >= endWaitUntilMs(); };
    const auto held = [&] {
        Ledger::get().made(m_token);
        registered.token.clear();
        m_held = true;
        return true;
    };
    const auto cannotMake = [&](const QString& why, int err) {
        if (error)
            *error = withAdvice(QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden (%2).")
                                    .arg(QDir::toNativeSeparators(m_lock), why),
                                err);
        return false;
    };
    int vanished = 0;
    // While another holds the lock, a try is one look at it: a content file
    // is made only once the name is free.
    for (Standing standing = Standing::Free;;) {
        QString why;
        QElapsedTimer making;
        making.start();
        const QDateTime wallBefore = wallNow();
        QByteArray holder;
        if (standing == Standing::Held)
            standing = lookWhileHeld(m_lock, retry, &holder);
        if (standing == Standing::Held && holder == m_token) {
            // This acquire's own make, its answer lost: held, when it still
            // is this holder's after so long.
            if (touchIfOurs(m_lock, m_token) != Touch::NotOwn)
                return held();
            standing = Standing::Free;
            continue;
        }
        if (standing == Standing::Held) {
            // Still held: wait on.
        } else if (standing == Standing::Free && makeWhole(m_lock, content, &why, m_lock, retry)) {
            // Made slowly, or this computer slept meanwhile (its steady clock
            // stood still while the wall clock went on): it may have been
            // taken for stale already, and is this holder's only when its
            // token is there.
            const qint64 took = std::max(making.elapsed(), wallBefore.msecsTo(wallNow()));
            if (took <= kAbandonedAfterMs / 2 || touchIfOurs(m_lock, m_token) != Touch::NotOwn)
                return held();
        } else if (const int err = errno;
                   standing == Standing::Free && (isTransient(err) || (err != EEXIST && !QFileInfo::exists(m_lock)))) {
            // Not creatable: the folder is full, read-only or gone, or it did
            // not answer while each request was tried again (a break would
            // fare no better). The share may have made it and lost its answer.
            giveBackUnmade(m_lock, m_token, err, retry);
            return cannotMake(why, err);
        } else if (standing == Standing::Free && err != EEXIST && holdsToken(m_lock, m_token, retry)) {
            // The share made it, lost its answer, and refused the request
            // asked again as full or read-only: this holder's own, not a
            // live lock of another.
            giveBackUnmade(m_lock, m_token, err, retry);
            return cannotMake(why, err);
        } else if (standing == Standing::Free && giveBackLeft(m_lock, &retry)) {
            // This process's own lock, left by an earlier release (in an end,
            // the save before this one): given back, not broken, and made anew.
            continue;
        } else {
            int cause = 0;
            standing = Standing::Free;
            switch (breakWithin(m_lock, LockKind::Short, &why, &cause, retry)) {
            case LockBreak::Gone:
                // Broken, or released just between the two looks: try again at
                // once (a few times, then wait as for a holder), within the
                // acquire's one time for the share.
                if (++vanished <= 3 && !retry.spent())
                    continue;
                break;
            case LockBreak::NotRemovable:
                if (error)
                    *error = withAdvice(QString::fromUtf8(namesThisProcess(m_lock)
                                                              ? "Die Sperrdatei %1 ist von einer früheren Änderung an diesem Arbeitsplatz "
                                                                "übrig und kann nicht entfernt werden (%2)."
                                                              : "Die Sperrdatei %1 ist von einem beendeten Programm übrig und kann nicht "
                                                                "entfernt werden (%2).")
                                            .arg(QDir::toNativeSeparators(m_lock), why),
                                        cause);
                return false;
            case LockBreak::Live:
                // Not read for the whole time the share had to answer: no
                // holder is worth waiting for then.
                if (isTransient(cause)) {
                    if (error)
                        *error = withAdvice(QString::fromUtf8("Die Sperrdatei %1 kann nicht gelesen werden (%2).")
                                                .arg(QDir::toNativeSeparators(m_lock), systemErrorText(cause)),
                                            cause);
                    return false;
                }
                // Held by a live holder, or this process's own: the next
                // look tells which.
                standing = Standing::Held;
                break;
            }
        }
        if (waitOver()) {
            if (error)
                *error = busyText(m_lock);
            return false;
        }
        wait.step(waitOver);
    }
}

bool namesThisProcess(const QString& path)
{
    Retry once(0);
    const auto seen = look(path, once);
    return seen && !seen->content.isEmpty() && !isOtherLogin(seen->content, workstation());
}

void FileLock::release()
{
    if (!m_held)
        return;
    // In an end the child's record comes first, then its login lock: this
    // one is given back after that, with the end's other locks. Otherwise
    // it is removed only after its token was read there, however recently
    // it was renewed (it may have been broken and made anew meanwhile); one
    // that cannot be removed is left for the next chance (releaseLock()).
    if (endTimeRuns())
        leaveLock(m_token);
    else
        releaseLock(m_lock, m_token);
    Ledger::get().letGo(m_token);
    m_held = false;
}

bool FileLock::stillHeld(QString* why) const
{
    const Touch touch = m_held ? touchIfOurs(m_lock, m_token) : Touch::NotOwn;
    if (touch == Touch::Kept || touch == Touch::Renewed)
        return true;
    if (why)
        *why = notHeldText(m_lock, touch, errno);
    return false;
}

bool withFileLock(const QString& file, const std::function<bool(QString* error)>& change, QString* error, int waitMs)
{
    FileLock lock(file);
    if (!lock.acquire(waitMs, error))
        return false;
    return change(error);
}
} // namespace zpb
