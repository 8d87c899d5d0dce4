#include "startup/netz.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class NetzTest : public QObject {
    Q_OBJECT
private slots:
    void chosenFolder_data();
    void chosenFolder();
    void copiedNames_data();
    void copiedNames();
    void existingFilesKeptMissingCopied();
    void subfoldersCreatedAndOnlyDirectFilesCopied();
    void sameFolderCopiesNothing();
    void failedCopiesCounted();
};

void NetzTest::chosenFolder_data()
{
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("folder");
    QTest::newRow("network folder") << "/mnt/schule/zpb/default" << "/mnt/schule/zpb";
    QTest::newRow("typed name") << "/mnt/schule/zpb/irgendwas.txt" << "/mnt/schule/zpb";
    QTest::newRow("drive root") << "N:\\default" << "N:";
    QTest::newRow("backslashes") << "\\\\server\\share\\zpb\\default" << "\\\\server\\share\\zpb";
    QTest::newRow("file root") << "/default" << "/";
    QTest::newRow("no separator") << "default" << "";
}

void NetzTest::chosenFolder()
{
    QFETCH(QString, returned);
    QFETCH(QString, folder);
    QCOMPARE(folderOfChosenPath(returned), folder);
}

void NetzTest::copiedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copied");
    QTest::newRow("groups") << "Gruppen.lst" << true;
    QTest::newRow("password") << "Pass.dat" << true;
    QTest::newRow("record") << "Klasse 1_Jeppo.dat" << true;
    QTest::newRow("recording") << "Klasse 1_Jeppo_ES3.WAV" << true;
    QTest::newRow("data path") << "ZpbNet.dat" << false;
    QTest::newRow("data path, other case") << "ZPBNET.DAT" << false;
    QTest::newRow("lock") << "Klasse 1_Jeppo.ply" << false;
    QTest::newRow("lock, other case") << "Klasse 1_Jeppo.PLY" << false;
    QTest::newRow("ply inside name") << "Klasse 1_plyus.dat" << true;
}

void NetzTest::copiedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, copied);
    QCOMPARE(isCopiedDataFile(name), copied);
}

void NetzTest::existingFilesKeptMissingCopied()
{
    TestEnv env;
    const QString from = env.root.path() + "/alt";
    const QString to = env.root.path() + "/neu";
    TestEnv::writeFile(from + "/Gruppen.lst", {"Klasse 1", "Klasse 2"});
    TestEnv::writeFile(from + "/Klasse 1.txt", {"Jeppo"});
    TestEnv::writeFile(from + "/Pass.dat", {"geheim"});
    TestEnv::writeFile(from + "/ZpbNet.dat", {from});
    TestEnv::writeFile(from + "/.versteckt", {"x"});
    TestEnv::writeFile(to + "/Gruppen.lst", {"Andere"});
    TestEnv::writeFile(to + "/pass.dat", {"anderes"});

    int between = 0;
    const CopyCount c = copyMissingFiles(from, to, [&] { ++between; });
    QCOMPARE(c.copied, 1);
    QCOMPARE(c.failed, 0);
    QCOMPARE(between, 4); // one per listed file
    QCOMPARE(TestEnv::readBytes(to + "/Gruppen.lst"), QByteArray("Andere\r\n"));
    QCOMPARE(TestEnv::readBytes(to + "/Klasse 1.txt"), QByteArray("Jeppo\r\n"));
    QVERIFY(!QFile::exists(to + "/Pass.dat")); // pass.dat is the same file on the old system
    QVERIFY(!QFile::exists(to + "/ZpbNet.dat"));
    QVERIFY(!QFile::exists(to + "/.versteckt"));
    // The old folder keeps everything.
    QCOMPARE(QDir(from).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

void NetzTest::subfoldersCreatedAndOnlyDirectFilesCopied()
{
    TestEnv env;
    const QString from = env.root.path() + "/alt";
    const QString to = env.root.path() + "/neu";
    TestEnv::writeFile(from + "/Memo/Klasse 1_Jeppo.dat", {" 1 "});
    TestEnv::writeFile(from + "/Memo/Klasse 1_Jeppo.ply", {"12.12.2026"});
    TestEnv::writeFile(from + "/Memo/alt/Klasse 1_Alt.dat", {" 1 "});
    TestEnv::writeFile(from + "/Sound/S1/Klasse 1_Jeppo_ES1.WAV", {"RIFF"});
    QDir().mkpath(to);

    CopyCount total;
    for (const QString& sub : dataSubfolders()) {
        const CopyCount c = copySubfolder(from, to, sub);
        total.copied += c.copied;
        total.failed += c.failed;
    }
    QCOMPARE(dataSubfolders().first(), QString("Memo"));
    QCOMPARE(dataSubfolders().indexOf("Sound") < dataSubfolders().indexOf("Sound/S1"), true);
    QCOMPARE(total.copied, 2);
    QCOMPARE(total.failed, 0);
    QVERIFY(QFile::exists(to + "/Memo/Klasse 1_Jeppo.dat"));
    QVERIFY(!QFile::exists(to + "/Memo/Klasse 1_Jeppo.ply"));
    QVERIFY(!QFile::exists(to + "/Memo/alt"));
    QVERIFY(QFile::exists(to + "/Sound/S1/Klasse 1_Jeppo_ES1.WAV"));
    for (int i = 2; i <= 7; ++i) // missing in the old folder: created, empty
        QVERIFY(QDir(to + QString("/Sound/S%1").arg(i)).isEmpty());
}

void NetzTest::sameFolderCopiesNothing()
{
    TestEnv env;
    TestEnv::writeFile(env.dataDir + "/Memo/Klasse 1_Jeppo.dat", {" 1 "});
    const CopyCount c = copySubfolder(env.dataDir, env.dataDir, "Sound/S4");
    QCOMPARE(c.copied, 0);
    QVERIFY(QDir(env.dataDir + "/Sound/S4").exists());
    QCOMPARE(QDir(env.dataDir + "/Memo").entryList(QDir::Files).size(), 1);
}

void NetzTest::failedCopiesCounted()
{
    TestEnv env;
    const QString from = env.root.path() + "/alt";
    TestEnv::writeFile(from + "/Memo/a.dat", {" 1 "});
    TestEnv::writeFile(from + "/Memo/b.dat", {" 1 "});
    // The target "Memo" cannot be created: a file of that name is in the way.
    const QString to = env.root.path() + "/neu";
    TestEnv::writeFile(to + "/Memo", {"kein Ordner"});
    const CopyCount c = copySubfolder(from, to, "Memo");
    QCOMPARE(c.copied, 0);
    QCOMPARE(c.failed, 2);
    QCOMPARE(failedCopiesMessage(2), QString("2 Dateien konnten nicht in das neue Verzeichnis kopiert werden. Sie liegen weiterhin im alten Verzeichnis."));
    QVERIFY(failedCopiesMessage(1).startsWith("1 Datei konnte "));
}

QTEST_MAIN(NetzTest)
#include "tst_netz.moc"
