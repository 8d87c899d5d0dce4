#pragma once
// Helpers shared by the benchmark's files: timed series with their goals,
// resident memory, and waiting for a window to be painted.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zpb::bench {

// Remembers whether a widget has been painted since the last reset.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { watch(w); }
    // One more widget whose paint counts (a list's viewport, its scroll bar).
    void watch(QWidget* w) { w->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Runs the event loop until the watched widget has painted (at most 2 s).
inline bool waitPainted(PaintWatch& watch)
{
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && guard.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents);
    // The paint event is delivered inside processEvents: once it returns, it is done.
    return watch.painted;
}

// The machine's load average over the last minute (/proc/loadavg; -1 unread).
inline double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toDouble();
}

// A timed series and the load average seen while it was taken: times on a
// shared machine mean little without it.
struct Series {
    const char* name;
    std::vector<double> ms;
    double loadLo = -1;
    double loadHi = -1;

    void add(double v)
    {
        ms.push_back(v);
        noteLoad();
    }
    void noteLoad()
    {
        const double l = loadAverage();
        if (l < 0)
            return;
        loadLo = loadLo < 0 ? l : std::min(loadLo, l);
        loadHi = std::max(loadHi, l);
    }
};

// " (load 3.1)" or " (load 2.0-4.5)": the series' load, or now's when it noted none.
inline QByteArray loadText(const Series& s)
{
    const double lo = s.loadLo >= 0 ? s.loadLo : loadAverage();
    const double hi = s.loadLo >= 0 ? s.loadHi : lo;
    if (lo < 0)
        return {};
    if (hi - lo < 0.05)
        return " (load " + QByteArray::number(lo, 'f', 1) + ')';
    return " (load " + QByteArray::number(lo, 'f', 1) + '-' + QByteArray::number(hi, 'f', 1) + ')';
}

// Right after the application object: what the program sets up before its
// first window. ZPB_BENCH_PIXMAP_CACHE_KB holds Qt's pixmap cache to that
// size, to compare the memory and the paint times with it.
void startLikeTheProgram();
// Qt's pixmap cache limit in KiB as the program sets it, and the one it is
// compared with: ZPB_BENCH_PIXMAP_CACHE_KB when set, else 1 MiB (Qt's own
// 10 MiB when the program sets less). Valid after startLikeTheProgram.
int programPixmapCacheKiB();
int comparedPixmapCacheKiB();
// Qt's pixmap cache: whole MiB in use, rounded up, as Qt counts them (-1
// when it does not say), and its limit in KiB.
struct PixmapCacheUse {
    int usedMiB = -1;
    int limitKiB = 0;
};
PixmapCacheUse pixmapCacheUse();

// A child process's start: the program's own start up to the painted
// start-up window, then `painted` reports and ends the process.
[[noreturn]] void startUpToFirstWindow(int argc, char** argv, void (*painted)());

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank.
    const size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline const char* verdict(double value, double goal) { return value <= goal ? "within goal" : "OVER GOAL"; }

// Median (and 90th percentile when asked) with the goal they are held to;
// goalMs <= 0: no goal, the figure is for information.
inline void report(const Series& s, double goalMs, bool p90 = false)
{
    if (s.ms.empty()) {
        std::printf("%-44s not measured\n", s.name);
        std::fflush(stdout);
        return;
    }
    const auto [lo, hi] = std::minmax_element(s.ms.begin(), s.ms.end());
    const double m = median(s.ms);
    const double q = percentile(s.ms, 90);
    if (p90)
        std::printf("%-44s median %7.2f ms  p90 %7.2f ms  (min %.2f, max %.2f, %zu runs)", s.name, m, q, *lo, *hi, s.ms.size());
    else
        std::printf("%-44s median %7.2f ms  (min %.2f, max %.2f, %zu runs)", s.name, m, *lo, *hi, s.ms.size());
    if (goalMs > 0)
        std::printf("  goal %s <= %g ms: %s", p90 ? "p90" : "median", goalMs, verdict(p90 ? q : m, goalMs));
    std::printf("%s\n", loadText(s).constData());
    std::fflush(stdout);
}

// Resident memory of this process, or of the process `pid`, in MiB (0 when
// /proc cannot be read).
inline double residentMiB(qint64 pid = 0)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

inline void reportMemory(const char* name, double mib, double goalMib, const char* goalText)
{
    std::printf("%-44s %7.1f MiB  goal %s: %s (load %.1f)\n", name, mib, goalText, verdict(mib, goalMib), loadAverage());
    std::fflush(stdout);
}

} // namespace zpb::bench
