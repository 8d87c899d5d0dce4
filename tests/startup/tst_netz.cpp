/*
 * Tests moving the data folder to a network folder through Form1::Netz and the helpers it relies
 * on. folderOfChosenPath turns the dialog's returned path into a folder, isCopiedDataFile decides
 * which names are copied, and copyMissingFiles and copySubfolder copy only what the target lacks.
 * Netz first asks through a message box (answered from env.answers), then opens the folder dialog,
 * copies, writes ZpbNet.dat in the local folder and refills the login lists. MoveFixture builds a
 * folder in use and swaps the folder dialog for a lambda that records its arguments and returns a
 * preset answer. Its destructor puts the default dialog back.
 */
#include "shared/state.h"
#include "startup/form1.h"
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
    void moveToNetworkFolder();
    void loginShowsTheNewFoldersGroups();
    void chosenChildStaysThereAndBack_data();
    void chosenChildStaysThereAndBack();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void sameFolderRewritesPathFileOnly();
    void unwritablePathFileReported();
    void failuresReportedOnceWithCount();
    void folderWithControlCharacterRefused_data();
    void folderWithControlCharacterRefused();
};

namespace {
// Collects the items of a list box in order, so whole lists can be compared.
QStringList entries(const ListBox* l)
{
    QStringList out;
    for (int i = 0; i < l->ListCount(); ++i)
        out << l->List(i);
    return out;
}

// A data folder in use and the folder dialog answered with `chosen`.
struct MoveFixture {
    TestEnv env;
    QString newDir;
    int dialogs = 0;
    QString dialogTitle, dialogStart, dialogName;
    explicit MoveFixture(const QString& chosenFile = QString())
    {
        env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
        env.makeProfile();
        TestEnv::writeFile(env.dataDir + "/Pass.dat", {"geheim"});
        TestEnv::writeFile(env.dataDir + "/ZpbNet.dat", {"/irgendwo"});
        TestEnv::writeFile(env.dataDir + "/Memo/Klasse 1_Jeppo.dat", {" 1 "});
        TestEnv::writeFile(env.dataDir + "/Memo/Klasse 1_Jeppo.ply", {"12.12.2026"});
        TestEnv::writeFile(env.dataDir + "/Sound/S2/Klasse 1_Jeppo_ES1.WAV", {"RIFF"});
        newDir = env.root.path() + "/netz/zpb";
        QDir().mkpath(newDir);
        // A null argument answers with newDir + "/default". An empty but non-null one, such as
        // QString(""), makes the dialog return nullopt, the same as cancelling.
        const QString answer = chosenFile.isNull() ? newDir + "/default" : chosenFile;
        setDataFolderDialog([this, answer](const QString& title, const QString& start, const QString& name) -> std::optional<QString> {
            ++dialogs;
            dialogTitle = title;
            dialogStart = start;
            dialogName = name;
            if (answer.isEmpty())
                return std::nullopt;
            return answer;
        });
    }
    // Restores the default folder dialog, so later tests do not see this lambda.
    ~MoveFixture() { setDataFolderDialog({}); }
    // The path file is in the local folder's Daten, not in the data folder being moved.
    QString pathFile() const { return env.localDir + "/Daten/ZpbNet.dat"; }
};
} // namespace

// The last path part is dropped after either kind of separator. "N:\default" gives "N:",
// "/default" keeps the root "/", and a path with no separator gives "".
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
    QTest::newRow("names file's short lock") << "Klasse 1.txt.lck" << false;
    QTest::newRow("record's short lock") << "Klasse 1_Jeppo.dat.LCK" << false;
    QTest::newRow("break lock") << "Klasse 1.txt.lck.brk" << false;
    QTest::newRow("break lock named after what it broke") << "Klasse 1_Jeppo.ply.brk-0123456789abcdef-2" << false;
    QTest::newRow("lock set aside by a breaker") << "Klasse 1_Jeppo.ply.a1B2c3" << false;
}

void NetzTest::copiedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, copied);
    QCOMPARE(isCopiedDataFile(name), copied);
}

// Only Klasse 1.txt is copied. Gruppen.lst exists in the target already, "pass.dat" there counts
// as Pass.dat despite the case, ZpbNet.dat is excluded and the hidden file is not listed. The
// callback runs once for each of the 4 listed files.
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

// Each subfolder copies only its direct files. Memo/alt is neither created nor copied, and the
// .ply is skipped, which leaves 2 copies.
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
    // A parent comes before its subfolders in the list, so Sound exists before Sound/S1 is made.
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

