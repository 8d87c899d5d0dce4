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
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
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

struct Series {
    const char* name;
    std::vector<double> ms;
};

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
    std::printf("\n");
    std::fflush(stdout);
}

// Resident memory of this process in MiB (0 when /proc cannot be read).
inline double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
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
    std::printf("%-44s %7.1f MiB  goal %s: %s\n", name, mib, goalText, verdict(mib, goalMib));
    std::fflush(stdout);
}

} // namespace zpb::bench
