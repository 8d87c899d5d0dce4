#include "shared/lock/release.h"

#include "shared/lock/advice.h"
#include "shared/lock/aside.h"
#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/held.h"
#include "shared/lock/look.h"
#include "shared/lock/notes.h"
#include "shared/lock/ownnames.h"
#include "shared/lock/sweep.h"
#include "shared/lock/wait.h"
#include "shared/syserror.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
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
        r = settleAside(aside, path, own, retry);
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

// A list of locks of this process, safe to use from any thread.
struct Kept {
    QString path;
    QByteArray token;
};

class KeptLocks {
public:
    void add(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_locks.push_back(Kept{path, token});
    }
    void remove(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        std::erase_if(m_locks, [&](const Kept& k) { return k.path == path && k.token == token; });
    }
    bool contains(const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return std::any_of(m_locks.begin(), m_locks.end(), [&](const Kept& k) { return k.token == token; });
    }
    std::vector<Kept> take()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(m_locks, {});
    }
    std::vector<Kept> all()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_locks;
    }

private:
    std::mutex m_mutex;
    std::vector<Kept> m_locks;
};

// Short locks whose release failed: this process tries again at its next
// acquire and at every end, rather than leave them blocking the others for
// a minute.
KeptLocks& leftLocks()
{
    static auto* l = new KeptLocks;
    return *l;
}

// Login locks this process made and has not released yet.
KeptLocks& ownLocks()
{
    static auto* l = new KeptLocks;
    return *l;
}

// A login lock given back, or never made: its note goes too.
void dropOwn(const QString& path, const QByteArray& token)
{
    if (!ownLocks().contains(token))
        return;
    ownLocks().remove(path, token);
    forgetLoginLock(token);
}

// Tokens whose release the end running now has tried already (by the end's
// time): not tried a second time within it.
std::mutex g_endTriedMutex;
QHash<QByteArray, qint64> g_endTried;

void noteEndTried(const QByteArray& token)
{
    if (!endTimeRuns())
        return;
    const std::lock_guard<std::mutex> hold(g_endTriedMutex);
    g_endTried.insert(token, endUntilMs());
}

bool endTried(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(g_endTriedMutex);
    return endTimeRuns() && g_endTried.value(token, -1) == endUntilMs();
}

// Where a release under way left a lock aside, by token: an end that comes
// while the release waits goes on from there.
std::mutex g_asidesMutex;
QHash<QByteArray, QString> g_asides; // token -> the name its lock lies under

QString asideOf(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(g_asidesMutex);
    return g_asides.value(token);
}

void noteAside(const QByteArray& token, const QString& aside)
{
    const std::lock_guard<std::mutex> hold(g_asidesMutex);
    if (aside.isEmpty())
        g_asides.remove(token);
    else
        g_asides.insert(token, aside);
}
} // namespace

bool releaseWithin(const QString& path, const QByteArray& token, Retry& retry, QString* error)
{
    installChecks();
    QString aside = asideOf(token);
    for (;;) {
        const ReleaseTry t = releaseOnce(path, token, aside, retry);
        if (t.gone) {
            noteAside(token, {});
            dropOwn(path, token);
            return true;
        }
        aside = t.aside;
        noteAside(token, aside);
        if (!retry.again(t.err)) {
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

void leaveLock(const QString& path, const QByteArray& token) { leftLocks().add(path, token); }

void giveBackUnmade(const QString& path, const QByteArray& token, int err, Retry& retry)
{
    // Another's lock has the name: nothing of this process's is there.
    if (err == EEXIST) {
        dropOwn(path, token);
        return;
    }
    // The share may have made it and lost its answer: a name that holds this
    // process's token is this process's to give back.
    if (releaseWithin(path, token, retry))
        return;
    if (!ownLocks().contains(token))
        leaveLock(path, token);
}

} // namespace lockimpl

using namespace lockimpl;

bool releaseLock(const QString& path, const QByteArray& token, QString* error)
{
    noteEndTried(token);
    Retry retry(kRetryMs, Retry::Spells::TransientReadOnly);
    return releaseWithin(path, token, retry, error);
}

void releaseLeftLocks()
{
    // One try each: the save that asks waits for none of them.
    for (const Kept& left : leftLocks().take()) {
        Retry once(0);
        if (!releaseWithin(left.path, left.token, once))
            leftLocks().add(left.path, left.token);
    }
}

void holdUntilReleased(const QString& path, const QByteArray& token)
{
    if (ownLocks().contains(token))
        return;
    // Noted on this workstation's disk first: should this process be
    // killed from here on, its next start gives the lock back.
    noteLoginLock(path, token);
    ownLocks().add(path, token);
}

bool releaseAllAtEnd()
{
    // Login locks from their first request on, short and break locks held or
    // being made, and the short locks a failed release left.
    std::vector<Kept> all = ownLocks().all();
    for (const Entry& e : Registry::get().all())
        all.push_back(Kept{e.path, e.token});
    const std::vector<Kept> left = leftLocks().all();
    all.insert(all.end(), left.begin(), left.end());
    bool released = true;
    std::set<QByteArray> seen;
    std::vector<Kept> pending;
    for (const Kept& k : all) {
        if (!seen.insert(k.token).second)
            continue;
        // A release this end tried already had its share of the time.
        if (endTried(k.token)) {
            released = false;
            qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(k.path));
            continue;
        }
        noteEndTried(k.token);
        pending.push_back(k);
    }
    // One time for all of them, in rounds: a lock whose share does not answer
    // does not use up the time of the others.
    Retry time(kRetryMs, Retry::Spells::TransientReadOnly);
    while (!pending.empty()) {
        std::vector<Kept> again;
        for (const Kept& k : pending) {
            Retry once(0);
            QString why;
            if (releaseWithin(k.path, k.token, once, &why)) {
                leftLocks().remove(k.path, k.token);
                continue;
            }
            const int err = errno;
            if (isTransient(err) || err == EROFS || isMissing(err)) {
                again.push_back(k);
                continue;
            }
            released = false;
            qWarning("Sperrdatei nicht entfernt: %s (%s)", qUtf8Printable(k.path), qUtf8Printable(why));
        }
        pending = std::move(again);
        if (!pending.empty() && !time.againWhileAway(EIO))
            break;
    }
    for (const Kept& k : pending) {
        released = false;
        qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(k.path));
    }
    // What the lock code made under names of its own and could not remove.
    if (!removeOwnNames(time))
        released = false;
    return released;
}

void forgetLocksOfThisProcess()
{
    for (const Kept& k : ownLocks().take())
        forgetLoginLock(k.token);
    leftLocks().take();
    forgetOwnNames();
    {
        const std::lock_guard<std::mutex> hold(g_asidesMutex);
        g_asides.clear();
    }
    const std::lock_guard<std::mutex> hold(g_endTriedMutex);
    g_endTried.clear();
}

} // namespace zpb
