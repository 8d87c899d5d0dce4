#pragma once
// Questions to the PulseAudio sound server (also PipeWire's pulse server).
// Qt's device list marks no input as the default there, so the recorder asks
// the server itself which source the user chose.

#include <QString>
#include <functional>

namespace zpb {

// The server's default source name, asked anew at each call; empty when no
// server answers within the time-out (none running, none reachable).
QString pulseDefaultSource(int timeoutMs = 300);

// What the recorder calls: the server query unless a test put another in.
QString defaultSourceName();
// An empty function restores the server query.
void setDefaultSourceQuery(std::function<QString()> query);

} // namespace zpb
