/*
 * Drives the names editor (Namen) and the group editor (Klassen) through the administration
 * window, Form17, and checks on disk and on screen what each step does. Fixture builds a data
 * folder through TestEnv, loads the login window and the administration with Klasse 1 chosen, and
 * opens either editor through the administration's buttons. Shown messages collect in env.messages
 * and are answered from env.answers or from a setMessageAnswerer callback. Tests with a groups
 * column run both editors through the common ListenEditor type. Adding, deleting and moving change
 * only the dialog's list. Command3 ("O.K.") stores the list, keeps lines written meanwhile by
 * other workstations and lines the lists hide, and refuses while a child's .ply lock is live. It
 * deletes a removed entry's files only after the shortened list is stored.
 */
#include "admin/form17.h"
#include "admin/listeneditor.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "support/testenv.h"
#include "support/tmpfs.h"
#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Collects every item of a ListBox in display order, so a whole list can be compared with one
// QCOMPARE.
QStringList entriesOf(const ListBox* list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out << list->List(i);
    return out;
}

// The administration showing "Klasse 1" with Anna, Tim, Timo; a second group "Klasse 2".
struct Fixture {
    // Built before the constructor body runs, so the data folder exists before any form is loaded.
    TestEnv env;
    Form1* login = nullptr;
    Form17* admin = nullptr;
    // The login window is loaded first and SeitenProStreich is set before the administration
    // loads. The administration's group list is filled by hand and index 0 is chosen, which makes
    // Klasse 1 with Anna, Tim and Timo the group the editors work on.
    Fixture()
    {
        env.makeDataFolder({"Klasse 1", "Klasse 2"}, {"Anna", "Tim", "Timo"});
        login = &Forms::get<Form1>();
        G().SeitenProStreich = kSeitenProStreich;
        admin = &Forms::get<Form17>();
        for (const QString& g : {"Klasse 1", "Klasse 2"})
            admin->List1->AddItem(g);
        admin->List1->setListIndex(0);
    }
    // Opens the group editor the way the teacher does, through the administration's button, and
    // returns the loaded form.
    Klassen& groups()
    {
        admin->Command12_Click();
        return Forms::get<Klassen>();
    }
    // Opens the names editor for the group currently chosen in the administration.
    Namen& names()
    {
        admin->Command11_Click();
        return Forms::get<Namen>();
    }
};
} // namespace

// Each slot with a _data twin runs once per row of that table.
class EditorsTest : public QObject {
    Q_OBJECT
private slots:
    void addingNames_data();
    void addingNames();
    void groupMessages_data();
    void groupMessages();
    void enterAdds();
    void deleteRules();
    void deletingANameTakesOnlyItsFiles();
    void deletingAGroup();
    void sortAndMove();
    void namesOkWritesAndShowsFirstChild();
    void namesOkLeavesAnotherGroupsLoginList();
    void groupsOkMakesNamesFiles();
    void pollAfterGroupsOkKeepsTheShownChild();
    void unreadableNamesFileIsNotEdited();
    void unwritableListTryAgainOrLeave_data();
    void unwritableListTryAgainOrLeave();
    void retryQuestionHoldsNoLock_data();
    void retryQuestionHoldsNoLock();
    void okKeepsWhatAnotherWorkstationAdded_data();
    void okKeepsWhatAnotherWorkstationAdded();
    void okKeepsHiddenLines_data();
    void okKeepsHiddenLines();
    void okWaitsForAListLockedElsewhere();
    void playingChildIsNotDeleted_data();
    void playingChildIsNotDeleted();
    void filesThatCannotBeDeletedAreNamed();
    void loginDuringOkKeepsTheChild_data();
    void loginDuringOkKeepsTheChild();
};

// Each row gives the typed text, the messages expected in order with their titles, the name
// appended (empty when the add is refused) and what the text box holds afterwards. An accepted add
// clears the box, and a refused one leaves the text in it.
void EditorsTest::addingNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown"); // message texts
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("added");    // empty: nothing added
    QTest::addColumn<QString>("left");     // the text box afterwards
    const QString forbidden = "Dieser Name enthält ein oder mehrere unzulässige Zeichen. Unzulässig sind /\\:*?<>|\"";
    const QString tooLong = "Die maximale Namenlänge beträgt 25 Zeichen. Überzählige Zeichen werden abgeschnitten.";
    QTest::newRow("blanks around") << "  Ida  " << QStringList{} << QStringList{} << "Ida" << "";
    // Thirty characters are cut to the first 25 with a plain notice, and the shortened name is
    // still added.
    QTest::newRow("30 characters") << "Abcdefghijklmnopqrstuvwxyz1234" << QStringList{tooLong} << QStringList{"ZPB"}
                                   << "Abcdefghijklmnopqrstuvwxy" << "";
    // Blanks only: refused with no message, and the box keeps the blanks.
    QTest::newRow("blank") << "   " << QStringList{} << QStringList{} << "" << "   ";
    QTest::newRow("colon") << "Ida:2" << QStringList{forbidden} << QStringList{"Unzulässige Zeichen"} << "" << "Ida:2";
    // Duplicates are found regardless of letter case, so TIM is refused because Tim is in the
    // list.
    QTest::newRow("case duplicate") << "TIM" << QStringList{"Dieser Name ist schon in der Liste vorhanden."}
                                    << QStringList{"Namenliste"} << "" << "TIM";
    // The marker "underscore" is not a message text: the loop below then requires only that the
    // message contains the word Unterstrich.
    QTest::newRow("underscore") << "Tim_2" << QStringList{"underscore"} << QStringList{"Unzulässige Zeichen"} << "" << "Tim_2";
    QTest::newRow("emoji") << QString::fromUtf8("Ida \xF0\x9F\x98\x80")
                           << QStringList{"Dieser Name enthält Zeichen, die nicht gespeichert werden können."}
                           << QStringList{"Unzulässige Zeichen"} << "" << QString::fromUtf8("Ida \xF0\x9F\x98\x80");
}

