// File-system requests to the data folder, as a network share would answer
// them one round trip each: this binary runs again under strace, does a
// login, a grading save, a logout and an idle minute at the login and at the
// selection window, and marks each phase with a lookup of a path that names
// it. A second run waits five seconds for a record's short lock that another
// workstation holds, as a login does. A request is a call that names a path inside the data folder (opening,
// looking up, creating, renaming or deleting), a listing of one of its folders
// or a status read of a file of it already open; reads and writes on a file
// already open are not counted.

#include "bench/bench_requests.h"

#include "selection/form2.h"
#include "shared/lock/filelock.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace zpb {

namespace {

const char* const kMarker = "/zpb-bench-phase/";
const int kIdleMs = 60000; // an idle minute

void mark(const char* phase)
{
    ::access((QByteArray(kMarker) + phase).constData(), F_OK);
}

void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A group of 30 children, each with a record, and the first child's recordings
// of the first episode.
void makeData(const QString& data)
{
    QDir().mkpath(data + QStringLiteral("/Memo"));
    for (int i = 1; i <= kEpisodes; ++i)
        QDir().mkpath(data + QStringLiteral("/Sound/S%1").arg(i));
    writeLines(data + QStringLiteral("/Gruppen.lst"), {QStringLiteral("Klasse 1")});
    QStringList names;
    for (int i = 1; i <= 30; ++i)
        names << QStringLiteral("Kind %1").arg(i);
    writeLines(data + QStringLiteral("/Klasse 1.txt"), names);
    writeLines(data + QStringLiteral("/Anmeldung.dat"), {QStringLiteral(" 1 ")});
    QStringList record;
    for (const auto& episode : Ausgangszustand())
        for (const auto& slot : episode)
            for (int16_t v : slot)
                record << printNumber(v);
    for (const QString& n : names)
        writeLines(data + QStringLiteral("/Memo/Klasse 1_%1.dat").arg(n), record);
    for (int page = 1; page <= kSeitenProStreich[0]; ++page) {
        QFile f(data + QStringLiteral("/Sound/S1/Klasse 1_Kind 2_ES%1.WAV").arg(page));
        if (f.open(QIODevice::WriteOnly))
            f.write("RIFF");
    }
}

void chooseChild(int index)
{
    Form1& f1 = Forms::get<Form1>();
    f1.List1->setListIndex(0);
    f1.List2->setListIndex(index);
}

struct Goal {
    const char* phase;
    const char* label;
    int goal;       // requests; -1: none
    const char* goalText;
};

const Goal kGoals[] = {
    {"login", "requests: login (click to selection window)", 20, "<= 20"},
    // The save checks its short lock once more before the rename: one over the pass and save alone.
    {"grading", "requests: grading (leaving, a dot earned)", 14, "<= 14"},
    {"logout", "requests: logout (\"zurück\" to login window)", 12, "<= 12"},
    {"idle-login", "requests: idle minute at the login window", 60, "<= 60 (the names poll, one a second)"},
    {"idle-selection", "requests: idle minute at the selection window", 0, "0"},
};

} // namespace

