#include "shared/lock/release.h"

#include "shared/lock/advice.h"
#include "shared/lock/aside.h"
#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/held.h"
#include "shared/lock/look.h"
#include "shared/lock/notes.h"
#include "shared/lock/ledger.h"
#include "shared/lock/take.h"
#include "shared/lock/sweep.h"
#include "shared/lock/wait.h"
#include "shared/syserror.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

namespace zpb {

namespace lockimpl {
namespace {
// What one try at a release came to.
struct ReleaseTry {
    bool gone = false; // this holder's lock is not there any more
    int err = 0;       // why not
    QString why;
    QString aside;     // lies aside under this name still, for the next try to settle
    bool stranded = false;
};

// One try: look, set aside, read there, remove; or, where an earlier try left
// the lock aside, settle that.
ReleaseTry releaseOnce(const QString& path, const QByteArray& token, const QString& aside, Retry& retry)
{
    const auto own = [&](const Seen& s) { return isOwn(s.content, token); };
    ReleaseTry t;
    Removal r;
    if (aside.isEmpty()) {
        bool missing = false;
        const auto seen = look(path, retry, &missing, Away::NotAnswering);
        if (!seen) {
            // No verdict: what cannot be read is not moved.
            t.gone = missing;
            t.err = errno;
            t.why = systemErrorText(t.err);
            return t;
        }
        if (!own(*seen)) {
            t.gone = true; // another holder's since this one's was broken or repaired
            return t;
        }
        r = removeIfMeant(path, own, retry, token);
    } else {
        r = settleAside(aside, path, own, retry, token);
    }
    switch (r.what) {
    case SetAside::Removed:
    case SetAside::Vanished:
    case SetAside::Other:
        t.gone = true;
        return t;
    case SetAside::NotMoved:
    case SetAside::Unreadable: // no verdict: back, or aside to be read again
    case SetAside::Kept:
    case SetAside::Stranded:
        break;
    }
    t.err = r.err;
    t.why = r.why;
    if (r.lies)
        t.aside = r.aside;
    t.stranded = r.what == SetAside::Stranded;
    return t;
}

// The running end tried this lock already (by the end's time): not tried
// a second time within it.
bool endTried(const LockEntry& e) { return endTimeRuns() && e.endTried == endUntilMs(); }

void noteEndTried(const QByteArray& token)
{
    if (endTimeRuns())
        Ledger::get().endTries(token, endUntilMs());
}

// The end (by its time, endUntilMs()) whose share failed a request as not
// answering once that time was up: that end asks the share nothing more,
// so that it is over within its time and the request then in flight.
std::atomic<qint64> g_shareAwayInEnd{-1};
std::atomic<int> g_shareAwayErr{0};

void noteShareAway(int err)
{
    if (!endTimeRuns() || retryNowMs() < endUntilMs() || !isTransient(err))
        return;
    g_shareAwayErr = err;
    g_shareAwayInEnd = endUntilMs();
}

bool shareAwayInEnd() { return endTimeRuns() && g_shareAwayInEnd == endUntilMs(); }

// A lock given back, or never made: a login lock's note goes too.
void givenBack(const QByteArray& token)
{
    forgetLoginLock(token);
    Ledger::get().givenBack(token);
}

// Removes the second names of the ledger's locks that still hold their
// token; one that holds something else is not this process's any more and
// stays. At an end every one; otherwise only those of locks whose make or
// release is over, never a content file a make is using. False when one of
// this process's could not be removed.
bool removeSecondNames(Retry& retry, bool atEnd)
{
    const GivingBack givingBack;
    bool removed = true;
    for (const LockEntry& e : Ledger::get().all()) {
        if (!atEnd && e.state != State::Left && e.state != State::GivenBack)
            continue;
        for (const QString& name : e.secondNames) {
            bool gone = false;
            if (!shareAwayInEnd()) {
                bool missing = false;
                const auto seen = look(name, retry, &missing, Away::NotAnswering);
                gone = missing;
                // Only what still holds this process's token is this process's to remove.
                if (seen)
                    gone = !isOwn(seen->content, e.token) || unlinkStep(name, retry);
            }
            if (!gone) {
                removed = false;
                qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(name));
                continue;
            }
            Ledger::get().dropName(name);
        }
    }
    return removed;
}
} // namespace

bool releaseWithin(const QString& path, const QByteArray& token, Retry& retry, QString* error)
{
    installChecks();
    const GivingBack givingBack;
    Ledger& ledger = Ledger::get();
    ledger.releasing(path, token);
    // Whoever tries it in an end tries it for the end.
    noteEndTried(token);
    if (shareAwayInEnd()) {
        ledger.releaseFailed(token);
        errno = g_shareAwayErr.load();
        if (error)
            *error = systemErrorText(errno);
        return false;
    }
    QString aside = ledger.asideOf(token);
    for (;;) {
        const ReleaseTry t = releaseOnce(path, token, aside, retry);
        if (t.gone) {
            givenBack(token);
            return true;
        }
        aside = t.aside;
        ledger.setAside(token, aside);
        if (!retry.again(t.err)) {
            noteShareAway(t.err);
            ledger.releaseFailed(token);
            if (error)
                *error = !t.stranded ? t.why
                                     // Neither removed nor back: under its name there is no lock any more.
                                     : QString::fromUtf8("%1. Sie liegt jetzt als %2 daneben, sperrt nichts mehr und wird entfernt, sobald der "
                                                         "Datenordner es zulässt")
                                           .arg(t.why, QFileInfo(t.aside).fileName());
            return false;
        }
    }
}

void leaveLock(const QByteArray& token) { Ledger::get().leave(token); }

bool giveBackLeft(const QString& path, Retry* retry)
{
    bool gone = false;
    for (const LockEntry& e : Ledger::get().all()) {
        if ((!path.isEmpty() && e.path != path) || (!retry && endTried(e)) || !Ledger::get().claimLeft(e.token))
            continue;
        Retry once(0);
        gone = releaseWithin(e.path, e.token, retry ? *retry : once) || gone;
        Ledger::get().tried(e.token);
    }
    return gone;
}

void giveBackUnmade(const QString& path, const QByteArray& token, int err, Retry& retry)
{
    noteShareAway(err);
    // The share may have made it and lost its answer, whatever it said: only
    // a look that finds another token there, or nothing, lets it go (one
    // look where another's lock has the name). A name that holds this
    // process's token is this process's to give back; one that cannot be
    // read is given back at the next chance: a login lock left so refuses
    // the child everywhere else meanwhile.
    if (!releaseWithin(path, token, retry))
        leaveLock(token);
}

} // namespace lockimpl

