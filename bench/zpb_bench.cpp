// Timings of the windows a child waits for, measured offscreen at 1920 x 1080
// on the content of the program folder (the folder of this binary, or the
// folder given as the first argument). Each figure is the median of repeated
// runs; a run ends when the window has been painted. User data goes to a
// temporary folder.

#include "bench_recordings.h"
#include "shared/password.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "shared/platform/media.h"
#include "shared/platform/qtplayback.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace zpb;

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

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

// The child: the program's own start, up to the painted start-up window; it
// prints the monotonic clock at that moment and ends at once.
int startupChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    G().Programmordner = QCoreApplication::applicationDirPath();
    setDefaultPlaybackFactory(createQtPlayback);
    frmSplash& splash = Forms::get<frmSplash>();
    PaintWatch watch(&splash);
    splash.Show();
    if (!waitPainted(watch))
        std::_Exit(2);
    std::printf("%lld\n", monotonicNs());
    std::fflush(stdout);
    std::_Exit(0);
}

// Process start to the painted start-up window, in a fresh process each time.
double startProcess(const QString& self, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    p.setProcessEnvironment(env);
    const qint64 t0 = monotonicNs();
    p.start(self, {QStringLiteral("--startup-child")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 t1 = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLongLong(&ok);
    return ok ? (t1 - t0) / 1e6 : -1;
}

// A data folder with one group and one child.
void makeDataFolder(const QString& lokal)
{
    const QString data = lokal + QStringLiteral("/Daten");
    QDir().mkpath(data + QStringLiteral("/Memo"));
    for (int i = 1; i <= kEpisodes; ++i)
        QDir().mkpath(data + QStringLiteral("/Sound/S%1").arg(i));
    writeLines(data + QStringLiteral("/Gruppen.lst"), {QStringLiteral("Klasse 1")});
    writeLines(data + QStringLiteral("/Klasse 1.txt"), {QStringLiteral("Jeppo")});
    writeLines(data + QStringLiteral("/Anmeldung.dat"), {QStringLiteral(" 1 ")});
    G().Lokalordner = lokal;
    G().Speicherpfad = data;
}

// The login button to the painted selection window.
double login()
{
    Form1& f1 = Forms::get<Form1>();
    f1.List1->setListIndex(0);
    f1.List2->setListIndex(0);
    Form2& f2 = Forms::get<Form2>();
    PaintWatch watch(&f2);
    QElapsedTimer t;
    t.start();
    f1.Command1_Click();
    if (!f2.isVisible() || !waitPainted(watch))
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
    if (argc > 1 && qstrcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);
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

    Series start{"process start to start-up window", {}};
    Series loginSeries{"login to selection window", {}};
    Series open{"opening the story viewer", {}};
    Series openWarm{"opening it again (pictures decoded)", {}};
    Series turn{"one page turn", {}};

    // The start-up runs the program folder of this binary.
    if (argc <= 1) {
        for (int i = 0; i < 9; ++i) {
            QTemporaryDir home;
            const double ms = startProcess(QCoreApplication::applicationFilePath(), home.path());
            if (ms >= 0)
                start.ms.push_back(ms);
        }
    }

    // The login window as the screen; its first activation loads the
    // selection window and the exercise windows hidden.
    makeDataFolder(tmp.path() + QStringLiteral("/Funkelhaus/Zappelbuben"));
    Forms::get<Form1>().Show();
    QApplication::processEvents();
    for (int i = 0; i < 11; ++i) {
        const double ms = login();
        if (ms < 0)
            break;
        loginSeries.ms.push_back(ms);
        if (i < 10) {
            Forms::get<Form2>().Command6_Click(); // logout
            QApplication::processEvents();
        }
    }
    if (!Forms::get<Form2>().isVisible()) {
        std::fprintf(stderr, "zpb_bench: the login did not reach the selection window\n");
        Forms::get<Form2>().Show();
        QApplication::processEvents();
    }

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

    // The password check runs on the click of "OK": it must not freeze the dialog.
    Series password{"password check (OK in Passwort)", {}};
    const QString hashed = hashPassword(QStringLiteral("Quarz"));
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        verifyPassword(QStringLiteral("Quarz"), hashed);
        password.ms.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("zpb_bench: %s, screen %dx%d\n", qPrintable(g.Programmordner), QApplication::primaryScreen()->size().width(),
                QApplication::primaryScreen()->size().height());
    report(start, 0);
    report(loginSeries, 0);
    report(open, 100);
    report(openWarm, 100);
    report(turn, 16);
    report(password, 500);
    benchRecordings();
    Forms::get<Form2>().Command6_Click();
    Forms::unloadAll(true);
    return 0;
}