int requestsChild(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    QApplication app(argc, argv);
    ProgramState& g = G();
    g.Programmordner = QString::fromLocal8Bit(argv[2]);
    g.Lokalordner = QString::fromLocal8Bit(argv[3]);
    g.Speicherpfad = g.Lokalordner + QStringLiteral("/Daten");
    makeData(g.Speicherpfad);
    Forms::setModalBlocking(false);

    Form1& f1 = Forms::get<Form1>();
    f1.Show();
    runEvents(300);
    // The first login loads what every later one finds loaded.
    chooseChild(0);
    f1.Command1_Click();
    runEvents(300);
    Forms::get<Form2>().Command6_Click();
    runEvents(300);

    chooseChild(1);
    mark("login");
    f1.Command1_Click();
    QApplication::processEvents();
    mark("end");
    runEvents(300);

    // A graded exercise passed and left: its dot turns green, the record is
    // saved, the praise is shown and the selection window comes back.
    g.Streich = 0;
    g.Uebung = 1;
    g.Spielstand[0][1][0] = 1;
    Form2& f2 = Forms::get<Form2>();
    f2.Command1_Click();
    runEvents(300);
    Form* exercise = Forms::top();
    auto* leave = exercise && exercise != &f2 ? exercise->findChild<QPushButton*>(QStringLiteral("Command6")) : nullptr;
    if (!leave) {
        std::fprintf(stderr, "zpb_bench: the reading window did not open\n");
        return 1;
    }
    g.Startzeit = QVariant(Timer() - 3600.0f);
    g.BetrachteteSeiten = 999;
    g.RichtigeLoesungen = 999;
    mark("grading");
    leave->click();
    QApplication::processEvents();
    // The praise closes (by itself after its sound, or by a click).
    for (int i = 0; i < 3 && Forms::top() && Forms::top() != &f2; ++i) {
        Forms::top()->Hide();
        QApplication::processEvents();
    }
    mark("end");
    if (g.Spielstand[0][1][0] != 2)
        std::fprintf(stderr, "zpb_bench: the exercise left was not graded green\n");
    runEvents(300);

    // ZPB_BENCH_DEBUG: a second instead of the idle minutes, each request printed.
    const int idleMs = qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG") ? 1000 : kIdleMs;
    mark("idle-selection");
    runEvents(idleMs);
    mark("end");

    mark("logout");
    Forms::get<Form2>().Command6_Click();
    QApplication::processEvents();
    mark("end");
    runEvents(300);

    mark("idle-login");
    runEvents(idleMs);
    mark("end");

    Forms::unloadAll(true);
    return 0;
}

namespace {

// What the trace of a run shows of the requests to the data folder, per phase.
struct Traced {
    std::map<QByteArray, int> counts;
    std::map<QByteArray, int> namedCounts;
    std::map<QByteArray, std::map<QByteArray, int>> kinds;
    std::map<QByteArray, int> creates; // files made (O_CREAT): a lock's content file, a probe of the server's time
};

// Runs `self` with `args` under strace into `log`; the run's standard output
// in `out`. Prints why not and returns false when it cannot be measured.
bool traceRun(const char* what, const QString& self, const QStringList& args, const QString& log, QByteArray* out = nullptr)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        std::printf("%-44s not measured (no strace)\n", what);
        std::fflush(stdout);
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"), QStringLiteral("trace=%file,%desc"),
                                QStringLiteral("-y"), QStringLiteral("-o"), log, self}
                        + args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::printf("%-44s not measured (the traced run failed)\n", what);
        std::fflush(stdout);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

Traced countRequests(const QString& log, const QByteArray& data)
{
    Traced t;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    QByteArray phase;
    static const QRegularExpression call(QStringLiteral("^(?:\\d+\\s+)?(\\w+)\\("));
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        const int m = line.indexOf(kMarker);
        if (m >= 0) {
            const int start = m + int(qstrlen(kMarker));
            phase = line.mid(start, line.indexOf('"', start) - start);
            if (phase == "end")
                phase.clear();
            continue;
        }
        if (phase.isEmpty() || line.contains(" resumed>"))
            continue;
        const auto match = call.match(QString::fromLatin1(line));
        const QByteArray name = match.hasMatch() ? match.captured(1).toLatin1() : QByteArray("?");
        // A path named, or (strace -y) a listing or status read on a descriptor of the data folder.
        static const QList<QByteArray> onOpen = {"getdents64", "getdents", "fstat", "newfstatat", "statx", "fstatfs"};
        const bool named = line.contains('"' + data);
        const bool onDescriptor = onOpen.contains(name) && line.contains('<' + data);
        if (!named && !onDescriptor)
            continue;
        ++t.counts[phase];
        if (named)
            ++t.namedCounts[phase];
        if (named && line.contains("O_CREAT"))
            ++t.creates[phase];
        ++t.kinds[phase][name];
        static const bool debug = qEnvironmentVariableIsSet("ZPB_BENCH_DEBUG");
        if (debug)
            std::fprintf(stderr, "%s: %s", phase.constData(), QByteArray(line).replace(data, "<data>").constData());
    }
    return t;
}