void EditorsTest::addingNames()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, titles);
    QFETCH(QString, added);
    QFETCH(QString, left);
    Fixture fx;
    Namen& n = fx.names();
    QVERIFY(n.isVisible());
    QCOMPARE(n.windowTitle(), QString("Zappelbuben: Namenliste"));
    QCOMPARE(n.entries(), (QStringList{"Anna", "Tim", "Timo"}));
    n.Text1->setText(typed);
    QTest::mouseClick(n.Command1, Qt::LeftButton);
    // The number of messages must match exactly, so an accepted add must show nothing except the
    // 25-character notice.
    QCOMPARE(fx.env.messages.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == "underscore")
            QVERIFY(fx.env.messages[i].text.contains("Unterstrich"));
        else
            QCOMPARE(fx.env.messages[i].text, shown[i]);
        QCOMPARE(fx.env.messages[i].title, titles[i]);
        // Flags follow the VB message box constants: 0 for the plain "ZPB" notice, 16 (critical
        // icon) for every refusal.
        QCOMPARE(fx.env.messages[i].flags, titles[i] == "ZPB" ? 0 : 16);
    }
    QStringList expected{"Anna", "Tim", "Timo"};
    if (!added.isEmpty())
        expected << added;
    QCOMPARE(n.entries(), expected);
    QCOMPARE(n.Text1->text(), left);
    // Nothing reaches the file before "O.K.".
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 1.txt"), QByteArray("Anna\r\nTim\r\nTimo\r\n"));
}

// Group names follow the same length, character and case-insensitive duplicate rules as names,
// with group-specific texts and titles.
void EditorsTest::groupMessages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("too long") << "Gruppe mit einem sehr langen Namen"
                              << "Die maximale Länge für Grupennamen beträgt 25 Zeichen. Überzählige Zeichen werden abgeschnitten." << "ZPB";
    QTest::newRow("forbidden") << "1<2" << "Diese Gruppenbezeichnung enthält ein oder mehrere unzulässige Zeichen. Unzulässig sind /\\:*?<>|\""
                               << "Unzulässige Zeichen";
    QTest::newRow("duplicate") << "klasse 2" << "Diese Gruppenbezeichnung ist schon in der Liste vorhanden." << "Gruppenliste";
}

// Checks each refusal's text and title, then shows that, unlike a name, a group may contain an
// underscore.
void EditorsTest::groupMessages()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, title);
    Fixture fx;
    Klassen& k = fx.groups();
    QCOMPARE(k.windowTitle(), QString("Zappelbuben: Gruppenliste"));
    QCOMPARE(k.Command1->text(), QString("Gruppe hinzufügen"));
    k.Text1->setText(typed);
    k.Command1_Click();
    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.env.messages[0].text, text);
    QCOMPARE(fx.env.messages[0].title, title);
    // A group may hold an underscore.
    k.Text1->setText("A_B");
    k.Command1_Click();
    QVERIFY(k.entries().contains("A_B"));
}

// Return in the text box adds like the button. Closing the window does not take the dialog away.
void EditorsTest::enterAdds()
{
    Fixture fx;
    Namen& n = fx.names();
    n.Text1->setFocus();
    QTest::keyClicks(n.Text1, "Ida");
    QTest::keyClick(n.Text1, Qt::Key_Return);
    QCOMPARE(n.entries().last(), QString("Ida"));
    QCOMPARE(n.Text1->text(), QString());
    QVERIFY(n.isVisible());
    n.close(); // only "O.K." leaves
    // Flushing deferred deletions means a close that unloaded the form would have destroyed it by
    // now. It is still loaded and still visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Forms::isLoaded<Namen>());
    QVERIFY(n.isVisible());
}

