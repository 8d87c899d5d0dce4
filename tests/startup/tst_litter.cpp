// What interrupted writes and first runs leave behind: removed by the next
// write of that file and the next start, never carried into a new data folder.

#include "shared/lock/filelock.h"
#include "shared/platform/host.h"
#include "shared/textfile.h"
#include "startup/firstrun.h"
#include "startup/netz.h"
#include "support/testenv.h"

#include <QDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Makes a file's or folder's modification time `seconds` old.
void age(const QString& path, int seconds)
{
    // Sets both the access and the modification time (times[0] and times[1]) to now minus seconds;
    // a failing QVERIFY here only returns from this helper, but the test is still marked failed.
    const timespec then{time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

QStringList entries(const QString& folder)
{
    // Hidden names are included and sorted by name, so the comparisons below also see dot files
    // and get a fixed order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

class LitterTest : public QObject {
    Q_OBJECT
private slots:
    void firstRunLitterGoes_data();
    void firstRunLitterGoes();
    void moveLeavesLitterBehind();
    void lockLitter_data();
    void lockLitter();
};

void LitterTest::firstRunLitterGoes_data()
{
    // Both rows run the same sweep: once with no Daten, so ensureDataFolder builds it, once with
    // Daten already there.
    QTest::addColumn<bool>("dataFolderThere");
    QTest::newRow("next first run") << false;
    QTest::newRow("next start") << true;
}

void LitterTest::firstRunLitterGoes()
{
    QFETCH(bool, dataFolderThere);
    TestEnv env;
    QDir().mkpath(env.localDir);
    if (dataFolderThere)
        env.makeDataFolder();
    // Interrupted first runs: half-made folders, one with content.
    TestEnv::writeFile(env.localDir + "/Daten-neu-AbCdEf/Gruppen.lst", {"Klasse 1"});
    // An hour-old folder with a file and a two-minute-old empty one: the call below removes both.
    QDir().mkpath(env.localDir + "/Daten-neu-q1W2e3/Memo");
    age(env.localDir + "/Daten-neu-AbCdEf", 3600);
    age(env.localDir + "/Daten-neu-q1W2e3", 120);
    // A start building its folder right now, and what only looks alike.
    QDir().mkpath(env.localDir + "/Daten-neu-JuNgEr");
    QDir().mkpath(env.localDir + "/Daten-neu-AbCdEfG");
    QDir().mkpath(env.localDir + "/Daten-alt");
    for (const char* name : {"Daten-neu-AbCdEfG", "Daten-alt"})
        age(env.localDir + "/" + name, 3600);

    QVERIFY(ensureDataFolder(env.dataDir));
    QCOMPARE(entries(env.localDir), (QStringList{"Daten", "Daten-alt", "Daten-neu-AbCdEfG", "Daten-neu-JuNgEr"}));
    // Gruppen.lst is in Daten in both rows, while the half-made folder that also held one is gone.
    QVERIFY(QFile::exists(env.dataDir + "/Gruppen.lst"));
}

void LitterTest::moveLeavesLitterBehind()
{
    TestEnv env;
    env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
    const QString memo = env.dataDir + "/Memo";
    // Beside the real record lie two .defekt copies, which count as data, and files with a
    // six-letter suffix after a real name, which count as litter.
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat", {" 1 "});
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat.defekt", {"x"});
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat.2026-12-12_18-30-05.defekt", {"x"});
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat.Xy12Zq", {""});
    TestEnv::writeFile(env.dataDir + "/Klasse 1.txt.aBcDeF", {""});
    TestEnv::writeFile(env.dataDir + "/Gruppen.lst.ZZZZZZ", {""});
    TestEnv::writeFile(env.dataDir + "/Sound/S1/Klasse 1_Jeppo_ES1.WAV.k9k9k9", {""});
    const QString to = env.root.path() + "/netz";
    QDir().mkpath(to);

    // Copying into an empty folder: the top-level files first, then every data subfolder, each
    // reporting no failed file.
    QCOMPARE(copyMissingFiles(env.dataDir, to).failed, 0);
    for (const QString& sub : dataSubfolders())
        QCOMPARE(copySubfolder(env.dataDir, to, sub).failed, 0);
    // The suffixed files are not copied while both .defekt copies are; Sound/S1 arrives empty
    // because its only file was litter.
    QCOMPARE(entries(to), (QStringList{"Anmeldung.dat", "Gruppen.lst", "Klasse 1.txt", "Memo", "Sound"}));
    QCOMPARE(entries(to + "/Memo"), (QStringList{"Klasse 1_Jeppo.dat", "Klasse 1_Jeppo.dat.2026-12-12_18-30-05.defekt",
                                                  "Klasse 1_Jeppo.dat.defekt"}));
    QVERIFY(entries(to + "/Sound/S1").isEmpty());
}

void LitterTest::lockLitter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("kept");
    // All rows share today's date and one 32-character token; only the holder and its process
    // differ.
    Workstation& here = workstation();
    const QDate today = QDate::currentDate();
    const QByteArray token(32, 'a');
    // Process 1 runs as long as the machine does.
    const QByteArray running = lockContent(today, here.hostName(), 1, here.machineId(), here.bootId(), token, here.startTime(1));
    const QByteArray gone = lockContent(today, here.hostName(), 2147480000LL, here.machineId(), here.bootId(), token, 12345);
    // For another host's lock, only its age decides in the rows below: kept at 30 s, gone at 120
    // s.
    const QByteArray elsewhere = lockContent(today, "anderer-rechner", 1, "m2", "b2", token, 4242);
    // Break locks go by age alone: kept at two minutes, gone at six, even when their maker still
    // runs.
    QTest::newRow("break lock after its break, two minutes") << "Klasse 1.txt.lck.brk-0123456789abcdef" << gone << 120 << true;
    QTest::newRow("break lock after its break, six minutes") << "Klasse 1.txt.lck.brk-0123456789abcdef" << gone << 360 << false;
    QTest::newRow("a later one of its series, six minutes") << "Klasse 1.txt.lck.brk-0123456789abcdef-2" << running << 360 << false;
    // A set-aside lock of this machine stays while its holder runs here; once the holder is gone
    // it goes at two minutes.
    QTest::newRow("lock set aside, its holder running here") << "Klasse 1.txt.lck.aB3dE9" << running << 120 << true;
    QTest::newRow("lock set aside, its holder gone") << "Klasse 1.txt.lck.aB3dE9" << gone << 120 << false;
    QTest::newRow("lock set aside elsewhere, half a minute") << "Klasse 1.txt.lck.aB3dE9" << elsewhere << 30 << true;
    QTest::newRow("lock set aside elsewhere, two minutes") << "Klasse 1.txt.lck.aB3dE9" << elsewhere << 120 << false;
    QTest::newRow("login lock set aside, its holder running here") << "Memo/Klasse 1_Jeppo.ply.Q1w2E3" << running << 120 << true;
    // An empty file names no holder and goes once two minutes old.
    QTest::newRow("empty file of a maker killed before writing") << "Memo/Klasse 1_Jeppo.ply.Q1w2E3" << QByteArray() << 120 << false;
    QTest::newRow("older break lock set aside, its holder gone") << "Klasse 1.txt.lck.brk.zZ9yY8" << gone << 120 << false;
    // A break lock set aside to be given back, its breaker killed before it went.
    QTest::newRow("break lock set aside, its maker gone") << "Klasse 1.txt.lck.brk-0123456789abcdef.aB3dE9" << gone << 120 << false;
    QTest::newRow("later break lock set aside, its maker gone") << "Klasse 1.txt.lck.brk-0123456789abcdef-2.aB3dE9" << gone << 120
                                                               << false;
    QTest::newRow("login break lock set aside elsewhere, two minutes") << "Memo/Klasse 1_Jeppo.ply.brk-0123456789abcdef-3.Q1w2E3"
                                                                       << elsewhere << 120 << false;
    // A set-aside break lock stays while young or while its maker still runs here.
    QTest::newRow("break lock set aside, half a minute") << "Klasse 1.txt.lck.brk-0123456789abcdef.aB3dE9" << gone << 30 << true;
    QTest::newRow("break lock set aside, its maker running here") << "Klasse 1.txt.lck.brk-0123456789abcdef-2.aB3dE9" << running
                                                                 << 120 << true;
}

// What the locks leave beside them goes with the next write's litter sweep
// once nobody can need it any more.
void LitterTest::lockLitter()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    // The write goes into the litter's own folder, Memo for the login rows, so the sweep runs
    // where the litter lies.
    const QString folder = QFileInfo(dir.filePath(name)).path();
    const QString litter = dir.filePath(name);
    TestEnv::writeBytes(litter, content);
    // Aged after writing, since writing sets the time to now.
    age(litter, ageSeconds);
    // Every row's name must count as write litter before the sweep's result is judged.
    QVERIFY(isWriteLitter(QFileInfo(litter).fileName()));
    const QString file = folder + "/Klasse 1.txt";
    // A locked write of Klasse 1.txt beside the litter runs the sweep.
    QVERIFY(withFileLock(file, [&](QString* error) { return writeLines(file, {"Anna"}, error); }));
    QCOMPARE(QFile::exists(litter), kept);
    // Two entries when kept, the litter and Klasse 1.txt, so the write leaves no lock or temporary
    // file of its own.
    QCOMPARE(entries(folder).size(), kept ? 2 : 1);
}

QTEST_MAIN(LitterTest)
#include "tst_litter.moc"
