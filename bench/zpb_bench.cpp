// Timings and memory of what a child waits for, measured offscreen at
// 1920 x 1080 on the content of the program folder (the folder of this
// binary, or the folder given as the first argument). Each timing is the
// median (and for page turns the 90th percentile) of repeated runs; a run
// ends when the window has been painted. Each figure is printed with its
// goal. User data goes to a temporary folder; sound plays through the real
// sound path into a private PulseAudio null sink when no sound server runs.

#include "bench/bench.h"

#include "bench/bench_memory.h"
#include "bench/bench_recordings.h"
#include "bench/bench_requests.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "shared/childfiles.h"
#include "shared/password.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/media.h"
#include "shared/platform/soundplayback.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/appsetup.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "startup/mp3player.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

using namespace zpb;
using namespace zpb::bench;

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A sound server for the real sound path: the session's own when one
// answers, else a private daemon with a null sink (stopped at the end).
class SoundServer {
public:
    explicit SoundServer(const QString& dir) : m_dir(dir)
    {
        if (QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0)
            return;
        const QString script = QStringLiteral(ZPB_SOURCE_DIR "/scripts/pulse.sh");
        QProcess p;
        p.start(script, {QStringLiteral("start"), m_dir});
        if (p.waitForFinished(20000) && p.exitCode() == 0) {
            qputenv("PULSE_SERVER", ("unix:" + m_dir + "/native").toLocal8Bit());
            m_started = true;
        } else {
            std::fprintf(stderr, "zpb_bench: no sound server; sound figures are without sound\n");
        }
    }
    ~SoundServer()
    {
        if (m_started)
            QProcess::execute(QStringLiteral(ZPB_SOURCE_DIR "/scripts/pulse.sh"), {QStringLiteral("stop"), m_dir});
    }

private:
    QString m_dir;
    bool m_started = false;
};

// Lets the event loop run for a while (a child looking at the window).
void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Plays one sound through the sound service to its end (at most 20 s).
void playToEnd(const QString& path)
{
    if (!playSound(path))
        return;
    QElapsedTimer t;
    t.start();
    while (G().Tonlaeuft && t.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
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

// Next page: the step with its probe, then the painted picture of the new page.
double turnPage(Form3& w)
{
    QElapsedTimer t;
    t.start();
    w.Command3_Click();
    QElapsedTimer guard;
    guard.start();
    while (w.Image1->paintedFile() != w.Image1->pictureFile() && guard.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents);
    if (w.Image1->paintedFile() != w.Image1->pictureFile())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Pages through the given episodes; the child looks at each page a moment.
void pageThrough(const std::vector<int>& episodes, int passes, Series* open, Series* openWarm, Series& turn)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (int s : episodes) {
            const double o = openStoryViewer(s);
            if (o >= 0 && open)
                open->add(o);
            Form3& w = Forms::get<Form3>();
            Pictures::settle();
            while (!w.Command3->isHidden()) {
                const double t = turnPage(w);
                if (t < 0)
                    break;
                turn.add(t);
                Pictures::settle();
            }
            w.Command6_Click();
            QApplication::processEvents();
            if (openWarm) {
                const double again = openStoryViewer(s);
                if (again >= 0)
                    openWarm->add(again);
                w.Command6_Click();
                QApplication::processEvents();
            }
        }
    }
}

} // namespace

namespace {
int programCacheKiB = 0;
}

void zpb::bench::startLikeTheProgram()
{
    setUpApplication();
    programCacheKiB = QPixmapCache::cacheLimit();
    bool ok = false;
    const int kib = qEnvironmentVariableIntValue("ZPB_BENCH_PIXMAP_CACHE_KB", &ok);
    if (ok && kib >= 0)
        QPixmapCache::setCacheLimit(kib);
}

int zpb::bench::programPixmapCacheKiB() { return programCacheKiB; }

int zpb::bench::comparedPixmapCacheKiB()
{
    bool ok = false;
    const int kib = qEnvironmentVariableIntValue("ZPB_BENCH_PIXMAP_CACHE_KB", &ok);
    if (ok && kib >= 0)
        return kib;
    const int qtDefault = 10240;
    return programCacheKiB < qtDefault ? qtDefault : 1024;
}

