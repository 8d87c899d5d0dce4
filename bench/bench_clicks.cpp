// What a child sees, measured from outside the window: this process presses
// the mouse button through XTEST where the program says its button is, and
// another X connection watches the windows mapped and the screen's content.
// A figure ends at the last change of the screen after which it stayed the
// same for 400 ms (a screen grab's time is the resolution).

#include "bench/bench_clicks.h"

#include "bench/bench.h"
#include "bench/bench_memory.h"
#include "bench/xwatch.h"
#include "reading/pagewindow.h"
#include "selection/form2.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <utility>
#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace zpb::bench {

namespace {

// The CPU time the windows' painting took (their update requests and
// exposes, with all they paint), in ms since the last "painted".
double paintCpuMs = 0;

void reply(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// "pos x y": the centre of the visible widget of that name in the window on top.
QByteArray position(const QString& name)
{
    Form* top = Forms::top();
    QWidget* w = top ? top->findChild<QWidget*>(name) : nullptr;
    if (!w || !w->isVisible())
        return "none";
    const QPoint c = w->mapToGlobal(w->rect().center());
    return "pos " + QByteArray::number(c.x()) + ' ' + QByteArray::number(c.y());
}

void command(const QByteArray& line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray& what = words.value(0);
    if (what == "unlock") {
        // Every exercise open to the child, as after a teacher's unlocking:
        // no window refuses to start.
        for (auto& episode : G().Spielstand)
            for (auto& slot : episode)
                if (slot[0] == 0)
                    slot[0] = 1;
        reply("ok");
    } else if (what == "row") {
        // "row LIST N": the centre of row N of that list in the window on top.
        Form* top = Forms::top();
        auto* list = top ? top->findChild<QListWidget*>(QString::fromLatin1(words.value(1))) : nullptr;
        const int row = words.value(2).toInt();
        if (!list || !list->isVisible() || row < 0 || row >= list->count())
            return reply("none");
        const QPoint c = list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
        reply("pos " + QByteArray::number(c.x()) + ' ' + QByteArray::number(c.y()));
    } else if (what == "painted") {
        // The painting's CPU time since the last question, in ms.
        reply("painted " + QByteArray::number(std::exchange(paintCpuMs, 0.0), 'f', 3));
    } else if (what == "cache") {
        // Qt's pixmap cache: MiB in use (rounded up) and its limit in KiB.
        const PixmapCacheUse use = pixmapCacheUse();
        reply("cache " + QByteArray::number(use.usedMiB) + ' ' + QByteArray::number(use.limitKiB));
    } else if (what == "pos") {
        // "pos NAME [WINDOW]": only when that window is on top.
        Form* top = Forms::top();
        if (words.size() > 2 && (!top || top->objectName().toLatin1() != words.value(2)))
            return reply("none");
        reply(position(QString::fromLatin1(words.value(1))));
    } else if (what == "hide") {
        // A window without a "zurück" of its own, left as its close box would.
        Form* top = Forms::top();
        if (top && top != &Forms::get<Form2>())
            top->Hide();
        reply("ok");
    } else if (what == "top") {
        Form* top = Forms::top();
        reply(top ? top->objectName().toLatin1() : QByteArray("none"));
    } else if (what == "quit") {
        std::fflush(stdout);
        std::_Exit(0);
    } else {
        reply("?");
    }
}

double threadCpuMs()
{
    timespec c{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
    return c.tv_sec * 1e3 + c.tv_nsec / 1e6;
}

// Times the painting; with ZPB_BENCH_DEBUG every event that took a while,
// and the windows' show, expose and paint, within a second after a press, on stderr.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override
    {
        static const bool debug = qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG");
        const QEvent::Type t = e->type();
        const bool paint = t == QEvent::UpdateRequest || t == QEvent::Expose;
        // A paint within a paint is counted with the outer one.
        const double paintStart = paint && m_paintDepth++ == 0 ? threadCpuMs() : -1;
        const bool r = debug ? notifyTimed(receiver, e) : QApplication::notify(receiver, e);
        if (paint && --m_paintDepth == 0)
            paintCpuMs += threadCpuMs() - paintStart;
        return r;
    }

private:
    bool notifyTimed(QObject* receiver, QEvent* e)
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress && receiver->isWidgetType())
            m_press.start();
        const qint64 at = m_press.isValid() ? m_press.nsecsElapsed() : -1;
        // The receiver may be gone after its event (a deferred delete).
        const bool window = receiver->isWindowType() || (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow());
        const QByteArray who = QByteArray(receiver->metaObject()->className()) + ' ' + receiver->objectName().toUtf8();
        QElapsedTimer took;
        took.start();
        const double c0 = threadCpuMs();
        const bool r = QApplication::notify(receiver, e);
        const double cpu = threadCpuMs() - c0;
        const double ms = took.nsecsElapsed() / 1e6;
        if (at >= 0 && at < 1000000000LL) {
            const bool shown = t == QEvent::Show || t == QEvent::Expose || t == QEvent::UpdateRequest || t == QEvent::Paint ||
                               t == QEvent::PlatformSurface || t == QEvent::WinIdChange;
            if (ms >= 2 || (window && shown) || t == QEvent::Paint)
                std::fprintf(stderr, "  %7.1f +%6.1f ms (cpu %6.1f) %s %d\n", at / 1e6, ms, cpu, who.constData(), int(t));
        }
        return r;
    }