// The last name of a group cannot be deleted. The refusal carries flag 16 and the child's record
// stays.
void EditorsTest::deleteRules()
{
    Fixture fx;
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 1.txt", {"Anna"});
    fx.admin->List1->setListIndex(0);
    Namen& n = fx.names();
    n.List1->setListIndex(0);
    n.Command2_Click();
    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.env.messages[0].text,
             QString("Dieser Name kann im Moment nicht gelöscht werden, da mindestens ein Name in der Liste bleiben muss."));
    QCOMPARE(fx.env.messages[0].title, QString("Namen löschen"));
    QCOMPARE(fx.env.messages[0].flags, 16);
    QCOMPARE(n.entries(), QStringList{"Anna"});
    QVERIFY(QFile::exists(fx.env.dataDir + "/Memo/Klasse 1_Anna.dat"));
    // Nothing selected: nothing happens, nothing is asked.
    n.List1->AddItem("Ida");
    n.List1->setListIndex(-1);
    // With no entry selected (index -1), delete removes nothing and shows no message, although a
    // second entry now exists.
    n.Command2_Click();
    QCOMPARE(n.entries(), (QStringList{"Anna", "Ida"}));
    QCOMPARE(fx.env.messages.size(), 1);
}

// Deleting Tim takes only Klasse 1's Tim files from Memo and Sound. Timo's files, whose names also
// begin with Klasse 1_Tim, and Tim's files in Klasse 2 stay.
void EditorsTest::deletingANameTakesOnlyItsFiles()
{
    Fixture fx;
    const QStringList files{"Memo/Klasse 1_Tim.dat", "Memo/Klasse 1_Tim.ply", "Sound/S2/Klasse 1_Tim_ES4.WAV",
                            "Memo/Klasse 1_Timo.dat", "Sound/S2/Klasse 1_Timo_ES4.WAV", "Memo/Klasse 2_Tim.dat",
                            "Sound/S5/Klasse 2_Tim_ES1.WAV"};
    for (const QString& f : files)
        TestEnv::writeBytes(fx.env.dataDir + "/" + f, "1\r\n");
    // Left by this machine before a restart: stale, so Tim may go.
    TestEnv::writeBytes(fx.env.dataDir + "/Memo/Klasse 1_Tim.ply",
                        lockContent(QDate::currentDate(), workstation().hostName(), 999999999, workstation().machineId(), "alter-start"));
    Namen& n = fx.names();
    // Index 1 is Tim in Anna, Tim, Timo.
    n.List1->setListIndex(1);
    n.Command2_Click();
    QCOMPARE(n.entries(), (QStringList{"Anna", "Timo"}));
    QVERIFY(fx.env.messages.isEmpty()); // no question
    // Lists which seeded files still exist, in seeding order, so each comparison shows exactly
    // which were deleted.
    auto left = [&] {
        QStringList out;
        for (const QString& f : files)
            if (QFile::exists(fx.env.dataDir + "/" + f))
                out << f;
        return out;
    };
    // Nothing goes before the list without the name is stored.
    QCOMPARE(left(), files);
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 1.txt"), QByteArray("Anna\r\nTim\r\nTimo\r\n"));
    // O.K. first stores the list without Tim, then deletes his files. This includes the .ply lock
    // left by this machine and his recording under Sound/S2.
    n.Command3_Click();
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 1.txt"), QByteArray("Anna\r\nTimo\r\n"));
    QCOMPARE(left(), (QStringList{"Memo/Klasse 1_Timo.dat", "Sound/S2/Klasse 1_Timo_ES4.WAV", "Memo/Klasse 2_Tim.dat",
                                  "Sound/S5/Klasse 2_Tim_ES1.WAV"}));
    QVERIFY(fx.env.messages.isEmpty());
}

// Removing a group changes nothing on disk until O.K. Then Gruppen.lst loses the line, and the
// group's names file and its Memo and Sound files, in any S folder, are deleted, while Klasse 1's
// files stay.
void EditorsTest::deletingAGroup()
{
    Fixture fx;
    for (const QString& f : {"Memo/Klasse 2_Tim.dat", "Sound/S7/Klasse 2_Anna_ES1.WAV", "Memo/Klasse 1_Tim.dat"})
        TestEnv::writeBytes(fx.env.dataDir + "/" + f, "1\r\n");
    Klassen& k = fx.groups();
    // Index 1 is Klasse 2.
    k.List1->setListIndex(1);
    k.Command2_Click();
    QCOMPARE(k.entries(), QStringList{"Klasse 1"});
    QVERIFY(QFile::exists(fx.env.dataDir + "/Klasse 2.txt"));
    QVERIFY(QFile::exists(fx.env.dataDir + "/Memo/Klasse 2_Tim.dat"));
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Gruppen.lst"), QByteArray("Klasse 1\r\nKlasse 2\r\n"));
    k.Command3_Click();
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Gruppen.lst"), QByteArray("Klasse 1\r\n"));
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Klasse 2.txt"));
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Memo/Klasse 2_Tim.dat"));
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Sound/S7/Klasse 2_Anna_ES1.WAV"));
    QVERIFY(QFile::exists(fx.env.dataDir + "/Memo/Klasse 1_Tim.dat"));
    QVERIFY(QFile::exists(fx.env.dataDir + "/Klasse 1.txt"));
    QVERIFY(fx.env.messages.isEmpty());
}