QByteArray kindsOf(const std::map<QByteArray, int>& kinds)
{
    QByteArray how;
    for (const auto& [name, count] : kinds)
        how += (how.isEmpty() ? "" : ", ") + name + ' ' + QByteArray::number(count);
    return how;
}

const int kLockWaitMs = 5000;

} // namespace

void benchRequests(const QString& self, const QString& programFolder)
{
    QTemporaryDir tmp;
    const QString lokal = tmp.path() + QStringLiteral("/Zappelbuben");
    const QString log = tmp.path() + QStringLiteral("/trace.txt");
    if (!traceRun("requests to the data folder", self, {QStringLiteral("--requests-child"), programFolder, lokal}, log))
        return;
    const Traced t = countRequests(log, QFile::encodeName(lokal + QStringLiteral("/Daten")));
    for (const Goal& goal : kGoals) {
        const int n = t.counts.count(goal.phase) ? t.counts.at(goal.phase) : 0;
        // The goals were set when only calls naming a path were counted.
        const int named = t.namedCounts.count(goal.phase) ? t.namedCounts.at(goal.phase) : 0;
        const QByteArray how = t.kinds.count(goal.phase) ? kindsOf(t.kinds.at(goal.phase)) : QByteArray();
        std::printf("%-44s %5d  paths named %3d  goal %s: %s  (%s)\n", goal.label, n, named, goal.goalText,
                    goal.goal < 0 ? "no goal" : (named <= goal.goal ? "within goal" : "OVER GOAL"), how.constData());
    }
    std::fflush(stdout);
    benchLockWait(self);
}

int lockWaitChild(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    const QString data = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Daten");
    QDir().mkpath(data + QStringLiteral("/Memo"));
    const QString record = data + QStringLiteral("/Memo/Klasse 1_Kind 1.dat");
    writeLines(record, {QStringLiteral("0")});
    // Another workstation saves the child's record just now, and goes on
    // holding its lock for longer than the wait.
    if (!createExclusive(FileLock::lockPathOf(record),
                         lockContent(QDate::currentDate(), QStringLiteral("ws99"), 4321, QStringLiteral("0123456789abcdef0123456789abcdef"),
                                     QStringLiteral("b99"), newLockToken(), 123456)))
        return 1;
    FileLock lock(record);
    QElapsedTimer t;
    mark("lock-wait");
    t.start();
    const bool had = lock.acquire(kLockWaitMs);
    const qint64 ms = t.elapsed();
    mark("end");
    std::printf("%lld %d\n", static_cast<long long>(ms), had ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

void benchLockWait(const QString& self)
{
    const char* label = "requests: a 5 s wait for another's lock";
    QTemporaryDir tmp;
    const QString lokal = tmp.path() + QStringLiteral("/Zappelbuben");
    const QString log = tmp.path() + QStringLiteral("/trace.txt");
    QByteArray out;
    if (!traceRun(label, self, {QStringLiteral("--lock-wait-child"), lokal}, log, &out))
        return;
    const QList<QByteArray> said = out.trimmed().split(' ');
    const double seconds = said.value(0).toDouble() / 1000.0;
    if (said.size() != 2 || seconds <= 0 || said.value(1) != "0") {
        std::printf("%-44s not measured (the wait did not run its time)\n", label);
        std::fflush(stdout);
        return;
    }
    const Traced t = countRequests(log, QFile::encodeName(lokal + QStringLiteral("/Daten")));
    const int n = t.counts.count("lock-wait") ? t.counts.at("lock-wait") : 0;
    const int named = t.namedCounts.count("lock-wait") ? t.namedCounts.at("lock-wait") : 0;
    const int made = t.creates.count("lock-wait") ? t.creates.at("lock-wait") : 0;
    const QByteArray how = t.kinds.count("lock-wait") ? kindsOf(t.kinds.at("lock-wait")) : QByteArray();
    std::printf("%-44s %5d in %.1f s: %.1f a second, paths named %.1f a second, files made %d  (%s)\n", label, n, seconds,
                n / seconds, named / seconds, made, how.constData());
    std::fflush(stdout);
}

} // namespace zpb
