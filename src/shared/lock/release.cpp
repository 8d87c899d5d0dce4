#include "shared/lock/release.h"

#include "shared/lock/aside.h"
#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/held.h"
#include "shared/lock/look.h"
#include "shared/lock/sweep.h"
#include "shared/lock/wait.h"
#include "shared/syserror.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <mutex>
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
        const auto seen = look(path, retry, &missing);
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
        r = removeIfMeant(path, own, retry);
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
            ownLocks().remove(path, token);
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

} // namespace lockimpl

using namespace lockimpl;

bool releaseLock(const QString& path, const QByteArray& token, QString* error)
{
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

void holdUntilReleased(const QString& path, const QByteArray& token) { ownLocks().add(path, token); }

bool releaseAllAtEnd()
{
    std::vector<Kept> all = ownLocks().all();
    for (const Entry& e : Registry::get().held(false))
        all.push_back(Kept{e.path, e.token});
    for (const Kept& k : leftLocks().take())
        all.push_back(k);
    bool released = true;
    for (const Kept& k : all) {
        if (!releaseLock(k.path, k.token)) {
            released = false;
            qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(k.path));
        }
    }
    return released;
}

} // namespace zpb
