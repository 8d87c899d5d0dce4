#pragma once
// Waiting inside the lock code: for another holder, and the one policy by
// which every request of the lock code rides out a share that fails it for
// a moment (internal).

#include "shared/platform/filejob.h"
#include "shared/platform/files.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace zpb::lockimpl {

class Retry;

// The first pause of a wait, and of a request's retries.
constexpr int kPauseMs = 20;
// While another holds the lock, the tries grow apart from kPauseMs up to
// this: a holder that keeps it for seconds is asked about three times a
// second, and a lock freed is taken within one such step.
constexpr int kWaitStepMaxMs = 300;
// A share that reconnects fails every request for some seconds: a lock is
// made, renewed, broken or released within this long, or given up.
constexpr int kRetryMs = 10 * 1000;
// Between two tries of a request, growing from kPauseMs up to this: a share
// that is reconnecting is not asked again every few ms.
constexpr int kRetryPauseMaxMs = 500;

// The clock, in ms, by which retries measure how long they have tried
// (setLockRetryClock()).
qint64 retryNowMs();
// When the end's time is up (beginEndTime()), by that clock; the largest
// value while no end runs.
qint64 endUntilMs();
// Until when, in an end, a lock another holds is waited for (half the end's
// time, whoever began the wait): the largest value while no end runs.
qint64 endWaitUntilMs();

// In an end whose time is up, a give-back of a lock on this thread asks the
// share nothing more: what it has not given back by then is left (a login
// lock's note gives it back at the next start, a short lock goes stale).
// The errno such a request fails with without being asked (ETIMEDOUT), 0
// otherwise.
int endRefuses();
// A give-back runs on this thread while it lives (endRefuses()).
class GivingBack {
public:
    GivingBack();
    ~GivingBack();
    GivingBack(const GivingBack&) = delete;
    GivingBack& operator=(const GivingBack&) = delete;
};
// A request of the lock code: endRefuses(), else the injected fault (files.h).
int requestFault(FileStep step, const QString& path);

// The window repaints and its timers run while another workstation holds
// the lock or the share fails a request for a moment; input given meanwhile
// is dropped (delivered later, it would start the waiting action a second
// time), and a busy cursor shows. Off the GUI thread it just sleeps.
class Wait {
public:
    void pause(int ms = kPauseMs);
    // The next step of a wait for another holder: a pause that grows with
    // each step, from kPauseMs to kWaitStepMaxMs, and ends as soon as `over`
    // says the wait is over (its time, or an end's), so that the wait takes
    // no longer than its time.
    void step(const std::function<bool()>& over);

private:
    std::optional<Busy> m_busy; // from the first pause on
    int m_stepMs = kPauseMs;
};

// What one look finds at a lock that another held at the last try.
enum class Standing {
    Free, // gone: the lock may be made now
    Held, // held by a live holder: wait on
    Judge, // stale, or unreadable: for the break to judge
};
// One request while the holder keeps its lock: no content file is made
// until the name is free. A look the share fails for a moment is tried
// again within `retry`. `holder`: the token the lock holds, where read.
Standing lookWhileHeld(const QString& path, Retry& retry, QByteArray* holder = nullptr);

// The time one operation (making, renewing, breaking or releasing a lock)
// has for its requests, shared by all of them: each request the share
// fails with a transient error is tried again, after a pause that grows,
// until the time is up.
class Retry {
public:
    enum class Spells {
        Transient,         // the share does not answer for a moment
        TransientReadOnly, // that, or it is read-only for a moment (a release)
    };
    explicit Retry(int forMs = kRetryMs, Spells spells = Spells::Transient);
    // A request failed with `err`: true when it is worth another try, once
    // the pause is over. False leaves errno as `err`.
    bool again(int err);
    // again() for a request whose folder is missing: a share away, which
    // may be back in a moment.
    bool againWhileAway(int err);
    // The whole time is used up: a request failing now is not tried again.
    bool spent() const;

private:
    bool retryAfterPause(int err, bool passing);

    qint64 m_until;
    Spells m_spells;
    int m_pauseMs = kPauseMs;
    Wait m_wait;
};

} // namespace zpb::lockimpl
