// Every writer of the data folder, on a full file system and with a write
// error: the failure is reported and the old file stays as it was.

#include "admin/form17.h"
#include "admin/listeneditor.h"
#include "selection/progress.h"
#include "shared/platform/files.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/namen_eingeben.h"
#include "startup/netz.h"
#include "support/testenv.h"
#include "support/tmpfs.h"

#include <QDir>
#include <QtTest>
#include <cerrno>

using namespace zpb;
using zpb::test::TestEnv;
using zpb::test::Tmpfs;

namespace {

// Six writers are covered. fileOf gives the file each one replaces, and runWriter triggers it
// through the program's own forms or functions.
enum class Writer { Record, Names, Groups, Switch, DataPath, Password };

// The file a writer replaces, below the data folder.
QString fileOf(Writer w)
{
    switch (w) {
    case Writer::Record: return QStringLiteral("Memo/Klasse 1_Jeppo.dat");
    case Writer::Names: return QStringLiteral("Klasse 1.txt");
    case Writer::Groups: return QStringLiteral("Gruppen.lst");
    case Writer::Switch: return QStringLiteral("Anmeldung.dat");
    case Writer::DataPath: return QStringLiteral("ZpbNet.dat");
    case Writer::Password: return QStringLiteral("Pass.dat");
    }
    return {};
}

QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDir d(folder);
    // Only the top of the data folder and its Memo subfolder are listed; deeper folders are not.
    // Hidden files are included so a dot-named leftover is noticed, and ".fueller" is excluded
    // from the comparison.
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (f != QStringLiteral(".fueller"))
            out << f;
    for (const QString& f : QDir(folder + "/Memo").entryList(QDir::Files | QDir::Hidden, QDir::Name))
        out << "Memo/" + f;
    return out;
}

// Runs the program's own writer of the file; true when it told of the failure.
bool runWriter(Writer w, TestEnv& env)
{
    switch (w) {
    case Writer::Record: {
        // One score is changed so the save has something to write. The writer counts as reporting
        // the failure only if it did not return Saved and its reason names the file.
        G().Spielstand[0][2][0] = 2;
        QString why;
        const bool ok = SpielstandSpeichern(&why) == SaveOutcome::Saved;
        return !ok && why.contains("Klasse 1_Jeppo.dat");
    }
    case Writer::Names: {
        NamenEingeben& d = Forms::get<NamenEingeben>();
        d.ShowModal();
        d.Text1->setText("Mira");
        d.Command1_Click();
        // Exactly one message is expected. The name that failed to save must also not appear in
        // Form1's list.
        return env.messages.size() == 1 && env.messages[0].text.contains("konnte nicht")
            && !Forms::get<Form1>().List2->findItems("Mira", Qt::MatchExactly).size();
    }
    case Writer::Groups: {
        // The administration's group editor, O.K. after adding a group.
        Form17& a = Forms::get<Form17>();
        a.List1->AddItem("Klasse 1");
        a.List1->setListIndex(0);
        a.Command12_Click();
        Klassen& k = Forms::get<Klassen>();
        k.Text1->setText("Klasse 2");
        k.Command1_Click();
        k.Command3_Click();
        return env.messages.size() == 1 && env.messages[0].text.contains("Gruppenliste konnte nicht gespeichert werden");
    }
    case Writer::Switch: {
        Form17& a = Forms::get<Form17>();
        a.ShowModal();
        a.Check1->setChecked(false);
        a.Command0_Click();
        return env.messages.size() == 1 && env.messages[0].text.contains("Anmeldung.dat");
    }
    case Writer::DataPath: {
        const QString netz = env.root.path() + "/netz";
        QDir().mkpath(netz);
        // The folder dialog is replaced by a function that returns a folder under the test root,
        // and the queued vbOK answers the prompt. The dialog is restored before the messages are
        // scanned.
        setDataFolderDialog([netz](const QString&, const QString&, const QString&) { return std::optional<QString>(netz + "/default"); });
        env.answers = {vbOK};
        Forms::get<Form1>().Netz();
        setDataFolderDialog({});
        // Every message is scanned rather than just the first, since this path may show more than
        // one.
        for (const ShownMessage& m : env.messages)
            if (m.text.contains("ZpbNet.dat") && m.text.contains("konnte nicht gespeichert werden"))
                return true;
        return false;
    }
    case Writer::Password: {
        // The administration's password change.
        Form17& a = Forms::get<Form17>();
        G().Verwaltungspasswort = "geheim";
        a.Text1->setText("geheim");
        a.Text2->setText("neu");
        a.Text3->setText("neu");
        a.Command13_Click();
        // After the failure, the password held in memory must still be the old one.
        return env.messages.size() == 1 && env.messages[0].text.contains("Passwort konnte nicht gespeichert werden")
            && G().Verwaltungspasswort == "geheim";
    }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class WritersTest : public QObject {
    Q_OBJECT
private slots:
    void failedWriteIsToldAndKeepsOldFile_data();
    void failedWriteIsToldAndKeepsOldFile();
};

void WritersTest::failedWriteIsToldAndKeepsOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("fullDisk");
    const std::pair<const char*, Writer> writers[] = {
        {"record", Writer::Record},          {"names file", Writer::Names},
        {"Gruppen.lst", Writer::Groups},     {"Anmeldung.dat", Writer::Switch},
        {"ZpbNet.dat", Writer::DataPath},    {"Pass.dat", Writer::Password},
    };
    // Every writer is paired with both kinds of failure, giving twelve rows.
    for (const auto& [name, w] : writers) {
        QTest::addRow("%s, write error", name) << w << false;
        QTest::addRow("%s, full disk", name) << w << true;
    }
}

void WritersTest::failedWriteIsToldAndKeepsOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(bool, fullDisk);
    TestEnv env;
    Tmpfs tmpfs;
    if (fullDisk)
        ZPB_MOUNT_TMPFS(tmpfs, env.dataDir, 64 * 1024);
    env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
    TestEnv::writeFile(env.dataDir + "/ZpbNet.dat", {env.dataDir});
    TestEnv::writeFile(env.dataDir + "/Pass.dat", {"geheim"});
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";
    // The setup writes, including the starting record, happen before the failure is applied.
    // Applying it first would make the setup itself fail.
    QVERIFY(SpielstandLaden()); // writes the starting record
    Forms::get<Form1>();

    const QString target = env.dataDir + "/" + fileOf(writer);
    const QByteArray before = TestEnv::readBytes(target);
    QVERIFY(!before.isEmpty());
    const QStringList filesBefore = filesBelow(env.dataDir);
    if (fullDisk)
        tmpfs.fill();
    else
        setFileFault([&](FileStep step, const QString& path) {
            // Only writes whose file name equals the target's fail, so other files written by the
            // same action still succeed.
            return step == FileStep::Write && QFileInfo(path).fileName() == QFileInfo(target).fileName() ? EIO : 0;
        });

    QVERIFY(runWriter(writer, env));
    QCOMPARE(TestEnv::readBytes(target), before);
    // The data folder must hold the same files as before the failed write.
    QCOMPARE(filesBelow(env.dataDir), filesBefore); // no temporary file left behind
}

QTEST_MAIN(WritersTest)
#include "tst_writers.moc"