// Command4 sorts regardless of case (A, b, c) and clears the selection. Command5 and Command6 move
// the selected entry up and down with the selection following it. A move past either end changes
// nothing.
void EditorsTest::sortAndMove()
{
    Fixture fx;
    Namen& n = fx.names();
    n.List1->Clear();
    for (const QString& s : {"b", "A", "c"})
        n.List1->AddItem(s);
    n.List1->setListIndex(2);
    QTest::mouseClick(n.Command4, Qt::LeftButton);
    QCOMPARE(n.entries(), (QStringList{"A", "b", "c"}));
    QCOMPARE(n.List1->ListIndex(), -1);
    n.List1->setListIndex(2);
    QTest::mouseClick(n.Command5, Qt::LeftButton); // up
    QCOMPARE(n.entries(), (QStringList{"A", "c", "b"}));
    QCOMPARE(n.List1->ListIndex(), 1);
    QTest::mouseClick(n.Command6, Qt::LeftButton); // down
    QCOMPARE(n.entries(), (QStringList{"A", "b", "c"}));
    QCOMPARE(n.List1->ListIndex(), 2);
    QTest::mouseClick(n.Command6, Qt::LeftButton); // the last one down: nothing
    QCOMPARE(n.entries(), (QStringList{"A", "b", "c"}));
    n.List1->setListIndex(0);
    QTest::mouseClick(n.Command5, Qt::LeftButton); // the first one up: nothing
    QCOMPARE(n.entries(), (QStringList{"A", "b", "c"}));
    QCOMPARE(n.List1->ListIndex(), 0);
}

// After O.K., the names file takes the new order. Both the administration's and the login window's
// name lists are refilled because both show Klasse 1, and the first entry's record is chosen and
// shown.
void EditorsTest::namesOkWritesAndShowsFirstChild()
{
    Fixture fx;
    fx.login->List1->setListIndex(0); // the login window shows the same group
    // Emptying the record in memory makes the green cell checked at the end come from Ida's file.
    G().Spielstand = {};
    QStringList ida;
    // The 441 values run episode by episode: i/63 is the episode, i/3%21 the slot, i%3 the plane.
    // Plane 0 gets 2 in episode 0 for every slot, and in later episodes for slots 0 to 14 and 20.
    // Example: i = 66 gives episode 1, slot 1, plane 0, so " 2 ".
    for (int i = 0; i < 441; ++i) {
        const int s = i / 63, k = i / 3 % 21;
        ida << (i % 3 == 0 && (s == 0 || k < 15 || k == 20) ? " 2 " : " 1 "); // every dot green
    }
    TestEnv::writeFile(fx.env.dataDir + "/Memo/Klasse 1_Ida.dat", ida);
    Namen& n = fx.names();
    n.Text1->setText("Ida");
    // Ida is appended as the fourth entry, index 3, and three moves up bring her to the top.
    n.Command1_Click();
    n.List1->setListIndex(3);
    n.Command5_Click();
    n.Command5_Click();
    n.Command5_Click();
    QTest::mouseClick(n.Command3, Qt::LeftButton);
    QVERIFY(!n.isVisible());
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 1.txt"), QByteArray("Ida\r\nAnna\r\nTim\r\nTimo\r\n"));
    QCOMPARE(entriesOf(fx.admin->List2), (QStringList{"Ida", "Anna", "Tim", "Timo"}));
    QCOMPARE(entriesOf(fx.login->List2), (QStringList{"Ida", "Anna", "Tim", "Timo"}));
    QCOMPARE(fx.admin->List2->ListIndex(), 0);
    QCOMPARE(G().Spielername, QString("Ida"));
    // Shape4 is the grid of episode index 3. Its slot 3 is file value 198 (3·63 + 3·3), which the
    // loop above set to 2, hence green.
    QCOMPARE(fx.admin->Shape4[3]->FillColor(), kGruen);
}

// The login window shows Klasse 2 while Klasse 1 is edited, so its name list keeps Paul. Ida is
// written last, in the order she was added.
void EditorsTest::namesOkLeavesAnotherGroupsLoginList()
{
    Fixture fx;
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 2.txt", {"Paul"});
    fx.login->List1->setListIndex(1); // the login window shows "Klasse 2"
    fx.admin->List1->setListIndex(0); // the administration "Klasse 1"
    Namen& n = fx.names();
    n.Text1->setText("Ida");
    n.Command1_Click();
    n.Command3_Click();
    QCOMPARE(entriesOf(fx.login->List2), QStringList{"Paul"});
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 1.txt"), QByteArray("Anna\r\nTim\r\nTimo\r\nIda\r\n"));
}

