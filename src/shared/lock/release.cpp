#include "shared/lock/release.h"

#include "shared/lock/aside.h"
#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/look.h"
#include "shared/lock/sweep.h"
#include "shared/lock/wait.h"
#include "shared/syserror.h"

#include <QFileInfo>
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
ReleaseTry releaseOnce(const QString& path, const QByteArray& token, const QString& aside)
{
    const auto own = [&](const Seen& s) { return isOwn(s.content, token); };
    ReleaseTry t;
    Removal r;
    if (aside.isEmpty()) {
        bool missing = false;
        const auto seen = look(path, &missing);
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
        r = removeIfMeant(path, own);
    } else {
        r = settleAside(aside, path, own);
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

// releaseLock(), trying again for `retryMs` while the share fails it for a

// Short locks whose release failed: this process tries again at its next
// acquire and at the logout, rather than leave them blocking the others
// for a minute.
struct LeftLock {
    QString path;
    QByteArray token;
};

class LeftLocks {
public:
    static LeftLocks& get()
    {
        static LeftLocks* l = new LeftLocks;
        return *l;
    }
    void add(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_left.push_back(LeftLock{path, token});
    }
    std::vector<LeftLock> take()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(m_left, {});
    }

private:
    std::mutex m_mutex;
    std::vector<LeftLock> m_left;
};

} // namespace

// releaseLock(), trying again for `retryMs` while the share fails it for a
// moment: asleep between tries off the GUI thread, on it with the window
// going on and a busy cursor.
bool releaseWithin(const QString& path, const QByteArray& token, int retryMs, QString* error)
{
    installChecks();
    const qint64 until = retryNowMs() + retryMs;
    Wait wait;
    int pauseMs = kPauseMs;
    QString aside;
    for (;;) {
        const ReleaseTry t = releaseOnce(path, token, aside);
        if (t.gone)
            return true;
        aside = t.aside;
        if (!isTransient(t.err) || retryNowMs() >= until) {
            if (error)
                *error = !t.stranded ? t.why
                                     // Neither removed nor back: under its name there is no lock any more.
                                     : QString::fromUtf8("%1. Sie liegt jetzt als %2 daneben, sperrt nichts mehr und wird entfernt, sobald der "
                                                         "Datenordner es zulässt")
                                           .arg(t.why, QFileInfo(t.aside).fileName());
            return false;
        }
        wait.pause(pauseMs);
        pauseMs = std::min(pauseMs * 2, kReleasePauseMaxMs);
    }
}

void leaveLock(const QString& path, const QByteArray& token) { LeftLocks::get().add(path, token); }

} // namespace lockimpl

using namespace lockimpl;

bool releaseLock(const QString& path, const QByteArray& token, QString* error)
{
    return releaseWithin(path, token, kReleaseRetryMs, error);
}

void releaseLeftLocks()
{
    for (const LeftLock& left : LeftLocks::get().take())
        if (!releaseWithin(left.path, left.token, 0))
            LeftLocks::get().add(left.path, left.token);
}
} // namespace zpb
