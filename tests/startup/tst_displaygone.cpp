// The X server going away while a child works (a log-off on a desktop
// without a session manager) ends the program as SIGTERM does: the child's
// dots saved, every lock of this workstation given back, a save under way
// finished first, no crash. The program runs on a private Xvfb in a child
// process (this test run again), which ends the X server itself at the
// moment wanted; the data folder is looked at once the child has ended.

#include "selection/form2.h"
#include "shared/lock/filelock.h"
#include "shared/lock/names.h"
#include "shared/platform/host.h"
#include "shared/platform/filejob.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/displaygone.h"
#include "startup/form1.h"
#include "startup/programend.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// In the child: when the X server goes, and its process id.
constexpr char kWhenVar[] = "ZPB_DISPLAY_GONE_WHEN";
constexpr char kXvfbVar[] = "ZPB_DISPLAY_GONE_XVFB";
const QString kAtSelection = QStringLiteral("at the selection window");
const QString kSaveWaits = QStringLiteral("while the grading save waits for the record's lock");
const QString kEndWaits = QStringLiteral("while the end of a SIGTERM waits for the grading save");

const QString kRecord = QStringLiteral("Memo/Klasse 1_Jeppo.dat");

int dotIndex(int episode, int slot) { return (episode * kSlots + slot) * kPlanes; }

QByteArray othersLock() { return lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken()); }

// Jeppo logged in at the selection window on the X server, which goes
// `when`; the program ends with it. Comes back only when it went on.
int runChild(int argc, char** argv, const QString& when)
{
    QApplication app(argc, argv);
    TestEnv env;
    FakeAudio audio;
    audio.install();
    setProgramEndHandler({}); // the real end
    installSessionEnd();
    if (!takeExitAsEnd()) {
        std::fputs("exit() of this program is not the one its plugins call\n", stderr);
        return 3;
    }
    env.makeDataFolder({QStringLiteral("Klasse 1")}, {QStringLiteral("Jeppo")});
    Form1& login = Forms::get<Form1>();
    login.Show();
    login.Command1_Click();
    Form2& selection = Forms::get<Form2>();
    if (!login.angemeldet() || !selection.isVisible()) {
        std::fputs("login failed\n", stderr);
        return 4;
    }
    const pid_t xvfb = pid_t(qEnvironmentVariableIntValue(kXvfbVar));
    if (when == kAtSelection) {
        G().Spielstand[2][6][0] = 2; // earned, not yet saved
        ::kill(xvfb, SIGTERM);
        app.exec();
    } else {
        // Another workstation changes the record; the grading of exercise
        // 1 of episode 1 waits for it.
        const QString others = env.dataDir + QLatin1Char('/') + kRecord + QStringLiteral(".lck");
        TestEnv::writeBytes(others, othersLock());
        const int endsBefore = programEndsBegun();
        bool terminated = false;
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (!fileJobRunning())
                return;
            if (when == kEndWaits && !terminated) {
                ::kill(::getpid(), SIGTERM);
                terminated = true;
                return;
            }
            if (when == kEndWaits && programEndsBegun() == endsBefore)
                return;
            step.stop();
            ::kill(xvfb, SIGTERM);
            // The other workstation is done a moment later.
            if (when == kEndWaits)
                std::thread([others] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    QFile::remove(others);
                }).detach();
        });
        step.start(100);
        G().Streich = 0;
        G().Uebung = 0;
        G().Startzeit = env.clock.now;
        selection.Memosichern();
    }
    std::fputs("the program went on without its X server\n", stderr);
    return 5;
}

class Xvfb {
public:
    Xvfb()
    {
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(200);
        const QString n = QString::fromLatin1(m_process.readLine()).trimmed();
        if (!n.isEmpty())
            display = QLatin1Char(':') + n;
    }
    ~Xvfb()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    qint64 pid() const { return m_process.processId(); }
    QString display;

private:
    QProcess m_process;
};

// The data folder the child made below `tmp`.
QString childDataFolder(const QString& tmp)
{
    QDirIterator it(tmp, {QStringLiteral("Daten")}, QDir::Dirs, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = it.next();
        if (dir.endsWith(QStringLiteral("/Funkelhaus/Zappelbuben/Daten")))
            return dir;
    }
    return {};
}

