#pragma once
// File work that may wait on a slow share (a save under a lock: read, merge,
// write, sync, rename) done on a thread of its own, while the GUI thread
// waits in an event loop: the window repaints and its timers run, a busy
// cursor shows, and input given meanwhile is dropped (delivered later, it
// would start the waiting action a second time). What comes of the work
// (the praise, a message) is shown by the caller once it has ended.

#include "shared/platform/form.h"

#include <QObject>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QEvent;

namespace zpb {

// Installed on the application: clicks, keys, the wheel, touches and
// shortcuts go nowhere while it is.
class InputDrop : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// While the GUI thread waits (for a file job, for another workstation's
// lock): input dropped, every window kept, a busy cursor. Made on the GUI
// thread.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    InputDrop m_drop;
    KeepWindows m_keep;
    bool m_cursor = false;
};

namespace detail {
void runFileJob(const std::function<void()>& job);
}

// Runs `job` on a thread of its own and returns what it returned once it has
// ended. The job must touch no widget and no program state: it gets what it
// needs and hands back what came of it. Jobs run one at a time in the order
// they were asked for: one that a timer asks for while another runs waits
// for it. Called off the GUI thread (or without an application) the job
// just runs.
template <typename Job>
auto runFileJob(Job&& job) -> std::invoke_result_t<Job&>
{
    using Result = std::invoke_result_t<Job&>;
    if constexpr (std::is_void_v<Result>) {
        detail::runFileJob([&] { job(); });
    } else {
        std::optional<Result> result;
        detail::runFileJob([&] { result.emplace(job()); });
        return std::move(*result);
    }
}

// Waits as a job does until no job runs: the program must not end in the
// middle of a write.
void waitForFileJobs();
// Whether a job runs now (asked on the GUI thread).
bool fileJobRunning();

// The display is gone and the program ends: from here on nothing runs the
// event loop (it would end the process a second time). Jobs and waits
// block the GUI thread instead (a job asked for runs once the one under
// way has ended), and a wait asks the display for no busy cursor.
void runWithoutWindow();
bool withoutWindow();

} // namespace zpb
