/*
 * Starts a private Xvfb, which picks a free display and reports its number, and watches that
 * display as an outside X client would. XWindows opens an Xlib connection that listens for maps of
 * the root's children. nextMapped drains those events and returns the first top-level,
 * non-override-redirect map, with its size, title and the monotonic time it was seen. The other
 * calls read the properties a window manager reads, or act as one: iconify, mark iconic, click.
 * Each query and action checks the connection first and gives an empty or neutral result when
 * XOpenDisplay failed.
 */
#include "support/xwindows.h"

#include <QElapsedTimer>

#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>

namespace zpb::test {

// Seconds times 1e9 plus nanoseconds: 2 s and 5 ns give 2000000005. This is the same clock
// Mapped::atNs uses.
qint64 monotonicNowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Xvfb::Xvfb(const QString& screen)
{
    m_server.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1 makes Xvfb pick a free display and write its number on standard output, which
    // is read below; -nolisten tcp keeps it local.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    // If the server does not start within 5 s, display stays empty.
    if (!m_server.waitForStarted(5000))
        return;
    QElapsedTimer t;
    t.start();
    // Waits up to 10 s, in 200 ms steps, for the number line, and stops early if the server exits.
    while (!m_server.canReadLine() && t.elapsed() < 10000 && m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(200);
    // A line such as "99\n" becomes ":99"; an empty read leaves display empty.
    const QString n = QString::fromLatin1(m_server.readLine()).trimmed();
    if (!n.isEmpty())
        display = QLatin1Char(':') + n;
}

Xvfb::~Xvfb()
{
    // Asks the server to end, and kills it after 5 s if it has not.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
}

struct XWindows::Impl {
    Display* dpy = nullptr;
};

XWindows::XWindows(const QString& display) : d(new Impl)
{
    // On failure dpy stays null; ok() reports that, and every other member then gives its empty
    // result.
    d->dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d->dpy)
        return;
    // Substructure events on the root deliver MapNotify for its children; XSync makes the
    // selection take effect before a test starts anything.
    XSelectInput(d->dpy, DefaultRootWindow(d->dpy), SubstructureNotifyMask);
    XSync(d->dpy, False);
}

XWindows::~XWindows()
{
    if (d->dpy)
        XCloseDisplay(d->dpy);
}

bool XWindows::ok() const { return d->dpy != nullptr; }

int XWindows::screenWidth() const { return d->dpy ? DisplayWidth(d->dpy, DefaultScreen(d->dpy)) : 0; }
int XWindows::screenHeight() const { return d->dpy ? DisplayHeight(d->dpy, DefaultScreen(d->dpy)) : 0; }

QList<QImage> XWindows::icon(quint64 window)
{
    QList<QImage> pictures;
    if (!d->dpy)
        return pictures;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netWmIcon = XInternAtom(d->dpy, "_NET_WM_ICON", False);
    // Asks for up to 1<<22 items of the property and leaves it in place.
    if (XGetWindowProperty(d->dpy, Window(window), netWmIcon, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success)
        return pictures;
    if (data && format == 32) {
        // Xlib hands 32-bit items as longs: width, height, then ARGB pixels.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        // Each picture is a width, a height, then width*height pixels. A zero size or too few
        // remaining items ends the loop: 258 items give one 16x16 picture, and i = 258 then stops
        // it.
        for (unsigned long i = 0; i + 2 <= count;) {
            const unsigned long w = items[i], h = items[i + 1];
            i += 2;
            if (w == 0 || h == 0 || w * h > count - i)
                break;
            QImage img(int(w), int(h), QImage::Format_ARGB32);
            for (unsigned long y = 0; y < h; ++y)
                for (unsigned long x = 0; x < w; ++x)
                    img.setPixel(int(x), int(y), QRgb(items[i + y * w + x]));
            i += w * h;
            pictures << img;
        }
    }
    if (data)
        XFree(data);
    return pictures;
}

namespace {
// A property's 32-bit items (longs in Xlib's buffer).
QList<unsigned long> items(Display* dpy, Window w, const char* property, Atom type = AnyPropertyType)
{
    QList<unsigned long> out;
    Atom gotType = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 1024 items; any format other than 32 yields an empty list.
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 1024, False, type, &gotType, &format, &n,
                           &after, &data)
            == Success
        && data) {
        if (format == 32)
            for (unsigned long i = 0; i < n; ++i)
                out << reinterpret_cast<unsigned long*>(data)[i];
        XFree(data);
    }
    return out;
}
} // namespace