// Copying a folder onto itself copies nothing, but the missing subfolder is still created.
void NetzTest::sameFolderCopiesNothing()
{
    TestEnv env;
    TestEnv::writeFile(env.dataDir + "/Memo/Klasse 1_Jeppo.dat", {" 1 "});
    const CopyCount c = copySubfolder(env.dataDir, env.dataDir, "Sound/S4");
    QCOMPARE(c.copied, 0);
    QVERIFY(QDir(env.dataDir + "/Sound/S4").exists());
    QCOMPARE(QDir(env.dataDir + "/Memo").entryList(QDir::Files).size(), 1);
}

// A file named Memo in the target blocks the folder, so each of the two files counts as failed.
// The message changes between singular and plural.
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

// After a confirmed move, Speicherpfad names the new folder and AlterSpeicherpfad the old one. The
// path file holds the new path, files already in the new folder are kept, missing ones are copied,
// and locks and the path file stay behind.
void NetzTest::moveToNetworkFolder()
{
    MoveFixture fx;
    TestEnv::writeFile(fx.newDir + "/Gruppen.lst", {"Schon da"});
    const QString oldDir = fx.env.dataDir;
    Forms::get<Form1>().Netz();

    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.env.messages[0].title, QString("Netzwerkverzeichnis einstellen"));
    QCOMPARE(fx.env.messages[0].flags, 65);
    QCOMPARE(fx.env.messages[0].text, "Aktueller Speicherpfad:\r\n\r\n" + oldDir
             + "\r\n\r\nStellen Sie im folgenden Dialogfenster das gewünschte Netzwerkverzeichnis ein, in welches alle "
               "Daten gespeichert werden sollen. Bestätigen Sie anschließend den Dialog mit 'Öffnen', um das gewählte "
               "Verzeichnis zu übernehmen.");
    QCOMPARE(fx.dialogTitle, QString("Netzwerkverzeichnis einstellen:"));
    QCOMPARE(fx.dialogStart, oldDir);
    QCOMPARE(fx.dialogName, QString("default"));

    QCOMPARE(G().Speicherpfad, fx.newDir);
    QCOMPARE(G().AlterSpeicherpfad, oldDir);
    QCOMPARE(TestEnv::readBytes(fx.pathFile()), (fx.newDir + "\r\n").toUtf8());
    QCOMPARE(TestEnv::readBytes(fx.newDir + "/Gruppen.lst"), QByteArray("Schon da\r\n"));
    QCOMPARE(TestEnv::readBytes(fx.newDir + "/Klasse 1.txt"), QByteArray("Jeppo\r\n"));
    QCOMPARE(TestEnv::readBytes(fx.newDir + "/Pass.dat"), QByteArray("geheim\r\n"));
    QVERIFY(QFile::exists(fx.newDir + "/Anmeldung.dat"));
    QVERIFY(!QFile::exists(fx.newDir + "/ZpbNet.dat"));
    QVERIFY(QFile::exists(fx.newDir + "/Memo/Klasse 1_Jeppo.dat"));
    QVERIFY(!QFile::exists(fx.newDir + "/Memo/Klasse 1_Jeppo.ply"));
    QVERIFY(QFile::exists(fx.newDir + "/Sound/S2/Klasse 1_Jeppo_ES1.WAV"));
    QVERIFY(QDir(fx.newDir + "/Sound/S7").exists());
    // The old folder keeps its files.
    QVERIFY(QFile::exists(oldDir + "/Memo/Klasse 1_Jeppo.ply"));
    QVERIFY(QFile::exists(oldDir + "/Gruppen.lst"));
    // The busy cursor is back to the arrow once the move ends.
    QCOMPARE(Forms::get<Form1>().cursor().shape(), Qt::ArrowCursor);
}