    QElapsedTimer m_press;
    int m_paintDepth = 0;
};

} // namespace

int clickChild(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG"))
        std::signal(SIGSEGV, [](int) {
            void* frames[64];
            backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
            std::_Exit(11);
        });
    TimedApplication app(argc, argv);
    startLikeTheProgram();
    ProgramState& g = G();
    g.Programmordner = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath();
    setDefaultPlaybackFactory(createSoundPlayback);
    // Leaving grades; a praise window would stand over the next click
    // (kept where memory is measured as a child uses the program).
    if (!qEnvironmentVariableIsSet("ZPB_BENCH_PRAISE"))
        PageWindow::setGradingHook([] {});
    QTemporaryDir tmp;
    makeData(tmp.path() + QStringLiteral("/Zappelbuben"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            std::_Exit(0);
        pending.append(buf, n);
        for (int nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            command(line);
        }
    });
    // The login as a child does it; windows modal as in the program.
    QTimer::singleShot(0, [] {
        Form1& f1 = Forms::get<Form1>();
        f1.Show();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        f1.List1->setListIndex(0);
        f1.List2->setListIndex(0);
        f1.Command1_Click();
        reply(Forms::get<Form2>().isVisible() ? "ready" : "no login");
    });
    return app.exec();
}

namespace {

// The column button over an exercise slot: "schnuppern", "üben", "können", "Extras".
QByteArray columnButton(int slot) { return "Command" + QByteArray::number(2 + (slot < 15 ? slot / 5 : 3)); }

class Driver {
public:
    Driver(QProcess& child, XWatch& x) : m_child(child), m_x(x) {}

