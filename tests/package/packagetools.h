#pragma once
// What the package tests share: the package the fixture built, commands run
// to their end, and the program started from outside as a pupil's account.

#include "support/xwindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>
#include <unistd.h>

namespace zpb::test {

struct Run {
    int code = -1;
    QString out; // standard output and error together
};

inline Run run(const QString& program, const QStringList& args, int timeoutMs = 600000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.out = program + QStringLiteral(": ") + p.errorString();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.out = program + QStringLiteral(": no end");
    }
    r.out += QString::fromLocal8Bit(p.readAll());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

inline QString builtPackage()
{
    const QStringList debs = QDir(QStringLiteral(ZPB_TEST_PACKAGE_DIR)).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return debs.size() == 1 ? QStringLiteral(ZPB_TEST_PACKAGE_DIR "/") + debs.first() : QString();
}

inline bool isRoot() { return ::geteuid() == 0; }

// The account a pupil has: as root the unprivileged `nobody` in the group
// `users`, else this account; either way with a fresh home and nothing of
// the build around it.
struct Pupil {
    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/zpb-pupil-XXXXXX")};
    Pupil()
    {
        QDir().mkpath(home.path() + QStringLiteral("/run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (isRoot()) {
            for (const QString& p : {home.path(), home.path() + QStringLiteral("/run")})
                if (::chown(QFile::encodeName(p).constData(), 65534, 65534) != 0)
                    qWarning("chown %s failed", qPrintable(p));
        }
    }
    // Starts `program` on `display` as this pupil.
    void start(QProcess& p, const QString& program, const QString& display) const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (isRoot())
            p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--groups=100"), QStringLiteral("--"), program});
        else
            p.start(program, QStringList());
    }
};

// Starts `program` as `pupil` on a private X server and waits for the login
// window: the window after the start-up window, one that fills the screen
// (a message instead is a window of its own size). True when it appeared and
// the program still ran a moment later; the program is ended either way.
inline bool reachesLoginWindow(const QString& program, const Pupil& pupil, QString* log)
{
    Xvfb x;
    if (x.display.isEmpty()) {
        *log = QStringLiteral("Xvfb did not start");
        return false;
    }
    XWindows windows(x.display);
    if (!windows.ok()) {
        *log = QStringLiteral("no X connection");
        return false;
    }
    QProcess p;
    pupil.start(p, program, x.display);
    if (!p.waitForStarted(10000)) {
        *log = program + QStringLiteral(": ") + p.errorString();
        return false;
    }
    QStringList seen;
    bool login = false;
    QElapsedTimer t;
    t.start();
    while (seen.size() < 2 && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        if (const auto m = windows.nextMapped(500)) {
            seen << QStringLiteral("%1 %2x%3").arg(m->title).arg(m->width).arg(m->height);
            login = seen.size() == 2 && m->width == windows.screenWidth() && m->height == windows.screenHeight();
        }
    }
    // Still there a moment later: no message ended it.
    if (login)
        p.waitForFinished(1000);
    const bool running = p.state() == QProcess::Running;
    QString ended = QStringLiteral("ended by itself");
    if (running) {
        ::kill(pid_t(p.processId()), SIGTERM);
        QElapsedTimer end;
        end.start();
        while (p.state() != QProcess::NotRunning && end.elapsed() < 15000)
            p.waitForFinished(100);
        ended = QStringLiteral("SIGTERM: ended after %1 ms").arg(end.elapsed());
        if (p.state() != QProcess::NotRunning) {
            ended = QStringLiteral("SIGTERM: no end, killed");
            p.kill();
            p.waitForFinished(5000);
        }
    }
    *log = QStringLiteral("windows: ") + seen.join(QStringLiteral(", ")) + QStringLiteral("; ") + ended + QStringLiteral("\n")
         + QString::fromLocal8Bit(p.readAll());
    return login && running;
}

} // namespace zpb::test