// The old List2 choice is not in the new folder's first group, so no child is chosen and Command1
// is hidden. Gruppen.lst there is read but not rewritten.
void NetzTest::loginShowsTheNewFoldersGroups()
{
    MoveFixture fx;
    TestEnv::writeFile(fx.newDir + "/Gruppen.lst", {"Schon da", "Auch da"});
    TestEnv::writeFile(fx.newDir + "/Schon da.txt", {"Ida", "Bo"});
    Form1& login = Forms::get<Form1>();
    QCOMPARE(login.List1->List(0), QString("Klasse 1"));
    login.List2->setListIndex(0);
    login.Netz();

    // The shared folder's groups, not the ones this workstation had: a
    // child logs in to a group of that folder, and the group editor starts
    // from (and writes back) the list the other workstations use.
    QCOMPARE(login.List1->ListCount(), 2);
    QCOMPARE(login.List1->List(0), QString("Schon da"));
    QCOMPARE(login.List1->List(1), QString("Auch da"));
    QCOMPARE(login.List1->ListIndex(), 0);
    QCOMPARE(login.List2->ListCount(), 2);
    QCOMPARE(login.List2->List(0), QString("Ida"));
    QCOMPARE(G().Klasse, QString("Schon da"));
    QVERIFY(login.Command1->isHidden());
    QCOMPARE(TestEnv::readBytes(fx.newDir + "/Gruppen.lst"), QByteArray("Schon da\r\nAuch da\r\n"));
}

void NetzTest::chosenChildStaysThereAndBack_data()
{
    QTest::addColumn<QStringList>("groups"); // the new folder's, none: it has none yet
    QTest::addColumn<QStringList>("names");  // its names of "Klasse 1"
    QTest::addColumn<QString>("chosenThere");
    QTest::addColumn<QString>("chosenBack");
    // With no groups in the new folder, the old group and its names are copied, so "Ben" stays
    // chosen there.
    QTest::newRow("new folder empty: all copied") << QStringList{} << QStringList{} << "Ben" << "Ben";
    QTest::newRow("listed there too") << QStringList{"Klasse 2", "Klasse 1"} << QStringList{"Ida", "Ben"} << "Ben" << "Ben";
    // A case-insensitive match picks the new folder's spelling. Going back gives the old file's
    // "Ben" again.
    QTest::newRow("listed there in another case") << QStringList{"KLASSE 1"} << QStringList{"Anna", "BEN"} << "BEN" << "Ben";
    QTest::newRow("not listed there") << QStringList{"Klasse 1"} << QStringList{"Anna", "Clara"} << "" << "";
    QTest::newRow("group not there") << QStringList{"Klasse 2"} << QStringList{} << "" << "";
}

void NetzTest::chosenChildStaysThereAndBack()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, names);
    QFETCH(QString, chosenThere);
    QFETCH(QString, chosenBack);
    MoveFixture fx;
    const QString oldDir = fx.env.dataDir;
    TestEnv::writeFile(oldDir + "/Klasse 1.txt", {"Anna", "Ben", "Clara"});
    if (!groups.isEmpty())
        TestEnv::writeFile(fx.newDir + "/Gruppen.lst", groups);
    if (!names.isEmpty())
        TestEnv::writeFile(fx.newDir + "/" + groups.value(groups.size() - 1) + ".txt", names);
    Form1& login = Forms::get<Form1>();
    login.List1->setListIndex(0);
    login.List2->setListIndex(1);
    // Returns "" when no child is chosen.
    auto chosen = [&] { return login.List2->ListIndex() >= 0 ? login.List2->Text() : QString(); };
    QCOMPARE(chosen(), QString("Ben"));

    login.Netz();
    QCOMPARE(G().Speicherpfad, fx.newDir);
    QCOMPARE(chosen(), chosenThere);
    // Command1 is hidden exactly when no child is chosen.
    QCOMPARE(login.Command1->isHidden(), chosenThere.isEmpty());
    if (!chosenThere.isEmpty())
        QCOMPARE(G().Spielername, chosenThere);

    // Now the dialog answers with the old folder, to move back.
    setDataFolderDialog([&](const QString&, const QString&, const QString&) -> std::optional<QString> { return oldDir + "/default"; });
    login.Netz();
    QCOMPARE(G().Speicherpfad, oldDir);
    QCOMPARE(login.List1->Text(), QString("Klasse 1"));
    QCOMPARE(entries(login.List2), (QStringList{"Anna", "Ben", "Clara"}));
    QCOMPARE(chosen(), chosenBack);
    QCOMPARE(login.Command1->isHidden(), chosenBack.isEmpty());
}

void NetzTest::cancelChangesNothing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("dialogs");
    // Cancelling at the question opens no dialog. Cancelling the folder dialog happens after one.
    // Either way Speicherpfad and the path file stay unchanged, and the only message is the
    // question.
    QTest::newRow("question") << int(vbCancel) << QString("/x/default") << 0;
    QTest::newRow("file dialog") << int(vbOK) << QString("") << 1;
}

