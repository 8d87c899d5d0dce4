#include "support/xwindows.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>

namespace zpb::test {

qint64 monotonicNowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Xvfb::Xvfb(const QString& screen)
{
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    if (!m_server.waitForStarted(5000))
        return;
    QElapsedTimer t;
    t.start();
    while (!m_server.canReadLine() && t.elapsed() < 10000 && m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(200);
    const QString n = QString::fromLatin1(m_server.readLine()).trimmed();
    if (!n.isEmpty())
        display = QLatin1Char(':') + n;
}

Xvfb::~Xvfb()
{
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
    d->dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d->dpy)
        return;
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
    if (XGetWindowProperty(d->dpy, Window(window), netWmIcon, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success)
        return pictures;
    if (data && format == 32) {
        // Xlib hands 32-bit items as longs: width, height, then ARGB pixels.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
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
            if (e.type != MapNotify || e.xmap.override_redirect || e.xmap.event != DefaultRootWindow(d->dpy))
                continue;
            Mapped m;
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
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0)
            return std::nullopt;
        pollfd p{ConnectionNumber(d->dpy), POLLIN, 0};
        ::poll(&p, 1, int(std::min<qint64>(left, 200)));
    }
}

} // namespace zpb::test