bool XWindows::windowManagerRunning() const
{
    // A compliant window manager sets this window id on the root, so its presence counts as one
    // running.
    return d->dpy && !items(d->dpy, DefaultRootWindow(d->dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).isEmpty();
}

quint64 XWindows::transientFor(quint64 window) const
{
    Window to = None;
    // 0 both when the window has no hint and when there is no connection.
    return d->dpy && XGetTransientForHint(d->dpy, Window(window), &to) ? quint64(to) : 0;
}

XWindows::MotifHints XWindows::motifHints(quint64 window) const
{
    MotifHints h;
    if (!d->dpy)
        return h;
    const QList<unsigned long> v = items(d->dpy, Window(window), "_MOTIF_WM_HINTS");
    // Fewer than three items count as no hints at all.
    if (v.size() >= 3) {
        h.present = true;
        h.flags = quint32(v[0]);
        h.functions = quint32(v[1]);
        h.decorations = quint32(v[2]);
    }
    return h;
}

QStringList XWindows::atoms(quint64 window, const char* property) const
{
    QStringList out;
    if (!d->dpy)
        return out;
    // Turns each atom into its name; an atom whose name cannot be fetched is left out.
    for (unsigned long a : items(d->dpy, Window(window), property, XA_ATOM))
        if (char* name = XGetAtomName(d->dpy, Atom(a))) {
            out << QString::fromLatin1(name);
            XFree(name);
        }
    return out;
}

int XWindows::wmState(quint64 window) const
{
    if (!d->dpy)
        return -1;
    const QList<unsigned long> v = items(d->dpy, Window(window), "WM_STATE");
    // The first item is the state, for example 1 normal or 3 iconic.
    return v.isEmpty() ? -1 : int(v[0]);
}

bool XWindows::viewable(quint64 window) const
{
    XWindowAttributes a;
    // Only IsViewable counts; an unmapped window, or one whose parent is unmapped, is false.
    return d->dpy && XGetWindowAttributes(d->dpy, Window(window), &a) && a.map_state == IsViewable;
}

void XWindows::iconify(quint64 window)
{
    if (!d->dpy)
        return;
    XIconifyWindow(d->dpy, Window(window), DefaultScreen(d->dpy));
    // Flushed so the request reaches the server now, without waiting for a later call.
    XFlush(d->dpy);
}

void XWindows::playIconify(quint64 window)
{
    if (!d->dpy)
        return;
    const Atom wmState = XInternAtom(d->dpy, "WM_STATE", False);
    // WM_STATE holds the state and then an icon window (None), as 32-bit items that Xlib takes as
    // longs.
    const long state[2] = {IconicState, None};
    // Unmaps the window and then marks it iconic, the two steps a window manager takes when it
    // minimises one.
    XUnmapWindow(d->dpy, Window(window));
    XChangeProperty(d->dpy, Window(window), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    XFlush(d->dpy);
}

void XWindows::click(int x, int y)
{
    if (!d->dpy)
        return;
    // Moves the pointer, then presses and releases button 1 without delay.
    XTestFakeMotionEvent(d->dpy, DefaultScreen(d->dpy), x, y, CurrentTime);
    XTestFakeButtonEvent(d->dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(d->dpy, 1, False, CurrentTime);
    XFlush(d->dpy);
}

std::optional<XWindows::Mapped> XWindows::nextMapped(int timeoutMs)
{
    if (!d->dpy)
        return std::nullopt;
    QElapsedTimer t;
    t.start();
    for (;;) {
        while (XPending(d->dpy) > 0) {
            XEvent e;
            XNextEvent(d->dpy, &e);
            // Skips events that are not maps, override-redirect windows (menus, tips) and maps not
            // reported on the root, which are not top-level.
            if (e.type != MapNotify || e.xmap.override_redirect || e.xmap.event != DefaultRootWindow(d->dpy))
                continue;
            Mapped m;
            // The time is taken when the event is handled here, not when the server mapped the
            // window.
            m.atNs = monotonicNowNs();
            XWindowAttributes a;
            if (XGetWindowAttributes(d->dpy, e.xmap.window, &a)) {
                m.width = a.width;
                m.height = a.height;
            }
            char* name = nullptr;
            if (XFetchName(d->dpy, e.xmap.window, &name) && name) {
                m.title = QString::fromLocal8Bit(name);
                XFree(name);
            }
            return m;
        }
        // Once the queue is drained, waits on the connection's socket for the rest of the timeout
        // in steps of at most 200 ms: a 500 ms timeout polls about 200, 200 and then 100 ms.
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0)
            return std::nullopt;
        pollfd p{ConnectionNumber(d->dpy), POLLIN, 0};
        ::poll(&p, 1, int(std::min<qint64>(left, 200)));
    }
}

} // namespace zpb::test