// A new group's names file gets the single entry Jeppo at O.K. An existing names file, even one
// holding only an empty line, keeps its bytes. Both group lists are refilled, the administration
// returns to index 0 with its first child, and the login poll timer keeps running.
void EditorsTest::groupsOkMakesNamesFiles()
{
    Fixture fx;
    TestEnv::writeBytes(fx.env.dataDir + "/Klasse 2.txt", "\r\n"); // one empty line stays as it is
    // Started here so the last check can show that O.K. leaves the login window's poll running.
    fx.login->Timer2->start();
    Klassen& k = fx.groups();
    k.Text1->setText("Neue Gruppe");
    k.Command1_Click();
    // Index 2 is the new group appended after the two existing ones. One move up puts it between
    // them.
    k.List1->setListIndex(2);
    k.Command5_Click();
    QTest::mouseClick(k.Command3, Qt::LeftButton);
    QVERIFY(!k.isVisible());
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Gruppen.lst"), QByteArray("Klasse 1\r\nNeue Gruppe\r\nKlasse 2\r\n"));
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Neue Gruppe.txt"), QByteArray("Jeppo\r\n"));
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 2.txt"), QByteArray("\r\n"));
    QCOMPARE(entriesOf(fx.admin->List1), (QStringList{"Klasse 1", "Neue Gruppe", "Klasse 2"}));
    QCOMPARE(entriesOf(fx.login->List1), (QStringList{"Klasse 1", "Neue Gruppe", "Klasse 2"}));
    QCOMPARE(fx.admin->List1->ListIndex(), 0);
    QCOMPARE(G().Klasse, QString("Klasse 1"));
    QCOMPARE(G().Spielername, QString("Anna"));
    QVERIFY(fx.login->Timer2->isActive());
    QVERIFY(fx.env.messages.isEmpty());
}

// After the group editor's O.K., a tick of the login window's poll must not pull the current group
// back to the login window's choice. The administration's later choice of Klasse 2 stays, and a
// save writes Klasse 2's Anna only.
void EditorsTest::pollAfterGroupsOkKeepsTheShownChild()
{
    Fixture fx;
    fx.login->List1->setListIndex(0);
    const QString first = fx.env.dataDir + "/Memo/Klasse 1_Anna.dat";
    const QByteArray firstBefore = TestEnv::readBytes(first);
    // O.K. without any change, only to run the editor's closing path before the poll ticks.
    fx.groups().Command3_Click();
    // The teacher goes on to another group's child before the login window's poll ticks.
    fx.admin->List1->setListIndex(1);
    fx.login->Timer2_Timer();
    QCOMPARE(G().Klasse, QString("Klasse 2"));
    // Slot 0 of episode 0 goes from 1 to 2, which is the " 2 " the saved record starts with.
    fx.admin->Command1_Click(0);
    fx.env.answers = {vbYes};
    fx.admin->Command8_Click();
    QVERIFY(fx.env.messages.last().text.contains("Anna aus der Gruppe: Klasse 2"));
    QCOMPARE(TestEnv::readBytes(first), firstBefore); // the other group's Anna is untouched
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Memo/Klasse 2_Anna.dat").left(5), QByteArray(" 2 \r\n"));
}

// A names file that cannot be read must not look like an empty group whose
// editor would then write only the new name over all the others.
void EditorsTest::unreadableNamesFileIsNotEdited()
{
    Fixture fx;
    const QString file = G().Speicherpfad + "/Klasse 1.txt";
    const QByteArray kept = TestEnv::readBytes(file);
    // A folder in the file's place: there, but no read succeeds.
    QVERIFY(QFile::remove(file));
    // A directory at the file's path exists but yields no lines.
    QVERIFY(QDir().mkpath(file));
    // Choosing another group and back makes the administration read the names again. The read
    // fails and leaves List2 empty.
    fx.admin->List1->setListIndex(1);
    fx.admin->List1->setListIndex(0);
    QCOMPARE(fx.admin->List2->ListCount(), 0);
    // Opening the editor is refused with one message, and no editor is shown.
    fx.admin->Command11_Click();
    QVERIFY(!Forms::isLoaded<Namen>() || !Forms::get<Namen>().isVisible());
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.startsWith("Die Namenliste konnte nicht gelesen werden."));

    // Readable again: the editor starts from the names, not from the empty list.
    QVERIFY(QDir(file).removeRecursively());
    // The original bytes are put back before the editor opens again.
    TestEnv::writeBytes(file, kept);
    Namen& n = fx.names();
    QCOMPARE(entriesOf(n.List1), (QStringList{"Anna", "Tim", "Timo"}));
    QCOMPARE(entriesOf(fx.admin->List2), (QStringList{"Anna", "Tim", "Timo"}));
}

void EditorsTest::unwritableListTryAgainOrLeave_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("groups") << true;
    QTest::newRow("names") << false;
}

void EditorsTest::unwritableListTryAgainOrLeave()
{
    QFETCH(bool, groups);
    Fixture fx;
    const QString file = fx.env.dataDir + (groups ? "/Gruppen.lst" : "/Klasse 1.txt");
    ListenEditor& e = groups ? static_cast<ListenEditor&>(fx.groups()) : fx.names();
    // The list becomes unwritable while the editor is open.
    QVERIFY(QFile::remove(file));
    // A directory with content at the list's path, so every write of the list fails.
    QVERIFY(QDir().mkpath(file + "/x"));
    e.Text1->setText("Neu");
    e.Command1_Click();
    // Yes tries again (and fails again); No leaves the dialog, its only way
    // out, without storing: no list takes the change over.
    fx.env.answers = {vbYes, vbNo};
    QTest::mouseClick(e.Command3, Qt::LeftButton);
    // The question shows twice, once for each answer, and both times names the list file.
    QCOMPARE(fx.env.messages.size(), 2);
    QVERIFY(fx.env.messages[0].text.contains(QFileInfo(file).fileName()));
    QVERIFY(fx.env.messages[0].text.endsWith("Noch einmal versuchen?\r\n(Nein: schließen, ohne die Liste zu speichern)"));
    // vbYesNo (4) plus vbExclamation (48).
    QCOMPARE(fx.env.messages[0].flags, vbYesNo + vbExclamation);
    QVERIFY(!e.isVisible());
    // The administration's lists keep their old entries, and for the group editor no Neu.txt is
    // made.
    QCOMPARE(entriesOf(fx.admin->List1), (QStringList{"Klasse 1", "Klasse 2"}));
    QCOMPARE(entriesOf(fx.admin->List2), (QStringList{"Anna", "Tim", "Timo"}));
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Neu.txt"));
    QVERIFY(QFileInfo(file).isDir());
}

