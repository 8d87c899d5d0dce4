// Figures taken on the X platform, where a shown window holds a screen
// buffer: memory after the windows were used (started by calls), the real
// clicks (bench_clicks.cpp) and the start to the first window against a bare
// Qt window. They run in child processes of the benchmark on xcb (on a
// private Xvfb when no display is there).

#include "bench/bench_memory.h"

#include "bench/bench.h"
#include "bench/bench_clicks.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/media.h"
#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "startup/mp3player.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <ctime>

namespace zpb::bench {

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void idleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Proportional share of memory (shared libraries split among their users), MiB.
double proportionalMiB()
{
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Shared libraries mapped into this process.
QStringList mappedLibraries()
{
    QFile f(QStringLiteral("/proc/self/maps"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList libs;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int at = line.indexOf('/');
        if (at < 0 || !line.contains(".so"))
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(at));
        if (!libs.contains(path))
            libs << path;
    }
    return libs;
}

// Prints the clock and the number of libraries at the painted first window;
// with ZPB_BENCH_LIBS set, their list goes to that file.
[[noreturn]] void firstWindowPainted()
{
    const qint64 now = monotonicNs();
    const QStringList libs = mappedLibraries();
    const QString listFile = qEnvironmentVariable("ZPB_BENCH_LIBS");
    if (!listFile.isEmpty()) {
        QFile f(listFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(libs.join(QLatin1Char('\n')).toLocal8Bit() + '\n');
    }
    std::printf("%lld %lld\n", now, qint64(libs.size()));
    std::fflush(stdout);
    std::_Exit(0);
}

// ---- the data folder and the selection window ------------------------------


bool loginAndWait()
{
    Form1& f1 = Forms::get<Form1>();
    f1.Show();
    idleFor(300);
    f1.List1->setListIndex(0);
    f1.List2->setListIndex(0);
    f1.Command1_Click();
    idleFor(500);
    return Forms::get<Form2>().isVisible();
}

// Every slot of every episode open, so that no window refuses to start.
void openEverySlot()
{
    for (auto& episode : G().Spielstand)
        for (auto& slot : episode)
            if (slot[0] == 0)
                slot[0] = 1;
}

// Starts a slot from the selection window, looks at it, pages a little and
// leaves through its "zurück".
bool useSlot(int streich, int slot)
{
    ProgramState& g = G();
    g.Streich = int16_t(streich);
    g.Uebung = int16_t(slot);
    openEverySlot();
    Form2& f2 = Forms::get<Form2>();
    f2.Command1_Click();
    idleFor(400);
    Form* w = Forms::top();
    if (!w || w == &f2)
        return false;
    for (int i = 0; i < 3; ++i) {
        auto* next = w->findChild<QPushButton*>(QStringLiteral("Command3"));
        if (!next || !next->isVisible() || !next->isEnabled())
            break;
        next->click();
        idleFor(250);
    }
    if (auto* back = w->findChild<QPushButton*>(QStringLiteral("Command6")))
        back->click();
    else
        w->Hide();
    idleFor(400);
    // Whatever the leaving brought up (a message window) goes too.
    for (int i = 0; i < 3 && Forms::top() && Forms::top() != &f2; ++i) {
        Forms::top()->Hide();
        idleFor(200);
    }
    return Forms::top() == &f2;
}

// ---- large photographs ------------------------------------------------------

// A 5120 x 2880 picture with a photograph's detail: light falling across the
// scene, clouds of colour at several scales and the grain of a sensor, so
// that it compresses as a photograph does and not as a drawing.
QImage photograph(quint32 seed)
{
    constexpr int W = 5120, H = 2880;
    QRandomGenerator rng(seed);
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient light(0, 0, W * 0.3, H);
    light.setColorAt(0, QColor::fromHsv(int(190 + seed * 17 % 40), 90, 235));
    light.setColorAt(0.55, QColor::fromHsv(int(40 + seed * 11 % 30), 110, 170));
    light.setColorAt(1, QColor::fromHsv(int(90 + seed * 7 % 40), 150, 90));
    p.fillRect(img.rect(), light);
    // Colour clouds: small random fields blown up smoothly, coarse to fine.
    const QSize fields[] = {{16, 9}, {80, 45}, {400, 225}, {1280, 720}};
    const double opacity[] = {0.45, 0.35, 0.25, 0.18};
    for (int k = 0; k < 4; ++k) {
        QImage field(fields[k], QImage::Format_RGB32);
        for (int y = 0; y < field.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(field.scanLine(y));
            for (int x = 0; x < field.width(); ++x)
                line[x] = QColor::fromHsv(rng.bounded(360), 60 + rng.bounded(160), 40 + rng.bounded(215)).rgb();
        }
        p.setOpacity(opacity[k]);
        p.drawImage(img.rect(), field.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    p.end();
    // Grain.
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        quint32 s = rng.generate();
        for (int x = 0; x < W; ++x) {
            s = s * 1664525u + 1013904223u;
            const int n = int((s >> 24) % 21) - 10;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// A program folder whose first episode shows photographs (four distinct
// ones in turn); sounds and lists are the sample's.
QString makePhotographFolder(const QString& dir, const QString& sample)
{
    for (const char* sub : {"Listen", "Toene"})
        QFile::link(joinPath(sample, QLatin1String(sub)), joinPath(dir, QLatin1String(sub)));
    const QString bilder = joinPath(dir, QStringLiteral("Bilder"));
    QDir().mkpath(bilder);
    // The other episodes' pictures stay the sample's.
    for (const QFileInfo& fi : QDir(joinPath(sample, QStringLiteral("Bilder"))).entryInfoList(QDir::Files))
        if (!fi.fileName().startsWith(QLatin1String("1streich-")))
            QFile::link(fi.absoluteFilePath(), joinPath(bilder, fi.fileName()));
    const int distinct = 4;
    qint64 bytes = 0;
    for (int n = 1; n <= distinct; ++n) {
        const QString file = joinPath(bilder, QStringLiteral("1streich-%1.jpg").arg(n));
        photograph(quint32(n)).save(file, "JPG", 90);
        bytes += QFileInfo(file).size();
    }
    for (int page = distinct + 1; page <= kSeitenProStreich[0]; ++page)
        QFile::copy(joinPath(bilder, QStringLiteral("1streich-%1.jpg").arg((page - 1) % distinct + 1)),
                    joinPath(bilder, QStringLiteral("1streich-%1.jpg").arg(page)));
    std::printf("  (photographs: 5120 x 2880 JPEG, %.1f MB each on average)\n", bytes / double(distinct) / 1e6);
    std::fflush(stdout);
    return dir;
}

// ---- the child on X -----------------------------------------------------------

int memoryAfterWindows(int argc, char** argv)
{
    QApplication app(argc, argv);
    startLikeTheProgram();
    ProgramState& g = G();
    const QString sample = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath();
    g.Programmordner = sample;
    setDefaultPlaybackFactory(createSoundPlayback);
    Forms::setModalBlocking(false);
    PageWindow::setGradingHook([] {});
    setMessageAnswerer([](const ShownMessage&) { return vbOK; });
    QTemporaryDir tmp;
    makeData(tmp.path() + QStringLiteral("/Funkelhaus/Zappelbuben"));
    std::printf("on %s, screen %dx%d\n", qPrintable(QGuiApplication::platformName()),
                QGuiApplication::primaryScreen()->size().width(), QGuiApplication::primaryScreen()->size().height());

    if (!loginAndWait()) {
        std::printf("the login did not reach the selection window\n");
        return 1;
    }
    // The login window, left, gives its buffer back a second later.
    idleFor(1500);
    const double login = residentMiB();
    std::printf("%-44s %7.1f MiB  (PSS %.1f)  goal <= 70 MiB: %s (load %.1f)\n", "memory after login", login, proportionalMiB(),
                verdict(login, 70), loadAverage());

    // The story viewer, a reading window, the rhyme window, the recording window.
    bool ok = true;
    for (int slot : {0, 1, 11, 10})
        ok = useSlot(0, slot) && ok;
    // A window gives its buffer back a second after it was left.
    idleFor(1500);
    const double four = residentMiB();
    std::printf("%-44s %7.1f MiB  (login %+.1f)  goal login + 10 MiB: %s (load %.1f)%s\n", "memory after four kinds of window, by calls",
                four, four - login, verdict(four, login + 10), loadAverage(), ok ? "" : "  (a window did not come back)");

    // ZPB_BENCH_SLOTS set: what each kind of window left behind, one by one.
    const bool perSlot = qEnvironmentVariableIsSet("ZPB_BENCH_SLOTS");
    QStringList notBack;
    for (int slot = 0; slot < kSlots; ++slot) {
        const double before = perSlot ? residentMiB() : 0;
        const struct mallinfo2 heapBefore = mallinfo2();
        if (!useSlot(0, slot)) {
            ok = false;
            notBack << QString::number(slot);
        }
        if (perSlot) {
            idleFor(1500);
            const struct mallinfo2 heap = mallinfo2();
            std::printf("  slot %2d: %+6.2f MiB (heap in use %+6.2f MiB, heap held %+6.2f MiB, mapped %+6.2f MiB)\n", slot,
                        residentMiB() - before, (double(heap.uordblks) - double(heapBefore.uordblks)) / 1048576.0,
                        (double(heap.arena) - double(heapBefore.arena)) / 1048576.0,
                        (double(heap.hblkhd) - double(heapBefore.hblkhd)) / 1048576.0);
        }
    }
    idleFor(1500);
    const double every = residentMiB();
    std::printf("%-44s %7.1f MiB  (login %+.1f)  goal login + 10 MiB: %s (load %.1f)%s\n", "memory after every kind of window, by calls",
                every, every - login, verdict(every, login + 10), loadAverage(),
                ok ? "" : qPrintable(QStringLiteral("  (did not come back: slot %1)").arg(notBack.join(QStringLiteral(", ")))));
    std::fflush(stdout);

    stopSound();
    std::fflush(stdout);
    std::_Exit(0);
}

int firstWindow(int argc, char** argv)
{
    startUpToFirstWindow(argc, argv, firstWindowPainted);
}

// An X server for the children: the session's, else a private Xvfb.
class XServer {
public:
    XServer()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            display = qEnvironmentVariable("DISPLAY");
            return;
        }
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(5000))
            return;
        QElapsedTimer t;
        t.start();
        while (!m_xvfb.canReadLine() && t.elapsed() < 10000)
            m_xvfb.waitForReadyRead(200);
        const QString n = QString::fromLatin1(m_xvfb.readLine()).trimmed();
        if (!n.isEmpty())
            display = QLatin1Char(':') + n;
    }
    ~XServer()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }
    QString display;

private:
    QProcess m_xvfb;
};

QProcessEnvironment onX(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

// Process start to the painted first window: milliseconds and libraries.
std::pair<double, int> startOnX(const QString& program, const QStringList& args, const QString& display, const QString& home)
{
    QProcess p;
    QProcessEnvironment env = onX(display);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    const qint64 t0 = monotonicNs();
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {-1, 0};
    const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    bool ok = false;
    const qint64 t1 = out.value(0).toLongLong(&ok);
    return {ok ? (t1 - t0) / 1e6 : -1, out.value(1).toInt()};
}

} // namespace

int xChild(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--x-memory-child") == 0)
        return memoryAfterWindows(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--x-first-window-child") == 0)
        return firstWindow(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--x-click-child") == 0)
        return clickChild(argc, argv);
    return -1;
}

void benchOnX(const QString& sample, bool startUp)
{
    XServer x;
    if (x.display.isEmpty()) {
        std::printf("no X display and no Xvfb: the figures on X are not measured\n");
        std::fflush(stdout);
        return;
    }
    const QString self = QCoreApplication::applicationFilePath();
    if (startUp) {
        // Pairs run back to back, under the same load, each time the other
        // one first; the first pair only fills the disk cache. The ratio is
        // the median of the pairs' ratios.
        const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/zpb_bench_bare");
        Series ours{"start to the first window, on X", {}};
        Series plain{"start to a bare Qt window, on X", {}};
        Series ratios{"start-up ratio", {}};
        int ourLibs = 0, plainLibs = 0;
        for (int i = 0; i < 12; ++i) {
            QTemporaryDir home;
            auto runOurs = [&] { return startOnX(self, {QStringLiteral("--x-first-window-child")}, x.display, home.path()); };
            auto runBare = [&] { return startOnX(bare, {}, x.display, home.path()); };
            std::pair<double, int> a, b;
            if (i % 2 == 0) {
                a = runOurs();
                b = runBare();
            } else {
                b = runBare();
                a = runOurs();
            }
            if (i == 0 || a.first < 0 || b.first < 0)
                continue;
            ours.add(a.first);
            plain.add(b.first);
            ratios.add(a.first / b.first);
            ourLibs = a.second;
            plainLibs = b.second;
        }
        report(ours, 0);
        report(plain, 0);
        if (!ratios.ms.empty()) {
            const double ratio = median(ratios.ms);
            std::printf("%-44s %7.2f  (%zu alternating pairs, from %.2f to %.2f)  goal <= 1.3: %s%s\n",
                        "  start-up ratio to the bare Qt window", ratio, ratios.ms.size(),
                        *std::min_element(ratios.ms.begin(), ratios.ms.end()),
                        *std::max_element(ratios.ms.begin(), ratios.ms.end()), verdict(ratio, 1.3), loadText(ratios).constData());
            std::printf("%-44s %d (bare Qt window %d)\n", "  libraries mapped at the first window", ourLibs, plainLibs);
        }
        std::fflush(stdout);
    }
    {
        // ZPB_BENCH_DEBUG: the clicks of the story viewer alone.
        const bool debug = qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG");
        QTemporaryDir photos;
        benchClicks(x.display, sample, debug ? QString() : makePhotographFolder(photos.path(), sample));
    }
    if (qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG"))
        return;
    QProcess child;
    child.setProcessEnvironment(onX(x.display));
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(self, {QStringLiteral("--x-memory-child"), sample});
    if (!child.waitForFinished(600000))
        child.kill();
}

void pixmapCacheOnX(const QString& sample)
{
    XServer x;
    if (x.display.isEmpty()) {
        std::printf("no X display and no Xvfb: the figures on X are not measured\n");
        std::fflush(stdout);
        return;
    }
    benchPixmapCache(x.display, sample, 2);
}

void makeData(const QString& lokal)
{
    const QString data = lokal + QStringLiteral("/Daten");
    QDir().mkpath(data + QStringLiteral("/Memo"));
    for (int i = 1; i <= kEpisodes; ++i)
        QDir().mkpath(data + QStringLiteral("/Sound/S%1").arg(i));
    writeLines(data + QStringLiteral("/Gruppen.lst"), {QStringLiteral("Klasse 1")});
    writeLines(data + QStringLiteral("/Klasse 1.txt"), {QStringLiteral("Kind")});
    writeLines(data + QStringLiteral("/Anmeldung.dat"), {QStringLiteral(" 1 ")});
    ProgramState& g = G();
    g.Lokalordner = lokal;
    g.Speicherpfad = data;
}

} // namespace zpb::bench
