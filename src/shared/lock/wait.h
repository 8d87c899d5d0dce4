#pragma once
// Waiting inside the lock code: for another holder, and between the tries
// of a request that the share failed for a moment (internal).

#include "shared/platform/filejob.h"

#include <optional>

namespace zpb::lockimpl {

// A holder's lock is looked at this often while waiting for it.
constexpr int kPauseMs = 20;
// A share that reconnects fails every request for a second or two: a
// release tries again this long before it leaves the lock.
constexpr int kReleaseRetryMs = 10 * 1000;
// Between two tries, growing up to this.
constexpr int kReleasePauseMaxMs = 500;
// A lock that cannot be read is looked at again this often before the look
// gives up (a share may fail one read now and then).
constexpr int kReadTries = 3;

// A share that reconnects fails every request for a second or two, and a
// read-only spell passes too: worth trying again.
bool isTransient(int err);

// Tries `once` again while what it found says the lock could not be read.
void pauseBetweenReads();
template <typename Once, typename Unreadable>
auto retried(Once once, Unreadable unreadable)
{
    for (int attempt = 1;; ++attempt) {
        auto r = once();
        if (!unreadable(r) || attempt >= kReadTries)
            return r;
        pauseBetweenReads();
    }
}

// The clock, in ms, by which retries measure how long they have tried
// (setLockRetryClock()).
qint64 retryNowMs();

// The window repaints and its timers run while another workstation holds
// the lock or the share fails a release for a moment; input given meanwhile
// is dropped (delivered later, it would start the waiting action a second
// time), and a busy cursor shows. Off the GUI thread it just sleeps.
class Wait {
public:
    void pause(int ms = kPauseMs);

private:
    std::optional<Busy> m_busy; // from the first pause on
};

} // namespace zpb::lockimpl