void EditorsTest::retryQuestionHoldsNoLock_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("groups") << true;
    QTest::newRow("names") << false;
}

// While the teacher decides, other workstations go on with the list; "Ja"
// stores onto what they wrote meanwhile.
void EditorsTest::retryQuestionHoldsNoLock()
{
    QFETCH(bool, groups);
    Fixture fx;
    const QString file = fx.env.dataDir + (groups ? "/Gruppen.lst" : "/Klasse 1.txt");
    ListenEditor& e = groups ? static_cast<ListenEditor&>(fx.groups()) : fx.names();
    e.Text1->setText("Neu");
    e.Command1_Click();
    // Counts down so that only the first write to the list file fails with EIO. The answerer's own
    // write and the retry after Ja succeed.
    int failures = 1;
    setFileFault([&](FileStep step, const QString& path) {
        return step == FileStep::Write && QFileInfo(path).fileName() == QFileInfo(file).fileName() && failures-- > 0 ? EIO : 0;
    });
    bool lockThere = true;
    bool otherSaved = false;
    setMessageAnswerer([&](const ShownMessage& m) {
        fx.env.messages << m;
        // Records whether a lock file stands beside the list while the question is open. The test
        // expects none.
        lockThere = QFile::exists(file + ".lck");
        // A child registers itself at another workstation (or another teacher adds a group).
        otherSaved = withFileLock(
            file,
            [&](QString* why) {
                // An unreadable file counts as empty here.
                QStringList lines = readLines(file).value_or(QStringList());
                lines << "Paul";
                return writeLines(file, lines, why);
            },
            nullptr, 100);
        return vbYes;
    });
    QTest::mouseClick(e.Command3, Qt::LeftButton);
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.contains("Noch einmal versuchen?"));
    QVERIFY(!lockThere);
    QVERIFY(otherSaved);
    QVERIFY(!e.isVisible());
    // Paul, added while the question was open, stands before Neu. The retry builds on the file as
    // it is now, not on the editor's earlier reading.
    QCOMPARE(TestEnv::readBytes(file), groups ? QByteArray("Klasse 1\r\nKlasse 2\r\nPaul\r\nNeu\r\n")
                                              : QByteArray("Anna\r\nTim\r\nTimo\r\nPaul\r\nNeu\r\n"));
    QVERIFY(!QFile::exists(file + ".lck"));
}

void EditorsTest::okKeepsWhatAnotherWorkstationAdded_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("groups") << true;
    QTest::newRow("names") << false;
}

void EditorsTest::okKeepsWhatAnotherWorkstationAdded()
{
    QFETCH(bool, groups);
    Fixture fx;
    const QString file = fx.env.dataDir + (groups ? "/Gruppen.lst" : "/Klasse 1.txt");
    ListenEditor& e = groups ? static_cast<ListenEditor&>(fx.groups()) : fx.names();
    e.Text1->setText("Neu");
    e.Command1_Click();
    // Index 1 is Klasse 2 or Tim, removed after Neu was added.
    e.List1->setListIndex(1);
    e.Command2_Click();
    // Meanwhile a child registers itself at another workstation (or another teacher adds a group).
    QStringList there = *zpb::readLines(file);
    there << "Paul";
    TestEnv::writeFile(file, there);
    QTest::mouseClick(e.Command3, Qt::LeftButton);
    QVERIFY(!e.isVisible());
    // The stored file is the disk's lines minus the deleted entry, plus the added one at the end:
    // Paul keeps his place before Neu.
    const QByteArray expected = groups ? "Klasse 1\r\nPaul\r\nNeu\r\n" : "Anna\r\nTimo\r\nPaul\r\nNeu\r\n";
    QCOMPARE(TestEnv::readBytes(file), expected);
    if (groups)
        QCOMPARE(entriesOf(fx.admin->List1), (QStringList{"Klasse 1", "Paul", "Neu"}));
    else
        QCOMPARE(entriesOf(fx.admin->List2), (QStringList{"Anna", "Timo", "Paul", "Neu"}));
}

// Each row puts lines in a list file that the editor's list does not show: a second spelling of an
// entry, a name with a colon, a blank line. In each case two entries remain visible.
void EditorsTest::okKeepsHiddenLines_data()
{
    QTest::addColumn<bool>("groups");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("names: second spelling") << false << QByteArray("Anna\r\nanna\r\nTim\r\n");
    QTest::newRow("names: forbidden characters, blank line") << false << QByteArray("Anna\r\nLi:sa\r\n\r\nTim\r\n");
    QTest::newRow("groups: second spelling") << true << QByteArray("Klasse 1\r\nKLASSE 1\r\nKlasse 2\r\n");
}