using namespace lockimpl;

bool releaseLock(const QString& path, const QByteArray& token, QString* error)
{
    Retry retry(kRetryMs, Retry::Spells::TransientReadOnly);
    if (releaseWithin(path, token, retry, error))
        return true;
    // Not seen gone: this process's lock may still stand, and would refuse
    // the child (or the file) everywhere else until the end.
    const int err = errno;
    leaveLock(token);
    errno = err;
    return false;
}

void releaseLeftLocks()
{
    // One try each: the save that asks waits for none of them.
    giveBackLeft();
    // What a make or a release that gave up left under names of its own; in
    // an end, the end's walk takes them. A pass over the notes that gave up
    // runs again, on a thread of its own; not in an end, which would cut it
    // short halfway.
    if (!endTimeRuns()) {
        Retry once(0);
        removeSecondNames(once, false);
        retryLeftLoginNotes();
    }
}

void holdUntilReleased(const QString& path, const QByteArray& token)
{
    // Once for a token: one given back meanwhile (by an end) gets no note again.
    if (!Ledger::get().entry(token).token.isEmpty())
        return;
    Ledger::get().begin(path, token, Kind::Login);
    // Noted on this workstation's disk before its first request: should this
    // process be killed from here on, its next start gives the lock back.
    noteLoginLock(path, token);
}

bool releaseAllAtEnd()
{
    // Login locks from their first request on, short and break locks held or
    // being made, and the locks a failed release left: the whole ledger, once.
    std::vector<LockEntry> all = Ledger::get().all();
    // The child's login lock first, the locks left by failed releases last.
    std::stable_sort(all.begin(), all.end(), [](const LockEntry& a, const LockEntry& b) {
        const auto rank = [](const LockEntry& e) { return e.kind == Kind::Login ? 0 : e.state == State::Left ? 2 : 1; };
        return rank(a) < rank(b);
    });
    bool released = true;
    std::vector<LockEntry> pending;
    for (const LockEntry& e : all) {
        // One a next chance tries just now is that one's.
        if (e.adopted || e.state == State::GivenBack || e.trying)
            continue;
        // A release this end tried already had its share of the time.
        if (endTried(e)) {
            released = false;
            qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(e.path));
            continue;
        }
        noteEndTried(e.token);
        pending.push_back(e);
    }
    // One time for all of them, in rounds: a lock whose share does not answer
    // does not use up the time of the others.
    Retry time(kRetryMs, Retry::Spells::TransientReadOnly);
    while (!pending.empty()) {
        std::vector<LockEntry> again;
        for (const LockEntry& e : pending) {
            Retry once(0);
            QString why;
            if (releaseWithin(e.path, e.token, once, &why))
                continue;
            const int err = errno;
            if (isTransient(err) || err == EROFS || isMissing(err)) {
                again.push_back(e);
                continue;
            }
            released = false;
            qWarning("Sperrdatei nicht entfernt: %s (%s)", qUtf8Printable(e.path), qUtf8Printable(why));
        }
        pending = std::move(again);
        if (!pending.empty() && !time.againWhileAway(EIO))
            break;
    }
    for (const LockEntry& e : pending) {
        released = false;
        qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(e.path));
    }
    // What the lock code made under names of its own and could not remove.
    if (!removeSecondNames(time, true))
        released = false;
    return released;
}

void forgetLocksOfThisProcess()
{
    for (const LockEntry& e : Ledger::get().all())
        if (e.noted)
            forgetLoginLock(e.token);
    Ledger::get().forgetAll();
}

} // namespace zpb
