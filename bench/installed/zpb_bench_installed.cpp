// How fast the installed program shows its first window, against the build
// folder's: each started as a process of its own on a private Xvfb (xcb),
// timed from the process start to the first top-level window mapped, as
// another X client sees it. Pairs run back to back, each time the other one
// first; the first pair only fills the disk cache. Not a test.
//
//   zpb_bench_installed [installed program]
//
// Without an argument the package in build/package is unpacked into a
// scratch folder and its program is measured.
#include "support/xwindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <signal.h>
#include <vector>

using namespace zpb::test;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds from the start to the first window, -1 when none came.
double firstWindowMs(const QString& program, const QString& display)
{
    XWindows windows(display);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    const qint64 t0 = monotonicNowNs();
    p.start(program, QStringList());
    const auto m = windows.nextMapped(20000);
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return m ? (m->atNs - t0) / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/zappelbuben");
    QTemporaryDir root;
    QString installed = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (installed.isEmpty()) {
        const QString packages = QCoreApplication::applicationDirPath() + QStringLiteral("/../package");
        const QStringList debs = QDir(packages).entryList({QStringLiteral("zappelbuben_*.deb")}, QDir::Files, QDir::Time);
        if (debs.isEmpty()) {
            std::fprintf(stderr, "zpb_bench_installed: no package in %s (scripts/package.sh makes it)\n", qPrintable(packages));
            return 2;
        }
        if (QProcess::execute(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), packages + QLatin1Char('/') + debs.first(), root.path()}) != 0)
            return 2;
        installed = root.path() + QStringLiteral("/usr/bin/zappelbuben");
    }
    Xvfb x;
    if (x.display.isEmpty()) {
        std::fprintf(stderr, "zpb_bench_installed: Xvfb did not start\n");
        return 2;
    }
    std::printf("zpb_bench_installed: %s against %s\n", qPrintable(installed), qPrintable(build));
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < 12; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = firstWindowMs(installed, x.display);
            b = firstWindowMs(build, x.display);
        } else {
            b = firstWindowMs(build, x.display);
            a = firstWindowMs(installed, x.display);
        }
        if (qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG"))
            std::printf("  pair %d: installed %.1f ms, build folder %.1f ms\n", i, a, b);
        if (i == 0 || a < 0 || b < 0)
            continue;
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    if (ratios.empty()) {
        std::printf("no first window seen\n");
        return 1;
    }
    const double ratio = median(ratios);
    std::printf("%-44s %7.1f ms (median of %zu)\n", "  installed: start to the first window", median(ours), ours.size());
    std::printf("%-44s %7.1f ms\n", "  build folder: start to the first window", median(theirs));
    std::printf("%-44s %7.2f  (from %.2f to %.2f)  goal <= 1.1: %s\n", "  ratio installed / build folder", ratio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                ratio <= 1.1 ? "met" : "NOT MET");
    return 0;
}
