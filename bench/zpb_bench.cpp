// Timings of the windows a child waits for, measured offscreen at 1920 x 1080
// on the content of the program folder (the folder of this binary, or the
// folder given as the first argument). Each figure is the median of repeated
// runs; a run ends when the window's picture has been painted.

#include "reading/form3.h"
#include "selection/form2.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zpb;

namespace {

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
bool waitPainted(PaintWatch& watch)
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

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const Series& s, double goalMs)
{
    if (s.ms.empty()) {
        std::printf("%-34s not measured\n", s.name);
        return;
    }
    const auto [lo, hi] = std::minmax_element(s.ms.begin(), s.ms.end());
    const double m = median(s.ms);
    std::printf("%-34s median %8.2f ms  (min %.2f, max %.2f, %zu runs)%s\n", s.name, m, *lo, *hi, s.ms.size(),
                goalMs > 0 ? (m <= goalMs ? "  within goal" : "  OVER GOAL") : "");
}

// "sehen und hören" started from the selection window, timed from the start
// button to the painted picture.
double openStoryViewer(int streich)
{
    ProgramState& g = G();
    g.Streich = int16_t(streich);
    g.Uebung = 0;
    g.Spielstand[streich][0][0] = 1;
    Form3& w = Forms::get<Form3>();
    PaintWatch watch(w.Image1);
    QElapsedTimer t;
    t.start();
    Forms::get<Form2>().Command1_Click();
    if (!w.isVisible() || !waitPainted(watch))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Next page: the step with its probe, then the painted picture.
double turnPage(Form3& w)
{
    PaintWatch watch(w.Image1);
    QElapsedTimer t;
    t.start();
    w.Command3_Click();
    if (!waitPainted(watch))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

QString screenConfig(QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenConfig(tmp)).toLocal8Bit());
    QApplication app(argc, argv);

    ProgramState& g = G();
    g.Programmordner = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : QCoreApplication::applicationDirPath();
    if (!QFileInfo::exists(joinPath(g.Programmordner, QStringLiteral("Bilder/1streich-1.jpg")))) {
        std::fprintf(stderr, "zpb_bench: no sample content in %s (build the content first)\n", qPrintable(g.Programmordner));
        return 1;
    }
    Forms::setModalBlocking(false);
    // Leaving the viewer grades; the message it may speak is not part of these figures.
    PageWindow::setGradingHook([] {});
    Randomize();

    Series open{"opening the story viewer", {}};
    Series openWarm{"opening it again (pictures decoded)", {}};
    Series turn{"one page turn", {}};

    // The selection window as the screen, its exercise windows loaded hidden.
    Forms::get<Form2>().Show();
    QApplication::processEvents();

    const int passes = 3;
    for (int pass = 0; pass < passes; ++pass) {
        for (int s = 0; s < kEpisodes; ++s) {
            // A first viewing: nothing decoded yet.
            Pictures::clear();
            const double o = openStoryViewer(s);
            if (o >= 0)
                open.ms.push_back(o);
            Form3& w = Forms::get<Form3>();
            while (!w.Command3->isHidden()) {
                const double t = turnPage(w);
                if (t < 0)
                    break;
                turn.ms.push_back(t);
            }
            w.Command6_Click();
            QApplication::processEvents();
            const double again = openStoryViewer(s);
            if (again >= 0)
                openWarm.ms.push_back(again);
            w.Command6_Click();
            QApplication::processEvents();
        }
    }

    std::printf("zpb_bench: %s, screen %dx%d\n", qPrintable(g.Programmordner), QApplication::primaryScreen()->size().width(),
                QApplication::primaryScreen()->size().height());
    report(open, 100);
    report(openWarm, 100);
    report(turn, 16);
    Forms::unloadAll(true);
    return 0;
}
