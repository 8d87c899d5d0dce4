// What interrupted writes and first runs leave behind: removed by the next
// write of that file and the next start, never carried into a new data folder.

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
    const timespec then{time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

class LitterTest : public QObject {
    Q_OBJECT
private slots:
    void firstRunLitterGoes_data();
    void firstRunLitterGoes();
    void moveLeavesLitterBehind();
};

void LitterTest::firstRunLitterGoes_data()
{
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
    QVERIFY(QFile::exists(env.dataDir + "/Gruppen.lst"));
}

void LitterTest::moveLeavesLitterBehind()
{
    TestEnv env;
    env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
    const QString memo = env.dataDir + "/Memo";
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat", {" 1 "});
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat.defekt", {"x"});
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat.2026-12-12_18-30-05.defekt", {"x"});
    TestEnv::writeFile(memo + "/Klasse 1_Jeppo.dat.Xy12Zq", {""});
    TestEnv::writeFile(env.dataDir + "/Klasse 1.txt.aBcDeF", {""});
    TestEnv::writeFile(env.dataDir + "/Gruppen.lst.ZZZZZZ", {""});
    TestEnv::writeFile(env.dataDir + "/Sound/S1/Klasse 1_Jeppo_ES1.WAV.k9k9k9", {""});
    const QString to = env.root.path() + "/netz";
    QDir().mkpath(to);

    QCOMPARE(copyMissingFiles(env.dataDir, to).failed, 0);
    for (const QString& sub : dataSubfolders())
        QCOMPARE(copySubfolder(env.dataDir, to, sub).failed, 0);
    QCOMPARE(entries(to), (QStringList{"Anmeldung.dat", "Gruppen.lst", "Klasse 1.txt", "Memo", "Sound"}));
    QCOMPARE(entries(to + "/Memo"), (QStringList{"Klasse 1_Jeppo.dat", "Klasse 1_Jeppo.dat.2026-12-12_18-30-05.defekt",
                                                  "Klasse 1_Jeppo.dat.defekt"}));
    QVERIFY(entries(to + "/Sound/S1").isEmpty());
}

QTEST_MAIN(LitterTest)
#include "tst_litter.moc"