void zpb::bench::startUpToFirstWindow(int argc, char** argv, void (*painted)())
{
    QApplication app(argc, argv);
    startLikeTheProgram();
    G().Programmordner = QCoreApplication::applicationDirPath();
    setDefaultPlaybackFactory(createSoundPlayback);
    frmSplash& splash = Forms::get<frmSplash>();
    PaintWatch watch(&splash);
    splash.Show();
    if (!waitPainted(watch))
        std::_Exit(2);
    painted();
    std::_Exit(0);
}

namespace {

// The child: prints the monotonic clock at the painted start-up window and
// ends at once.
int startupChild(int argc, char** argv)
{
    startUpToFirstWindow(argc, argv, [] {
        std::printf("%lld\n", monotonicNs());
        std::fflush(stdout);
    });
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

QString childName(int i) { return QStringLiteral("Kind %1").arg(i, 5, 10, QLatin1Char('0')); }

// A data folder with one group of `children` children, a progress record for
// each and `records` records in all (the others of a second group), and
// classmates' recordings of the first episode for ten of the children.
QString makeDataFolder(const QString& lokal, int children, int records)
{
    const QString data = lokal + QStringLiteral("/Daten");
    QDir().mkpath(data + QStringLiteral("/Memo"));
    for (int i = 1; i <= kEpisodes; ++i)
        QDir().mkpath(data + QStringLiteral("/Sound/S%1").arg(i));
    writeLines(data + QStringLiteral("/Gruppen.lst"), {QStringLiteral("Klasse 1"), QStringLiteral("Klasse 2")});
    QStringList names;
    for (int i = 0; i < children; ++i)
        names << childName(i);
    writeLines(data + QStringLiteral("/Klasse 1.txt"), names);
    writeLines(data + QStringLiteral("/Klasse 2.txt"), {});
    writeLines(data + QStringLiteral("/Anmeldung.dat"), {QStringLiteral(" 1 ")});

    QByteArray record;
    const SpielstandArray start = Ausgangszustand();
    for (const auto& episode : start)
        for (const auto& slot : episode)
            for (int16_t v : slot)
                record += encode1252(printNumber(v)) + "\r\n";
    auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    for (int i = 0; i < records; ++i) {
        const QString group = i < children ? QStringLiteral("Klasse 1") : QStringLiteral("Klasse 2");
        put(data + QStringLiteral("/Memo/%1_%2.dat").arg(group, childName(i)), record);
    }
    QByteArray wav("RIFF");
    for (int i = 0; i < std::min(children, 10); ++i)
        for (int page = 1; page <= kSeitenProStreich[0]; ++page)
            put(data + QStringLiteral("/Sound/S1/Klasse 1_%1_ES%2.WAV").arg(childName(i)).arg(page), wav);
    return data;
}

// The login window shown afresh on a data folder, as after a program start.
void restartOn(const QString& lokal, const QString& data)
{
    Forms::unloadAll(true);
    ProgramState& g = G();
    g.Lokalordner = lokal;
    g.Speicherpfad = data;
    g.Klasse.clear();
    g.Spielername.clear();
    Forms::get<Form1>().Show();
    QApplication::processEvents();
}

// The login button to the painted selection window, for the child at `index`.
double login(int index)
{
    Form1& f1 = Forms::get<Form1>();
    f1.List1->setListIndex(0);
    f1.List2->setListIndex(index);
    Form2& f2 = Forms::get<Form2>();
    PaintWatch watch(&f2);
    QElapsedTimer t;
    t.start();
    f1.Command1_Click();
    if (!f2.isVisible() || !waitPainted(watch))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

void logout()
{
    Forms::get<Form2>().Command6_Click();
    QApplication::processEvents();
}

// Logs the middle child of the group in and out a few times.
void loginSeries(Series& s, int runs)
{
    const int index = Forms::get<Form1>().List2->ListCount() / 2;
    for (int i = 0; i < runs; ++i) {
        const double ms = login(index);
        if (ms < 0) {
            std::fprintf(stderr, "zpb_bench: the login did not reach the selection window\n");
            return;
        }
        s.add(ms);
        logout();
    }
}

// The login window's once-a-second names poll. `changed`: before each tick
// another workstation registers a child near the top of the group's list, so
// the tick reads the file and shows the new name; the time runs up to the
// end of the list's last paint within 300 ms (a list lays its entries out
// after the change and may paint more than once). Unchanged, the tick looks
// at the file and leaves the list as it is: nothing is painted.
void pollSeries(Series& s, int runs, bool changed = false)
{
    Form1& f1 = Forms::get<Form1>();
    // Its own timer would take the change before the timed tick.
    const bool ticking = f1.Timer2->isActive();
    f1.Timer2->stop();
    const QString file = namesFilePath(f1.List1->Text());
    PaintWatch watch(f1.List2->viewport());
    watch.watch(f1.List2->verticalScrollBar());
    int unpainted = 0;
    for (int i = 0; i < runs; ++i) {
        if (changed) {
            auto names = readLines(file, kListFileLimit).value_or(QStringList());
            names.insert(std::min<qsizetype>(1, names.size()), QStringLiteral("Neu %1").arg(i));
            writeLines(file, names);
        }
        // Whatever was pending is painted before the tick.
        idle(50);
        watch.painted = false;
        QElapsedTimer t;
        t.start();
        f1.Timer2_Timer();
        double ms = t.nsecsElapsed() / 1e6;
        if (changed) {
            // A paint is done when the processEvents that delivered it returns.
            double lastPaint = -1;
            while (t.elapsed() < 300) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (std::exchange(watch.painted, false))
                    lastPaint = t.nsecsElapsed() / 1e6;
            }
            if (lastPaint < 0) {
                ++unpainted;
                continue;
            }
            ms = lastPaint;
        }
        s.add(ms);
    }
    if (ticking)
        f1.Timer2->start();
    if (unpainted > 0)
        std::printf("  (%s: the list was not painted again after %d of %d ticks)\n", s.name, unpainted, runs);
}

// A program folder whose first episode has `pages` story pictures of
// 4000 x 3000 (a few distinct pictures repeated); the rest is the sample's.
QString makeLargePictures(const QString& dir, const QString& sample, int pages)
{
    for (const char* sub : {"Listen", "Toene"})
        QFile::link(joinPath(sample, QLatin1String(sub)), joinPath(dir, QLatin1String(sub)));
    const QString bilder = joinPath(dir, QStringLiteral("Bilder"));
    QDir().mkpath(bilder);
    const int distinct = 4;
    QRandomGenerator rng(4000);
    for (int n = 0; n < distinct; ++n) {
        QImage img(4000, 3000, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, 3000);
        sky.setColorAt(0, QColor::fromHsv(200 + n * 10, 120, 250));
        sky.setColorAt(1, QColor::fromHsv(90 + n * 5, 160, 180));
        p.fillRect(img.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 400; ++k) {
            p.setBrush(QColor::fromHsv(rng.bounded(360), 80 + rng.bounded(170), 80 + rng.bounded(170)));
            p.setPen(QPen(Qt::black, 6));
            const int r = 40 + rng.bounded(300);
            p.drawEllipse(QPoint(rng.bounded(4000), rng.bounded(3000)), r, r * (50 + rng.bounded(100)) / 100);
        }
        p.end();
        img.save(joinPath(bilder, QStringLiteral("1streich-%1.jpg").arg(n + 1)), "JPG", 90);
    }
    for (int page = distinct + 1; page <= pages; ++page)
        QFile::copy(joinPath(bilder, QStringLiteral("1streich-%1.jpg").arg((page - 1) % distinct + 1)),
                    joinPath(bilder, QStringLiteral("1streich-%1.jpg").arg(page)));
    return dir;
}

QString screenConfig(const QString& dir)
{
    const QString path = dir + QStringLiteral("/screen.json");
    writeFileWhole(path, R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    return path;
}

// Start-up, login, the story viewer's pages, memory and sound requests.
void benchWindows(const QString& sample, bool startUp)
{
    ProgramState& g = G();
    QTemporaryDir tmp;
    // The start-up runs the program folder of this binary.
    Series start{"process start to start-up window", {}};
    if (startUp) {
        for (int i = 0; i < 9; ++i) {
            QTemporaryDir home;
            const double ms = startProcess(QCoreApplication::applicationFilePath(), home.path());
            if (ms >= 0)
                start.add(ms);
        }
    }
    report(start, 0);

    // A real run: a start verse is heard, then the login window; its first
    // activation loads the selection window and the exercise windows hidden.
    const QString lokal = tmp.path() + QStringLiteral("/Funkelhaus/Zappelbuben");
    restartOn(lokal, makeDataFolder(lokal, 1, 1));
    playToEnd(joinPath(g.Programmordner, QStringLiteral("Toene/LT/F2.mp3")));
    Series loginOne{"login to selection window (1 child)", {}};
    loginSeries(loginOne, 10);
    login(0);
    idle(200);
    const double afterLogin = residentMiB();
    report(loginOne, 100);
    reportMemory("memory after login, every window loaded", afterLogin, 70, "<= 70 MiB");

    Series open{"opening the story viewer", {}};
    Series openWarm{"opening it again", {}};
    Series turn{"page turn, sample pictures", {}};
    pageThrough({0, 1, 2, 3, 4, 5, 6}, 3, &open, &openWarm, turn);
    idle(200);
    const double afterPaging = residentMiB();
    report(open, 100);
    report(openWarm, 100);
    report(turn, 16, true);
    const QString tenAbove = QStringLiteral("<= %1 MiB (10 above login)").arg(afterLogin + 10, 0, 'f', 1);
    reportMemory("memory after paging all seven episodes", afterPaging, afterLogin + 10, qPrintable(tenAbove));

    {
        QTemporaryDir large;
        g.Programmordner = makeLargePictures(large.path(), sample, kSeitenProStreich[0]);
        Series turnLarge{"page turn, 4000 x 3000 pictures", {}};
        pageThrough({0}, 4, nullptr, nullptr, turnLarge);
        idle(200);
        const double afterLarge = residentMiB();
        report(turnLarge, 16, true);
        reportMemory("memory after paging 4000 x 3000 pictures", afterLarge, afterLogin + 10, qPrintable(tenAbove));
        g.Programmordner = sample;
    }
    // A child clicking through narration: every sound request starts a new
    // sound; memory must not grow with their number.
    {
        QStringList sounds;
        QDirIterator it(joinPath(g.Programmordner, QStringLiteral("Toene/S1")), {QStringLiteral("*.mp3")}, QDir::Files);
        while (it.hasNext() && sounds.size() < 300)
            sounds << it.next();
        Series request{"sound request (playSound returns)", {}};
        const double before = residentMiB();
        for (const QString& file : sounds) {
            QElapsedTimer t;
            t.start();
            playSound(file);
            request.add(t.nsecsElapsed() / 1e6);
            idle(30);
        }
        stopSound();
        idle(300);
        const double after = residentMiB();
        report(request, 16);
        const QString flat = QStringLiteral("<= %1 MiB (2 above before)").arg(before + 2, 0, 'f', 1);
        reportMemory(qPrintable(QStringLiteral("memory after %1 sounds").arg(sounds.size())), after, before + 2, qPrintable(flat));
    }
    logout();

}

} // namespace

int main(int argc, char** argv)
{
    // The children run with the environment this run gave them: the screen,
    // a temporary folder of the run's own.
    if (argc > 1 && qstrcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--requests-child") == 0)
        return requestsChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--lock-wait-child") == 0)
        return lockWaitChild(argc, argv);
    if (const int child = xChild(argc, argv); child >= 0)
        return child;
    // Everything the run makes lies in one folder, removed at its end: the
    // children end with _Exit, past the destructors of their temporary
    // folders, and the program under them may make its own.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/zpb_bench-XXXXXX"));
    if (!tmp.isValid()) {
        std::fprintf(stderr, "zpb_bench: no temporary folder in %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }
    const QString runTmp = tmp.path() + QStringLiteral("/tmp");
    QDir().mkpath(runTmp);
    qputenv("TMPDIR", QFile::encodeName(runTmp));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenConfig(tmp.path())).toLocal8Bit());
    SoundServer sound(tmp.path() + QStringLiteral("/pulse"));
    QApplication app(argc, argv);
    startLikeTheProgram();

    ProgramState& g = G();
    // "--requests [folder]": only the count of requests to the data folder.
    const bool requestsOnly = argc > 1 && qstrcmp(argv[1], "--requests") == 0;
    // "--lock-wait": only the requests of a wait for another workstation's lock.
    if (argc > 1 && qstrcmp(argv[1], "--lock-wait") == 0) {
        benchLockWait(QCoreApplication::applicationFilePath());
        return 0;
    }
    // "--x [folder]": only the figures on X.
    const bool xOnly = argc > 1 && qstrcmp(argv[1], "--x") == 0;
    // "--names [folder]": only the logins and names polls against the group's size.
    const bool namesOnly = argc > 1 && qstrcmp(argv[1], "--names") == 0;
    // "--pixmap-cache [folder]": only the memory series on X, Qt's pixmap cache as set and held to another size.
    const bool cacheOnly = argc > 1 && qstrcmp(argv[1], "--pixmap-cache") == 0;
    if (requestsOnly || xOnly || namesOnly || cacheOnly) {
        --argc;
        ++argv;
    }
    const QString sample = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : QCoreApplication::applicationDirPath();
    if (requestsOnly) {
        benchRequests(QCoreApplication::applicationFilePath(), sample);
        return 0;
    }
    if (cacheOnly) {
        pixmapCacheOnX(sample);
        return 0;
    }
    if (xOnly) {
        benchOnX(sample, argc <= 1 && !qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG"));
        return 0;
    }
    g.Programmordner = sample;
    if (!QFileInfo::exists(joinPath(g.Programmordner, QStringLiteral("Bilder/1streich-1.jpg")))) {
        std::fprintf(stderr, "zpb_bench: no sample content in %s (build the content first)\n", qPrintable(g.Programmordner));
        return 1;
    }
    setDefaultPlaybackFactory(createSoundPlayback);
    Forms::setModalBlocking(false);
    // Leaving the viewer grades; the message it may speak is not part of these figures.
    PageWindow::setGradingHook([] {});

    std::printf("zpb_bench: %s, screen %dx%d\n", qPrintable(g.Programmordner), QApplication::primaryScreen()->size().width(),
                QApplication::primaryScreen()->size().height());
    std::fflush(stdout);

    if (!namesOnly)
        benchWindows(sample, argc <= 1);

    // Logins and the names poll against the size of the group and of the data folder.
    struct Case {
        int children, records;
        const char* login;
        const char* poll;
    };
    const Case cases[] = {
        {10, 10, "login, 10 children", "names poll, 10 children, no change"},
        {1000, 1000, "login, 1,000 children", "names poll, 1,000 children, no change"},
        {10000, 10000, "login, 10,000 children", "names poll, 10,000 children, no change"},
        {10, 10000, "login, 10 children, 10,000 records", nullptr},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString caseLokal = root.path() + QStringLiteral("/Zappelbuben");
        restartOn(caseLokal, makeDataFolder(caseLokal, c.children, c.records));
        Series s{c.login, {}};
        loginSeries(s, 7);
        report(s, 100);
        if (c.poll) {
            Series poll{c.poll, {}};
            pollSeries(poll, 10);
            report(poll, 16);
            const QByteArray readName = QByteArray(c.poll).replace(", no change", ", changed, to the list painted");
            Series read{readName.constData(), {}};
            pollSeries(read, 10, true);
            report(read, 16);
        }
    }
    if (namesOnly)
        return 0;
    const QString lokal = tmp.path() + QStringLiteral("/Funkelhaus/Zappelbuben");
    restartOn(lokal, makeDataFolder(lokal, 1, 1));

    // The password check runs on the click of "OK": it must not freeze the dialog.
    Series password{"password check (OK in Passwort)", {}};
    const QString hashed = hashPassword(QStringLiteral("Quarz"));
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        verifyPassword(QStringLiteral("Quarz"), hashed);
        password.add(t.nsecsElapsed() / 1e6);
    }
    report(password, 500);
    benchRecordings();
    benchRequests(QCoreApplication::applicationFilePath(), sample);
    benchOnX(sample, argc <= 1);

    stopSound();
    Forms::unloadAll(true);
    return 0;
}
