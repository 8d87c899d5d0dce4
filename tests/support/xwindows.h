#pragma once
// The view from outside a program on X: a private Xvfb, and the top-level
// windows mapped on it as another X client sees them. Xlib stays inside
// xwindows.cpp (its macros clash with Qt's).

#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zpb::test {

// A private X server for as long as this object lives.
class Xvfb {
public:
    explicit Xvfb(const QString& screen = QStringLiteral("1920x1080x24"));
    ~Xvfb();
    QString display; // empty when it did not start

private:
    QProcess m_server;
};

class XWindows {
public:
    explicit XWindows(const QString& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;
    bool ok() const;

    struct Mapped {
        qint64 atNs = 0; // CLOCK_MONOTONIC when the map was seen
        int width = 0;
        int height = 0;
        QString title;
    };
    // The next top-level window mapped (menus and tips left out), waiting
    // at most timeoutMs.
    std::optional<Mapped> nextMapped(int timeoutMs);
    // The pictures of a window's icon as the window manager reads them
    // (_NET_WM_ICON), in their order; empty when it has none.
    QList<QImage> icon(quint64 window);
    int screenWidth() const;
    int screenHeight() const;

    // What a window manager reads from a client window and writes on it.
    bool windowManagerRunning() const; // _NET_SUPPORTING_WM_CHECK on the root
    quint64 transientFor(quint64 window) const; // 0 when none
    struct MotifHints {
        bool present = false;
        quint32 flags = 0, functions = 0, decorations = 0;
    };
    MotifHints motifHints(quint64 window) const;
    QStringList atoms(quint64 window, const char* property) const; // _NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS
    int wmState(quint64 window) const; // 1 normal, 3 iconic, -1 none
    bool viewable(quint64 window) const;
    // Minimises through the window manager as its menu or a shortcut does:
    // WM_CHANGE_STATE to the root.
    void iconify(quint64 window);
    // Plays a window manager that minimises `window` alone (there must be
    // none running): unmaps it and marks it iconic.
    void playIconify(quint64 window);
    // A real click of the X server's own pointer, through XTest.
    void click(int x, int y);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

qint64 monotonicNowNs();

} // namespace zpb::test