    QByteArray ask(const QByteArray& line)
    {
        m_child.write(line + '\n');
        m_child.waitForBytesWritten(1000);
        const QByteArray answer = readLine();
        static const bool debug = qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG");
        if (debug)
            std::fprintf(stderr, "%s -> %s\n", line.constData(), answer.constData());
        return answer;
    }
    QByteArray readLine(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!m_child.canReadLine() && t.elapsed() < ms && m_child.state() == QProcess::Running)
            m_child.waitForReadyRead(100);
        return m_child.readLine().trimmed();
    }
    // Clicks where the program says the thing asked for is ("pos NAME
    // [WINDOW]", "row LIST N"); nothing when it is not there. `paint`: the
    // CPU time the program painted from the press on (its hover before not
    // counted) is added to it.
    XWatch::Seen click(const QByteArray& where, Series* paint = nullptr)
    {
        const QList<QByteArray> w = ask(where).split(' ');
        if (w.value(0) != "pos")
            return {};
        const int x = w.value(1).toInt(), y = w.value(2).toInt();
        if (paint) {
            m_x.hover(x, y);
            ask("painted");
        }
        const XWatch::Seen seen = m_x.click(x, y);
        if (paint && seen.settledMs >= 0) {
            const QList<QByteArray> p = ask("painted").split(' ');
            if (p.value(0) == "painted")
                paint->add(p.value(1).toDouble());
        }
        if (qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG"))
            std::fprintf(stderr, "    seen: mapped %.1f settled %.1f ms\n", seen.mappedMs, seen.settledMs);
        return seen;
    }
    // Chooses an exercise in the selection window as a child does: the
    // button of its column (always when `pressColumn`, else when its column
    // is not open), then its label. Returns what the column button's click
    // brought (nothing seen when it was not pressed).
    XWatch::Seen choose(int slot, bool pressColumn, Series* columnPaint = nullptr)
    {
        const QByteArray label = "pos Label2_" + QByteArray::number(slot) + " Form2";
        XWatch::Seen column;
        if (pressColumn || ask(label) == "none")
            column = click("pos " + columnButton(slot) + " Form2", columnPaint);
        click(label);
        return column;
    }
    // Qt's pixmap cache in the program: MiB in use, rounded up (-1 when
    // unknown), and its limit in MiB.
    std::pair<double, double> pixmapCache()
    {
        const QList<QByteArray> w = ask("cache").split(' ');
        return {w.value(0) == "cache" ? w.value(1).toDouble() : -1.0, w.value(2).toInt() / 1024.0};
    }

private:
    QProcess& m_child;
    XWatch& m_x;
};

// The program on X in a child process, logged in at the selection window
// with every exercise open and the first episode chosen by a click. False,
// with a line for the figure `what`, when it did not get there.
// `cacheKiB` >= 0: Qt's pixmap cache held to that size.
bool startClickChild(QProcess& child, Driver& drive, const QString& display, const QString& sample, bool praise,
                     const char* what, int cacheKiB = -1)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    if (praise)
        env.insert(QStringLiteral("ZPB_BENCH_PRAISE"), QStringLiteral("1"));
    if (cacheKiB >= 0)
        env.insert(QStringLiteral("ZPB_BENCH_PIXMAP_CACHE_KB"), QString::number(cacheKiB));
    child.setProcessEnvironment(env);
    if (!qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG"))
        child.setStandardErrorFile(QProcess::nullDevice());
    else
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--x-click-child"), sample});
    if (child.waitForStarted(10000) && drive.readLine(30000) == "ready" && drive.ask("unlock") == "ok" &&
        drive.click("row List1 0").settledMs >= 0)
        return true;
    std::printf("%-44s not measured (the login on X failed)\n", what);
    std::fflush(stdout);
    child.kill();
    child.waitForFinished(3000);
    return false;
}

void quit(QProcess& child)
{
    child.write("quit\n");
    child.waitForFinished(5000);
}

// Memory after every kind of exercise window once, chosen by its column's
// button and its label, opened and left by real clicks with the praise
// window on, 1.5 s and 11.5 s after, with Qt's pixmap cache held to
// `cacheKiB`; how much of it is that cache. The column buttons' and the
// exercise windows' page turns as seen on the screen go to `column` and `pages`.
struct PaintTimes {
    Series column, columnPaint, open, openPaint, pages, pagesPaint;
};

void clickMemory(XWatch& x, const QString& display, const QString& sample, int cacheKiB, PaintTimes& times)
{
    const QByteArray what = "memory, real clicks, pixmap cache " + QByteArray::number(cacheKiB / 1024.0, 'g', 3) + " MiB";
    QProcess child;
    Driver drive(child, x);
    if (!startClickChild(child, drive, display, sample, true, what.constData(), cacheKiB))
        return;
    const qint64 pid = child.processId();
    // The login window gives its buffer back a second after it was left.
    QThread::msleep(1500);
    const double login = residentMiB(pid);
    const double cacheLogin = drive.pixmapCache().first;
    QStringList notOpened;
    for (int slot = 0; slot < kSlots; ++slot) {
        const XWatch::Seen pressed = drive.choose(slot, true, &times.columnPaint);
        if (pressed.settledMs >= 0)
            times.column.add(pressed.settledMs);
        const XWatch::Seen open = drive.click("pos Command1 Form2", &times.openPaint);
        if (open.settledMs >= 0)
            times.open.add(open.settledMs);
        const QByteArray top = drive.ask("top");
        if (child.state() != QProcess::Running) {
            std::printf("  the program ended at slot %d (exit status %d, code %d)\n", slot, int(child.exitStatus()), child.exitCode());
            break;
        }
        if (open.settledMs < 0 || top == "Form2" || top == "none") {
            notOpened << QString::number(slot);
            continue;
        }
        for (int page = 0; page < 3; ++page) {
            const size_t painted = times.pagesPaint.ms.size();
            const XWatch::Seen turn = drive.click("pos Command3 " + top, &times.pagesPaint);
            if (turn.settledMs < 0)
                break;
            times.pages.add(turn.settledMs);
            if (qEnvironmentVariableIsSet("ZPB_BENCH_SLOTS"))
                std::printf("  slot %2d (%s): page turn %d settled %.1f ms, painting %.1f ms\n", slot, top.constData(), page + 1,
                            turn.settledMs, times.pagesPaint.ms.size() > painted ? times.pagesPaint.ms.back() : -1.0);
        }
        if (drive.click("pos Command6 " + top).settledMs < 0)
            drive.ask("hide");
        // The praise or reproach after it: its "weiter".
        for (int i = 0; i < 4; ++i) {
            const QByteArray now = drive.ask("top");
            if (now == "Form2" || now == "none")
                break;
            if (now != "Meldung" || drive.click("pos Command1 Meldung").settledMs < 0)
                drive.ask("hide");
        }
        x.settle(300);
        // ZPB_BENCH_SLOTS set: what each kind of window left behind.
        if (qEnvironmentVariableIsSet("ZPB_BENCH_SLOTS")) {
            QThread::msleep(1500);
            std::printf("  slot %2d (%s): login %+6.2f MiB, pixmap cache %.0f MiB\n", slot, top.constData(),
                        residentMiB(pid) - login, drive.pixmapCache().first);
            std::fflush(stdout);
        }
    }
    QThread::msleep(1500);
    const double soon = residentMiB(pid);
    const double cacheSoon = drive.pixmapCache().first;
    QThread::msleep(10000);
    const double later = residentMiB(pid);
    const double cacheLater = drive.pixmapCache().first;
    const double load = loadAverage();
    std::printf("%-44s %7.1f MiB  (of it the pixmap cache %.0f MiB)\n", (what + ": login").constData(), login, cacheLogin);
    std::printf("%-44s %7.1f MiB  (login %+.1f; the pixmap cache %.0f MiB, %+.0f)  goal login + 10 MiB: %s (load %.1f)%s\n",
                "  every kind of window once, 1.5 s after", soon, soon - login, cacheSoon, cacheSoon - cacheLogin,
                verdict(soon, login + 10), load,
                notOpened.isEmpty() ? "" : qPrintable(QStringLiteral("  (did not open: slot %1)").arg(notOpened.join(QStringLiteral(", ")))));
    std::printf("%-44s %7.1f MiB  (login %+.1f; the pixmap cache %.0f MiB, %+.0f)\n", "  the same, 11.5 s after", later, later - login,
                cacheLater, cacheLater - cacheLogin);
    std::fflush(stdout);
    quit(child);
}

// The memory series with Qt's pixmap cache as the program sets it and held
// to another size, `rounds` times each in turn (under the same load), and
// the column buttons' and page turns' times of each setting.
void compareCacheLimits(XWatch& x, const QString& display, const QString& sample, int rounds)
{
    const int limits[] = {programPixmapCacheKiB(), comparedPixmapCacheKiB()};
    QByteArray names[2][6];
    PaintTimes times[2];
    for (int k = 0; k < 2; ++k) {
        const QByteArray mib = ", cache " + QByteArray::number(limits[k] / 1024.0, 'g', 3) + " MiB";
        names[k][0] = "click: column button" + mib;
        names[k][1] = "  its painting, CPU" + mib;
        names[k][2] = "click: opening an exercise window" + mib;
        names[k][3] = "  its painting, CPU" + mib;
        names[k][4] = "click: page turn, exercise windows" + mib;
        names[k][5] = "  its painting, CPU" + mib;
        Series* all[] = {&times[k].column, &times[k].columnPaint, &times[k].open, &times[k].openPaint, &times[k].pages, &times[k].pagesPaint};
        for (int n = 0; n < 6; ++n)
            all[n]->name = names[k][n].constData();
    }
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k)
            clickMemory(x, display, sample, limits[k], times[k]);
    for (int k = 0; k < 2; ++k) {
        report(times[k].column, 0, true);
        report(times[k].columnPaint, 0, true);
        report(times[k].open, 100);
        report(times[k].openPaint, 0, true);
        report(times[k].pages, 33, true);
        report(times[k].pagesPaint, 0, true);
    }
}

