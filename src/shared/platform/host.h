#pragma once
// The workstation and the process this program runs as, as the login lock
// names them; tests replace it to play another workstation.

#include <QString>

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
};

Workstation& workstation();
// nullptr restores the real one. The caller keeps ownership.
void setWorkstation(Workstation* w);

} // namespace zpb
