#pragma once
// The workstation and the process this program runs as, as the login lock
// names them; tests replace it to play another workstation.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zpb {

class Workstation {
public:
    virtual ~Workstation() = default;
    virtual QString hostName() = 0;
    virtual qint64 processId() = 0;
    // Whether a process of this program with that id runs on this machine. A
    // process of another program under a reused id does not count.
    virtual bool programRunning(qint64 pid) = 0;
    // This installation's id (/etc/machine-id) and the id of the current
    // boot: cloned computers share a host name, not (once set up) these.
    // Empty when unknown. Defaults read the real ones.
    virtual QString machineId();
    virtual QString bootId();
    // When process `pid` of this machine started (field 22 of
    // /proc/<pid>/stat, clock ticks after the boot): with the id it names
    // one process, not a later one under a reused id. Nothing when unknown
    // (the default).
    virtual std::optional<qint64> startTime(qint64 pid);
    // Whether the process `pid` that started at `startTime` still runs here,
    // whatever its program is called. Its start time hidden (another
    // account's, /proc mounted hidepid=2): whether any process has the id.
    // The default knows no start times and asks programRunning().
    virtual bool runningSince(qint64 pid, qint64 startTime);
};

// How the real workstation looks at a process of this machine; tests replace
// it to play a system that hides other accounts' processes.
class ProcessLookup {
public:
    virtual ~ProcessLookup() = default;
    // 0 when kill(pid, 0) succeeds, else its errno (EPERM: the process
    // exists but belongs to another account).
    virtual int signalZero(qint64 pid) = 0;
    // The program name the kernel keeps for a process ("self" for this one);
    // nothing when it cannot be read (gone, or /proc hides it from us).
    virtual std::optional<QByteArray> command(const QString& pid) = 0;
    // The line /proc/<pid>/stat holds; nothing when it cannot be read.
    virtual std::optional<QByteArray> stat(qint64 pid);
};
// nullptr restores the real one. The caller keeps ownership.
void setProcessLookup(ProcessLookup* lookup);

// Within the platform's pid_t: outside it an id names no process (kill()
// would take it for another; -1 is every process).
bool isProcessId(qint64 pid);

Workstation& workstation();
// nullptr restores the real one. The caller keeps ownership.
void setWorkstation(Workstation* w);

} // namespace zpb
