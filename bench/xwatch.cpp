/*
 * Watches an X display as a separate client. Two shared-memory images of the root window are
 * grabbed in turn and compared byte for byte to find when the screen last changed. MapNotify
 * events from the root's children mark mapped top-level windows, and XTEST fakes pointer motion
 * and left-button clicks. The constructor connects, attaches both segments, selects the events and
 * times ten grabs. Any failed step leaves ready false, and every public action then returns at
 * once. hover waits for a quiet screen, and click times its map and last change from the press.
 */
#include "bench/xwatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace zpb::bench {

namespace {
// Only differences of this value are used; the double keeps sub-millisecond resolution.
double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

struct XWatch::Impl {
    Display* dpy = nullptr;
    Window root = 0;
    int width = 0, height = 0;
    // Two grabs in turn: each new one is compared with the one before.
    XImage* img[2] = {nullptr, nullptr};
    XShmSegmentInfo shm[2]{};
    int current = 0;
    bool haveBefore = false;
    bool ready = false;

    // Grabs the screen; true when it differs from the grab before.
    bool grab()
    {
        // Grabbing into the other buffer leaves the previous grab in current for the comparison.
        const int next = 1 - current;
        XShmGetImage(dpy, root, img[next], 0, 0, AllPlanes);
        // This is the whole buffer including row padding, the same size each segment was made
        // with.
        const size_t bytes = size_t(img[next]->bytes_per_line) * size_t(height);
        // The first grab always counts as a change.
        const bool changed = !haveBefore || std::memcmp(img[next]->data, img[current]->data, bytes) != 0;
        current = next;
        haveBefore = true;
        return changed;
    }
    // True when a top-level window was mapped since the last call.
    bool mapped()
    {
        bool seen = false;
        // All pending events are drained, so other events are discarded and each map is reported
        // once.
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify)
                seen = true;
        }
        return seen;
    }
};

XWatch::XWatch(const std::string& display) : d(std::make_unique<Impl>())
{
    d->dpy = XOpenDisplay(display.c_str());
    if (!d->dpy)
        return;
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d->dpy, &ev, &err, &major, &minor) || !XShmQueryExtension(d->dpy))
        return;
    const int screen = DefaultScreen(d->dpy);
    d->root = RootWindow(d->dpy, screen);
    d->width = DisplayWidth(d->dpy, screen);
    d->height = DisplayHeight(d->dpy, screen);
    for (int i = 0; i < 2; ++i) {
        d->img[i] = XShmCreateImage(d->dpy, DefaultVisual(d->dpy, screen), unsigned(DefaultDepth(d->dpy, screen)), ZPixmap,
                                    nullptr, &d->shm[i], unsigned(d->width), unsigned(d->height));
        if (!d->img[i])
            return;
        d->shm[i].shmid = shmget(IPC_PRIVATE, size_t(d->img[i]->bytes_per_line) * size_t(d->height), IPC_CREAT | 0600);
        if (d->shm[i].shmid < 0)
            return;
        d->shm[i].shmaddr = d->img[i]->data = static_cast<char*>(shmat(d->shm[i].shmid, nullptr, 0));
        d->shm[i].readOnly = False;
        XShmAttach(d->dpy, &d->shm[i]);
    }
    // The sync makes the server finish the attaches before the segments are marked for removal.
    XSync(d->dpy, False);
    // Marked for removal at once: gone with the last detach, also after a crash.
    for (int i = 0; i < 2; ++i)
        shmctl(d->shm[i].shmid, IPC_RMID, nullptr);
    // Substructure events on the root report the mapping of its children, the top-level windows.
    XSelectInput(d->dpy, d->root, SubstructureNotifyMask);
    d->ready = true;
    // The ten timing grabs also fill both buffers, so later grabs always have one to compare with.
    const double t = nowMs();
    for (int i = 0; i < 10; ++i)
        d->grab();
    m_grabMs = (nowMs() - t) / 10;
}

XWatch::~XWatch()
{
    if (!d->dpy)
        return;
    for (int i = 0; i < 2; ++i) {
        if (!d->img[i])
            continue;
        if (d->shm[i].shmaddr) {
            XShmDetach(d->dpy, &d->shm[i]);
            shmdt(d->shm[i].shmaddr);
        }
        // data is cleared so XDestroyImage does not free the detached shared memory.
        d->img[i]->data = nullptr;
        XDestroyImage(d->img[i]);
    }
    XCloseDisplay(d->dpy);
}

bool XWatch::ok() const { return d->ready; }

void XWatch::settle(int quietMs, int timeoutMs)
{
    if (!d->ready)
        return;
    const double start = nowMs();
    double last = start;
    // last starts at start, so an unchanging screen still waits quietMs. With quietMs 300 and
    // changes until 1000 ms, it returns near 1300 ms. Draining events at the end keeps earlier
    // maps out of a following click.
    while (nowMs() - start < timeoutMs) {
        const double t = nowMs();
        if (d->grab())
            last = t;
        if (t - last >= quietMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    d->mapped();
}

void XWatch::hover(int x, int y)
{
    if (!d->ready)
        return;
    XTestFakeMotionEvent(d->dpy, -1, x, y, CurrentTime);
    XSync(d->dpy, False);
    settle(200, 3000);
}

XWatch::Seen XWatch::click(int x, int y, int quietMs, int timeoutMs)
{
    Seen seen;
    if (!d->ready)
        return seen;
    // A hover under the pointer is not the click's doing.
    hover(x, y);
    // A fresh grab makes the first comparison after the press be against the settled screen.
    d->grab();
    const double t0 = nowMs();
    XTestFakeButtonEvent(d->dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(d->dpy, 1, False, CurrentTime);
    XFlush(d->dpy);
    double last = -1;
    // The loop grabs back to back without sleeping, so its resolution is grabMs. Only the first
    // map is recorded. With no change at all it runs until timeoutMs, and settledMs stays -1.
    for (;;) {
        // The grab's request goes out at t; what it sees was on the screen then.
        const double t = nowMs();
        const bool changed = d->grab();
        if (seen.mappedMs < 0 && d->mapped())
            seen.mappedMs = t - t0;
        if (changed)
            last = t;
        if (last >= 0 && nowMs() - last >= quietMs)
            break;
        if (nowMs() - t0 >= timeoutMs)
            break;
    }
    if (last >= 0)
        seen.settledMs = last - t0;
    return seen;
}

} // namespace zpb::bench