// Page turns through 5120 x 2880 photographs at a child's pace, click to the
// screen settled.
void clickPhotographs(XWatch& x, const QString& display, const QString& photos)
{
    Series turns{"click: page turn, 5120 x 2880 photographs", {}};
    QProcess child;
    Driver drive(child, x);
    if (!startClickChild(child, drive, display, photos, false, turns.name))
        return;
    drive.choose(0, true);
    for (int pass = 0; pass < 2; ++pass) {
        if (drive.click("pos Command1 Form2").settledMs < 0)
            break;
        for (int page = 0; page < 40; ++page) {
            const XWatch::Seen t = drive.click("pos Command3 Form3");
            if (t.settledMs < 0)
                break;
            turns.add(t.settledMs);
        }
        drive.click("pos Command6 Form3");
        // The window gives its pictures back before the next pass.
        QThread::msleep(2500);
    }
    report(turns, 33, true);
    quit(child);
}

} // namespace

void benchClicks(const QString& display, const QString& sample, const QString& photos)
{
    XWatch x(display.toStdString());
    if (!x.ok()) {
        std::printf("%-44s not measured (no XTEST or MIT-SHM on %s)\n", "real clicks on X", qPrintable(display));
        std::fflush(stdout);
        return;
    }
    QProcess child;
    Driver drive(child, x);
    if (!startClickChild(child, drive, display, sample, false, "real clicks on X"))
        return;
    x.settle(500);

    Series mapFirst{"click: story viewer, first opening, mapped", {}};
    Series first{"click: story viewer, first opening, settled", {}};
    Series mapAtOnce{"click: opened again at once, mapped", {}};
    Series atOnce{"click: opened again at once, settled", {}};
    Series mapLater{"click: opened again after 2.5 s, mapped", {}};
    Series later{"click: opened again after 2.5 s, settled", {}};
    Series mapLaterButton{"  the same, start button only, mapped", {}};
    Series laterButton{"  the same, start button only, settled", {}};
    Series turns{"click: page turn, settled", {}};
    Series leave{"click: \"zurueck\" to the selection window", {}};

    auto add = [](Series& map, Series& settled, const XWatch::Seen& s) {
        if (s.mappedMs >= 0)
            map.add(s.mappedMs);
        if (s.settledMs >= 0)
            settled.add(s.settledMs);
    };
    auto back = [&] {
        const XWatch::Seen s = drive.click("pos Command6 Form3");
        if (s.settledMs >= 0)
            leave.add(s.settledMs);
    };
    for (int round = 0; round < 9; ++round) {
        // After the first opening: the exercise chosen again by its label,
        // or its start button, still there, pressed again.
        const bool chooseAgain = round % 2 == 0;
        if (chooseAgain)
            drive.choose(0, round == 0);
        // ZPB_BENCH_PERF=FILE: a profile (perf record) of the first opening
        // again after the window gave its platform window back.
        QProcess perf;
        if (round == 2 && qEnvironmentVariableIsSet("ZPB_BENCH_PERF")) {
            perf.start(QStringLiteral("perf"), {QStringLiteral("record"), QStringLiteral("-F"), QStringLiteral("4000"),
                                                QStringLiteral("--call-graph"), QStringLiteral("dwarf,16384"), QStringLiteral("-o"),
                                                qEnvironmentVariable("ZPB_BENCH_PERF"), QStringLiteral("-p"),
                                                QString::number(child.processId())});
            perf.waitForStarted();
            QThread::msleep(500);
        }
        const XWatch::Seen open = drive.click("pos Command1 Form2");
        if (perf.state() == QProcess::Running) {
            ::kill(pid_t(perf.processId()), SIGINT);
            perf.waitForFinished(20000);
        }
        if (round == 0)
            add(mapFirst, first, open);
        else if (chooseAgain)
            add(mapLater, later, open);
        else
            add(mapLaterButton, laterButton, open);
        // Pages at a child's pace: the next click once the page has stood a while.
        if (round < 3) {
            for (int page = 0; page < 40; ++page) {
                const XWatch::Seen t = drive.click("pos Command3 Form3");
                if (t.settledMs < 0)
                    break;
                turns.add(t.settledMs);
            }
        }
        // Back, and in again before the window gave its platform window back
        // (a second after it was left): its start button is still there. A
        // click sooner than the double-click interval would be swallowed.
        back();
        add(mapAtOnce, atOnce, drive.click("pos Command1 Form2"));
        back();
        // A child looking at the selection window: the window gives its buffer back.
        QThread::msleep(2500);
    }
    std::printf("  (real clicks through XTEST, screen grab every %.1f ms)\n", x.grabMs());
    report(mapFirst, 0);
    report(first, 100);
    report(mapAtOnce, 0);
    report(atOnce, 100);
    report(mapLater, 0);
    report(later, 100);
    report(mapLaterButton, 0);
    report(laterButton, 100);
    report(turns, 33, true);
    report(leave, 100);
    quit(child);
    if (!photos.isEmpty())
        clickPhotographs(x, display, photos);
    compareCacheLimits(x, display, sample, 1);
}

void benchPixmapCache(const QString& display, const QString& sample, int rounds)
{
    XWatch x(display.toStdString());
    if (!x.ok()) {
        std::printf("%-44s not measured (no XTEST or MIT-SHM on %s)\n", "real clicks on X", qPrintable(display));
        std::fflush(stdout);
        return;
    }
    compareCacheLimits(x, display, sample, rounds);
}

} // namespace zpb::bench