// Lines the lists do not offer are not the editor's to drop.
void EditorsTest::okKeepsHiddenLines()
{
    QFETCH(bool, groups);
    QFETCH(QByteArray, content);
    Fixture fx;
    const QString file = fx.env.dataDir + (groups ? "/Gruppen.lst" : "/Klasse 1.txt");
    TestEnv::writeBytes(file, content);
    fx.admin->List1->setListIndex(1);
    fx.admin->List1->setListIndex(0); // reads the names file again
    ListenEditor& e = groups ? static_cast<ListenEditor&>(fx.groups()) : fx.names();
    // Two entries are shown out of three or four lines on disk.
    QCOMPARE(e.entries().size(), 2);
    e.Command3_Click();
    QVERIFY(!e.isVisible());
    QCOMPARE(TestEnv::readBytes(file), content);
    QVERIFY(fx.env.messages.isEmpty());
}

void EditorsTest::okWaitsForAListLockedElsewhere()
{
    Fixture fx;
    const QString file = fx.env.dataDir + "/Klasse 1.txt";
    const QString lock = file + ".lck";
    // A lock written with another host's name, pid, machine and boot ids.
    TestEnv::writeBytes(lock, lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2"));
    Namen& n = fx.names();
    n.Text1->setText("Ida");
    n.Command1_Click();
    n.Command3_Click();
    // Told, the dialog stays open with what the teacher typed, nothing written.
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.startsWith("Die Namenliste wird gerade an einem anderen Arbeitsplatz geändert."));
    QVERIFY(n.isVisible());
    QCOMPARE(n.entries(), (QStringList{"Anna", "Tim", "Timo", "Ida"}));
    QCOMPARE(TestEnv::readBytes(file), QByteArray("Anna\r\nTim\r\nTimo\r\n"));
    // The other workstation's lock file keeps its content.
    QCOMPARE(TestEnv::readBytes(lock), lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2"));

    // The other workstation is done: "O.K." again stores it.
    QVERIFY(QFile::remove(lock));
    // With the lock gone, a second O.K. stores, closes the dialog and leaves no lock of its own.
    n.Command3_Click();
    QVERIFY(!n.isVisible());
    QCOMPARE(TestEnv::readBytes(file), QByteArray("Anna\r\nTim\r\nTimo\r\nIda\r\n"));
    QVERIFY(!QFile::exists(lock));
}

// Rows cover both editors. The child's live lock is in place either before the delete click or
// only between the click and O.K.
void EditorsTest::playingChildIsNotDeleted_data()
{
    QTest::addColumn<bool>("groups");
    QTest::addColumn<bool>("loggedInAfterClick");
    QTest::newRow("name") << false << false;
    QTest::newRow("name, logs in before O.K.") << false << true;
    QTest::newRow("group") << true << false;
    QTest::newRow("group, logs in before O.K.") << true << true;
}

void EditorsTest::playingChildIsNotDeleted()
{
    QFETCH(bool, groups);
    QFETCH(bool, loggedInAfterClick);
    Fixture fx;
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 2.txt", {"Paul", "Tim"});
    const QString group = groups ? "Klasse 2" : "Klasse 1";
    const QString lock = fx.env.dataDir + "/Memo/" + group + "_Tim.ply";
    const QString record = fx.env.dataDir + "/Memo/" + group + "_Tim.dat";
    TestEnv::writeBytes(record, "1\r\n");
    const QByteArray live = lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2");
    // With the lock in place first, the delete click itself refuses.
    if (!loggedInAfterClick)
        TestEnv::writeBytes(lock, live);
    ListenEditor& e = groups ? static_cast<ListenEditor&>(fx.groups()) : fx.names();
    e.List1->setListIndex(1);
    e.Command2_Click();
    const QString file = fx.env.dataDir + (groups ? "/Gruppen.lst" : "/Klasse 1.txt");
    const QByteArray before = TestEnv::readBytes(file);
    if (loggedInAfterClick) {
        // The click went through: one entry fewer (1 group or 2 names).
        QCOMPARE(e.entries().size(), groups ? 1 : 2);
        TestEnv::writeBytes(lock, live);
        e.Command3_Click();
        QVERIFY(e.isVisible()); // refused, to be put right by the teacher
        QCOMPARE(TestEnv::readBytes(file), before);
    } else {
        // Refused at the click, so the list still holds every entry.
        QCOMPARE(e.entries().size(), groups ? 2 : 3);
    }
    // Either way there is exactly one message, naming Tim as playing, and his record and the other
    // workstation's lock stay.
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY2(fx.env.messages[0].text.contains("Tim ist gerade im Spiel"), qPrintable(fx.env.messages[0].text));
    QVERIFY(QFile::exists(record));
    QCOMPARE(TestEnv::readBytes(lock), live);

    // A lock its killed program left on this machine does not refuse.
    TestEnv::writeBytes(lock, lockContent(QDate::currentDate(), workstation().hostName(), 999999999, workstation().machineId(), "alter-start"));
    // Only the first variant still needs Tim removed. In the second he was removed before the
    // refused O.K., and the dialog stayed open.
    if (!loggedInAfterClick) {
        e.List1->setListIndex(1);
        e.Command2_Click();
    }
    e.Command3_Click();
    QVERIFY(!e.isVisible());
    QVERIFY(!QFile::exists(record));
}

void EditorsTest::filesThatCannotBeDeletedAreNamed()
{
    Fixture fx;
    // A small tmpfs is mounted over Sound/S3 and then remounted read-only, so the recording there
    // cannot be deleted while the Memo record can.
    zpb::test::Tmpfs disk;
    ZPB_MOUNT_TMPFS(disk, fx.env.dataDir + "/Sound/S3", 64 * 1024);
    const QString kept = fx.env.dataDir + "/Sound/S3/Klasse 1_Tim_ES2.WAV";
    TestEnv::writeBytes(kept, "RIFF");
    TestEnv::writeBytes(fx.env.dataDir + "/Memo/Klasse 1_Tim.dat", "1\r\n");
    QVERIFY(disk.remountReadOnly());
    Namen& n = fx.names();
    n.List1->setListIndex(1);
    n.Command2_Click();
    n.Command3_Click();
    QVERIFY(!n.isVisible());
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Klasse 1.txt"), QByteArray("Anna\r\nTimo\r\n"));
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Memo/Klasse 1_Tim.dat"));
    QVERIFY(QFile::exists(kept));
    QCOMPARE(fx.env.messages.size(), 1);
    // vbExclamation alone, with no question: the list is stored and the dialog closes anyway.
    QCOMPARE(fx.env.messages[0].flags, vbExclamation);
    QVERIFY(fx.env.messages[0].text.startsWith("Diese Dateien konnten nicht gelöscht werden:"));
    // The undeleted file is named in native separators.
    QVERIFY(fx.env.messages[0].text.contains(QDir::toNativeSeparators(kept)));
}

void EditorsTest::loginDuringOkKeepsTheChild_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("names editor") << false;
    QTest::newRow("groups editor") << true;
}

