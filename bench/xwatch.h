#pragma once
// The view from outside the program on X: real clicks through XTEST, the
// windows mapped and the screen's content, read by another X client. Xlib
// stays inside xwatch.cpp (its macros clash with Qt's and ours).

#include <memory>
#include <string>

namespace zpb::bench {

class XWatch {
public:
    explicit XWatch(const std::string& display);
    ~XWatch();
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;
    // Connected, with XTEST and a shared-memory screen grab.
    bool ok() const;

    struct Seen {
        double mappedMs = -1;  // click to the first top-level window mapped
        double settledMs = -1; // click to the last change of the screen
    };
    // Moves the pointer to (x, y) and waits for the screen to be quiet, then
    // presses and releases the left button and watches until the screen has
    // not changed for `quietMs` (at most `timeoutMs`).
    Seen click(int x, int y, int quietMs = 400, int timeoutMs = 6000);
    // Moves the pointer to (x, y) and waits for the screen to be quiet.
    void hover(int x, int y);
    // Waits until the screen has not changed for quietMs.
    void settle(int quietMs = 300, int timeoutMs = 6000);
    // Milliseconds a screen grab takes (the resolution of the figures).
    double grabMs() const { return m_grabMs; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    double m_grabMs = 0;
};

} // namespace zpb::bench
