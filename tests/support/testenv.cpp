/*
 * A test fixture that swaps the program's clock, random source, shell and folder lookup for fakes,
 * makes modal windows non-blocking and records every message box. Message boxes are answered from
 * a queue the test fills. It also lays out a temporary program and shared folder tree and points
 * the program's global paths at it. The destructor undoes each hook, unloads all forms and resets
 * state. Static helpers write and read files below that tree, making parent folders as needed.
 */
#include "support/testenv.h"

#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/platform/media.h"
#include "shared/textfile.h"
#include "startup/programend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zpb::test {

TestEnv::TestEnv()
{
    // Called first here and last in the destructor, so each fixture starts and ends with fresh
    // state around its own settings.
    resetState();
    setClock(&clock);
    setRandom(&random);
    setShell(&shell);
    setFolders(&folders);
    setFileFault({});
    Forms::setModalBlocking(false);
    Forms::setModalHook({});
    // Answers are taken front first: with answers {vbYes} the first box gets vbYes and every later
    // one vbOK.
    setMessageAnswerer([this](const ShownMessage& m) {
        messages << m;
        if (answers.empty())
            return vbOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    });
    // Only prog/Listen and shared are made here; the local and data folders below shared appear
    // when makeDataFolder makes Daten/Memo.
    programDir = root.path() + QStringLiteral("/prog");
    sharedDir = root.path() + QStringLiteral("/shared");
    localDir = sharedDir + QStringLiteral("/Funkelhaus/Zappelbuben");
    dataDir = localDir + QStringLiteral("/Daten");
    QDir().mkpath(programDir + QStringLiteral("/Listen"));
    QDir().mkpath(sharedDir);
    folders.folder = sharedDir;
    G().Programmordner = programDir;
    G().Lokalordner = localDir;
    G().Speicherpfad = dataDir;
    // The login window needs a profile, and a test never ends the process.
    makeProfile();
    // The exit code is kept in programEnded and the test process goes on.
    setProgramEndHandler([this](int code) { programEnded = code; });
}

TestEnv::~TestEnv()
{
    // Forms are unloaded while the test's modal settings and message answerer still stand, so a
    // box shown on unload is still answered and recorded.
    Forms::unloadAll(true);
    Forms::setModalHook({});
    Forms::setModalBlocking(true);
    setMessageAnswerer({});
    setProgramEndHandler({});
    setClock(nullptr);
    setRandom(nullptr);
    setShell(nullptr);
    setFolders(nullptr);
    setFileFault({});
    // The data folder goes with this fixture: what the lock code kept of it
    // would only cost the next test's ends their time.
    forgetLocksOfThisProcess();
    // The constructor sets no factories, but a test may have installed some, as the hubs in
    // fakes.h do.
    setPlaybackFactory({});
    setRecorderFactory({});
    setMixerFactory({});
    setPrinterFactory({});
    resetState();
}

void TestEnv::writeFile(const QString& path, const QStringList& lines)
{
    // The parent folder is made first, so a file deep under folders that do not exist yet can be
    // written.
    QDir().mkpath(QFileInfo(path).path());
    writeLines(path, lines);
}

void TestEnv::writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Truncate keeps no tail of a longer file that was there before.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

QByteArray TestEnv::readBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, just as an empty file does.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestEnv::makeDataFolder(const QStringList& groups, const QStringList& names)
{
    QDir().mkpath(dataDir + QStringLiteral("/Memo"));
    // Makes the sound folders S1 through S7.
    for (int i = 1; i <= 7; ++i)
        QDir().mkpath(dataDir + QStringLiteral("/Sound/S%1").arg(i));
    writeFile(dataDir + QStringLiteral("/Gruppen.lst"), groups);
    // Every group gets its own <group>.txt holding the same names; the defaults give Gruppen.lst
    // with "Klasse 1" and "Klasse 1.txt" with "Jeppo".
    for (const QString& g : groups)
        writeFile(dataDir + QLatin1Char('/') + g + QStringLiteral(".txt"), names);
    writeFile(dataDir + QStringLiteral("/Anmeldung.dat"), {QStringLiteral(" 1 ")});
}

void TestEnv::makeProfile(float value)
{
    QStringList lines;
    // Writes 315 lines, each holding the value as printNumber formats it.
    for (int i = 0; i < 315; ++i)
        lines << printNumber(value);
    writeFile(programDir + QStringLiteral("/Listen/Profil.dat"), lines);
}

} // namespace zpb::test