void NetzTest::cancelChangesNothing()
{
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(int, dialogs);
    MoveFixture fx(chosen);
    fx.env.answers = {answer};
    Forms::get<Form1>().Netz();
    QCOMPARE(fx.dialogs, dialogs);
    QCOMPARE(G().Speicherpfad, fx.env.dataDir);
    QCOMPARE(TestEnv::readBytes(fx.pathFile()), QByteArray("/irgendwo\r\n"));
    QCOMPARE(fx.env.messages.size(), 1);
}

// Choosing the folder already in use rewrites the path file, creates the missing S4 and copies no
// files.
void NetzTest::sameFolderRewritesPathFileOnly()
{
    MoveFixture fx;
    fx.newDir = fx.env.dataDir;
    setDataFolderDialog([&](const QString&, const QString&, const QString&) { return std::optional<QString>(fx.env.dataDir + "/default"); });
    QDir(fx.env.dataDir + "/Sound/S4").removeRecursively();
    const QStringList before = QDir(fx.env.dataDir).entryList(QDir::Files);
    Forms::get<Form1>().Netz();
    QCOMPARE(G().Speicherpfad, fx.env.dataDir);
    QCOMPARE(TestEnv::readBytes(fx.pathFile()), (fx.env.dataDir + "\r\n").toUtf8());
    QVERIFY(QDir(fx.env.dataDir + "/Sound/S4").exists());
    QCOMPARE(QDir(fx.env.dataDir).entryList(QDir::Files), before);
    QCOMPARE(fx.env.messages.size(), 1);
}

void NetzTest::unwritablePathFileReported()
{
    MoveFixture fx;
    // A local folder that does not exist makes the path file unwritable.
    G().Lokalordner = fx.env.root.path() + "/nirgends";
    Forms::get<Form1>().Netz();
    QCOMPARE(fx.env.messages.size(), 2);
    const QString pathFile = G().Lokalordner + "/Daten/ZpbNet.dat";
    QCOMPARE(fx.env.messages[1].text, "Neuer Speicherpfad  '" + pathFile
             + "'  konnte nicht gespeichert werden. Geben Sie die Resource zum Schreibzugriff frei.");
    QCOMPARE(fx.env.messages[1].flags, 16);
    QCOMPARE(fx.env.messages[1].title, QString("INFO"));
    // Used for this run all the same, and the files are copied.
    QCOMPARE(G().Speicherpfad, fx.newDir);
    QVERIFY(QFile::exists(fx.newDir + "/Memo/Klasse 1_Jeppo.dat"));
}

// Two record files fail behind the blocking Memo file. They are reported in a single message with
// the count 2, while the other copies still go through.
void NetzTest::failuresReportedOnceWithCount()
{
    MoveFixture fx;
    TestEnv::writeFile(fx.env.dataDir + "/Memo/Klasse 1_Ida.dat", {" 1 "});
    TestEnv::writeFile(fx.newDir + "/Memo", {"kein Ordner"});
    Forms::get<Form1>().Netz();
    QCOMPARE(fx.env.messages.size(), 2);
    QCOMPARE(fx.env.messages[1].text, failedCopiesMessage(2));
    QVERIFY(QFile::exists(fx.newDir + "/Gruppen.lst"));
    QVERIFY(QFile::exists(fx.newDir + "/Sound/S2/Klasse 1_Jeppo_ES1.WAV"));
}

void NetzTest::folderWithControlCharacterRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line break") << QString("zpb\n/tmp");
    QTest::newRow("tab") << QString("zp\tb");
    QTest::newRow("escape") << QString("zp\x1b" "b");
}

// A folder name with a control character is refused with a second message. The path file keeps its
// old line, and nothing is copied to the chosen folder.
void NetzTest::folderWithControlCharacterRefused()
{
    QFETCH(QString, name);
    MoveFixture fx;
    const QString chosen = fx.env.root.path() + "/netz/" + name;
    QVERIFY(QDir().mkpath(chosen));
    setDataFolderDialog([&](const QString&, const QString&, const QString&) { return std::optional<QString>(chosen + "/default"); });
    Forms::get<Form1>().Netz();
    // Written to ZpbNet.dat, a line break would name another folder at the next start.
    QCOMPARE(fx.env.messages.size(), 2);
    QVERIFY(fx.env.messages[1].text.contains("Steuerzeichen"));
    QCOMPARE(G().Speicherpfad, fx.env.dataDir);
    QCOMPARE(TestEnv::readBytes(fx.pathFile()), QByteArray("/irgendwo\r\n"));
    QVERIFY(!QFile::exists(chosen + "/Gruppen.lst"));
}

QTEST_MAIN(NetzTest)
#include "tst_netz.moc"