// Every file below `dir` that the lock code made, relative to it.
QStringList lockFiles(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (lockFileName(it.fileName()) != LockFileName::None)
            out << QDir(dir).relativeFilePath(path);
    }
    out.sort();
    return out;
}

} // namespace

class DisplayGoneTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedProgramTakesExit();
    void endsAsOnSigterm_data();
    void endsAsOnSigterm();
    void forkedChildExitsAsItself();
};

void DisplayGoneTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("needs Xvfb");
}

// The test's own program stands in for it below; the shipped one must hand
// the plugin's exit() to the end too.
void DisplayGoneTest::shippedProgramTakesExit()
{
    const QString program = QStringLiteral(ZPB_CONTENT_DIR "/zappelbuben");
    if (!QFileInfo::exists(program))
        QSKIP("the program is not built");
    if (QStandardPaths::findExecutable(QStringLiteral("nm")).isEmpty())
        QSKIP("needs nm");
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), program});
    QVERIFY(nm.waitForFinished(10000));
    QCOMPARE(nm.exitCode(), 0);
    bool exported = false;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n'))
        exported = exported || (line.endsWith(" T exit"));
    QVERIFY2(exported, "the program does not export exit()");
}

void DisplayGoneTest::endsAsOnSigterm_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("othersLockStays");
    QTest::addColumn<int>("dotEpisode"); // the dot the record must hold, -1 none
    QTest::addColumn<int>("dotSlot");
    QTest::newRow("at the selection window, a dot not yet saved") << kAtSelection << false << 2 << 6;
    QTest::newRow("grading save waiting for another workstation's lock") << kSaveWaits << true << -1 << -1;
    QTest::newRow("SIGTERM's end waiting for the grading save, the lock given back") << kEndWaits << false << 0 << 0;
}

void DisplayGoneTest::endsAsOnSigterm()
{
    QFETCH(QString, when);
    QFETCH(bool, othersLockStays);
    QFETCH(int, dotEpisode);
    QFETCH(int, dotSlot);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    Xvfb x;
    QVERIFY2(!x.display.isEmpty(), "Xvfb did not start");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display);
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QString::fromLatin1(kWhenVar), when);
    env.insert(QString::fromLatin1(kXvfbVar), QString::number(x.pid()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(5000));
    // The end has its time for the data folder; a save under way may have
    // waited for its lock before.
    const bool ended = child.waitForFinished(kEndMs + 15000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray output = child.readAllStandardError();
    QVERIFY2(ended, "the program went on without its X server: " + output);
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, "the program crashed: " + output);
    QVERIFY2(child.exitCode() == 1, qPrintable(QStringLiteral("exit status %1: ").arg(child.exitCode()) + output));

    const QString data = childDataFolder(tmp.path());
    QVERIFY(!data.isEmpty());
    const QString othersLockFile = kRecord + QStringLiteral(".lck");
    QCOMPARE(lockFiles(data).join(QStringLiteral(", ")), othersLockStays ? othersLockFile : QString());
    if (othersLockStays)
        QVERIFY(TestEnv::readBytes(data + QLatin1Char('/') + othersLockFile).contains("ws02"));
    const auto record = readNumbers(data + QLatin1Char('/') + kRecord, kEpisodes * kSlots * kPlanes);
    QVERIFY(record);
    if (dotEpisode >= 0)
        QCOMPARE(record->at(dotIndex(dotEpisode, dotSlot)), 2.0);
}

// A child forked from the program that calls exit() ends as itself: the
// program's end, with its save and its locks, is the parent's.
void DisplayGoneTest::forkedChildExitsAsItself()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("Klasse 1_Jeppo.ply"));
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QVERIFY(makeLock(lock, content));
    QVERIFY(takeExitAsEnd());
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::exit(7);
    QVERIFY(child > 0);
    int status = 0;
    QDeadlineTimer deadline(kEndMs + 5000);
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (deadline.hasExpired()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 7);
    QVERIFY(QFile::exists(lock));
    QVERIFY(releaseLock(lock, lockToken(content)));
}

int main(int argc, char** argv)
{
    const QString when = qEnvironmentVariable(kWhenVar);
    if (!when.isEmpty())
        return runChild(argc, argv, when);
    QCoreApplication app(argc, argv);
    DisplayGoneTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_displaygone.moc"