// Tim is removed from the names editor or, with his group Klasse 2, from the group editor. A login
// between storing the list and deleting the files must spare his files.
void EditorsTest::loginDuringOkKeepsTheChild()
{
    QFETCH(bool, groups);
    Fixture fx;
    const QString group = groups ? "Klasse 2" : "Klasse 1";
    const QString tim = fx.env.dataDir + "/Memo/" + group + "_Tim";
    const QString anna = fx.env.dataDir + "/Memo/" + group + "_Anna.dat";
    for (const QString& f : {tim + ".dat", anna, fx.env.dataDir + "/Sound/S3/" + group + "_Tim_ES2.wav"})
        TestEnv::writeBytes(f, "1\r\n");
    if (!groups)
        QVERIFY(QFile::remove(anna)); // shown after O.K.: made anew
    ListenEditor& e = groups ? static_cast<ListenEditor&>(fx.groups()) : fx.names();
    // Index 1 is Klasse 2 in the group editor and Tim in the names editor.
    e.List1->setListIndex(1); // "Klasse 2" or Tim
    e.Command2_Click();
    QVERIFY(fx.env.messages.isEmpty());
    // Tim logs in at another workstation once the list without him is stored,
    // before his files are deleted (the lists are filled anew in between).
    QObject::connect(groups ? fx.admin->List1 : fx.admin->List2, &ListBox::Click, [&] {
        if (!QFile::exists(tim + ".ply"))
            TestEnv::writeBytes(tim + ".ply", lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2"));
    });
    QTest::mouseClick(e.Command3, Qt::LeftButton);
    QVERIFY(!e.isVisible());
    // The entry is gone from the stored list even though its files stay.
    QVERIFY(!zpb::readLines(fx.env.dataDir + (groups ? "/Gruppen.lst" : "/Klasse 1.txt"))->contains(groups ? "Klasse 2" : "Tim"));
    // Tim keeps his record, his lock and his take, and the teacher is told.
    QVERIFY(QFile::exists(tim + ".dat"));
    QVERIFY(QFile::exists(tim + ".ply"));
    QVERIFY(QFile::exists(fx.env.dataDir + "/Sound/S3/" + group + "_Tim_ES2.wav"));
    // Tim's record keeps no lock file of its own after the refused deletion.
    QVERIFY(!QFile::exists(tim + ".dat.lck"));
    QCOMPARE(QFile::exists(anna), !groups); // Anna of the deleted group goes
    QCOMPARE(QFile::exists(fx.env.dataDir + "/Klasse 2.txt"), true); // it lists Tim, who stays
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.contains(QString::fromUtf8("Ihre Dateien wurden nicht gelöscht")));
    // The message ends with the spared child and, in brackets, his group.
    QVERIFY(fx.env.messages[0].text.endsWith("Tim (" + group + ")"));
}

QTEST_MAIN(EditorsTest)
#include "tst_editors.moc"
