/*
 * Drives the administration window, Form17, and checks what it shows, asks and writes. Choosing a
 * group and a child loads the child's record into G().Spielstand and colours the grid cells.
 * Clicking a cell cycles its value. Command8 (save), Command9 (discard) and Command10 (reset) ask
 * first, write the record and refuse while the child's .ply lock is live. Further tests cover the
 * password change, lock repair, the login switch written by Command0, the profile mode opened by
 * keys on Command0, and the profile dialog Form24. The Fixture fills a data folder with two groups
 * and can choose Mira of Klasse 2. Messages collect in env.messages.
 */
#include "admin/form17.h"
#include "admin/form24.h"
#include "admin/profile.h"
#include "selection/progress.h"
#include "shared/password.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/passwort.h"
#include "shared/lock/filelock.h"
#include "shared/platform/host.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDir>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// A data folder with two groups and the administration showing Mira of "Klasse 2".
struct Fixture {
    // Built before the constructor body, so the data folder exists before the forms load.
    TestEnv env;
    Form17* admin = nullptr;
    // With choose false, nothing is chosen, so a test can prepare files and then make the choice
    // itself. With true, Klasse 2 and its second name, Mira, are chosen.
    explicit Fixture(bool choose = true)
    {
        env.makeDataFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Mira"});
        Forms::get<Form1>(); // the login window is loaded before the administration
        G().SeitenProStreich = kSeitenProStreich;
        admin = &Forms::get<Form17>();
        admin->List1->AddItem("Klasse 1");
        admin->List1->AddItem("Klasse 2");
        if (choose) {
            admin->List1->setListIndex(1);
            admin->List2->setListIndex(1);
        }
    }
    // Path of Mira's record, which every save, discard and reset in these tests works on.
    QString record() const { return env.dataDir + "/Memo/Klasse 2_Mira.dat"; }
    QByteArray recordBytes() const { return TestEnv::readBytes(record()); }
    // Writes every value of the array in episode, slot and plane order, each as printNumber text
    // passed through encode1252 and ended by CRLF. These are the bytes a record file is compared
    // with.
    static QByteArray bytesOf(const SpielstandArray& a)
    {
        QByteArray out;
        for (const auto& e : a)
            for (const auto& k : e)
                for (int16_t v : k)
                    out += encode1252(printNumber(v)) + "\r\n";
        return out;
    }
};

// Reports the fixed host ws01, machine m1, boot b1 and pid 4711, and counts only pids in running
// (999) as alive.
class FakeWorkstation : public Workstation {
public:
    QString host = "ws01";
    QList<qint64> running{999};
    QString hostName() override { return host; }
    qint64 processId() override { return 4711; }
    bool programRunning(qint64 p) override { return running.contains(p); }
    QString machineId() override { return "m1"; }
    QString bootId() override { return "b1"; }
};

// A login lock of another workstation.
QByteArray elsewhere() { return lockContent(QDate::currentDate(), "anderer-rechner", 4711, "m-anderer", "b-anderer"); }

// Collects the message texts so a whole sequence compares at once.
QStringList texts(const QList<ShownMessage>& messages)
{
    QStringList out;
    for (const ShownMessage& m : messages)
        out << m.text;
    return out;
}
} // namespace

class Form17Test : public QObject {
    Q_OBJECT
private slots:
    void choosingAChildShowsItsDots();
    void namesListFiltered();
    void missingNamesFileShowsNoChild();
    void damagedRecordKeptAside();
    void unopenableRecordNotReplaced();
    void dotCycling_data();
    void dotCycling();
    void unlockPassAfterEveryClick();
    void questions_data();
    void questions();
    void failedSaveKeepsTheChanges();
    void playingChildIsNotWritten_data();
    void playingChildIsNotWritten();
    void refusalNamesWhereTheChildPlays_data();
    void refusalNamesWhereTheChildPlays();
    void ownChildWhateverTheLoginWindowChooses();
    void classmatesOfItsOwnGroup();
    void resetClearsEveryCell();
    void damagedRecordAtSaveIsKeptAndTold_data();
    void damagedRecordAtSaveIsKeptAndTold();
    void backWritesTheSwitch_data();
    void backWritesTheSwitch();
    void switchReadBackAtNextStart();
    void unwritableSwitchReported();
    void passwordChange_data();
    void passwordChange();
    void emptyPasswordOpensWithEmptyEntry();
    void unwritablePasswordReported();
    void lockRepair_data();
    void lockRepair();
    void keySum_data();
    void keySum();
    void keysOnTheBackButton();
    void closeBoxStartsAnew();
    void closeBoxKeepsTheLoginGroup();
    void openedOverAnEmptyLoginNameList();
    void closeBoxKeepsTheSwitch();
    void profileDialog();
    void escapeLeavesTheProfile_data();
    void escapeLeavesTheProfile();
    void profileCellsWithoutSetting();
    void unwritableProfileKeepsMemory();
};

void Form17Test::choosingAChildShowsItsDots()
{
    TestEnv env;
    env.makeDataFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Mira"});
    Forms::get<Form1>();
    G().SeitenProStreich = kSeitenProStreich;
    // Mira's record: episode 3 has green 0.
    SpielstandArray mira = Ausgangszustand();
    mira[2][0][0] = 2;
    TestEnv::writeBytes(env.dataDir + "/Memo/Klasse 2_Mira.dat", Fixture::bytesOf(mira));
    G().LogikStreich = 2;

    Form17& a = Forms::get<Form17>();
    a.List1->AddItem("Klasse 1");
    a.List1->AddItem("Klasse 2");
    // Choosing the group fills the names and chooses the first at once. It writes that child's
    // record with the starting state and hides the login window's Command1.
    a.List1->setListIndex(1);
    QCOMPARE(G().Klasse, QString("Klasse 2"));
    QCOMPARE(a.List2->ListCount(), 2);
    QCOMPARE(G().Spielername, QString("Jeppo")); // the first name is chosen at once
    QVERIFY(Forms::get<Form1>().Command1->isHidden());
    QVERIFY(QFile::exists(env.dataDir + "/Memo/Klasse 2_Jeppo.dat")); // created with the starting state

    a.List2->setListIndex(1);
    QCOMPARE(G().Spielername, QString("Mira"));
    // Shape3 is the grid of episode index 2. Slot 0 is green from the file.
    QCOMPARE(a.Shape3[0]->FillColor(), kGruen);
    QCOMPARE(a.Shape3[10]->FillColor(), kGelb); // opened by the pass for episode 3
    QCOMPARE(a.Shape1[15]->FillColor(), kRot);
    // Label14 shows the progress percentage, still 0% here.
    QCOMPARE(a.Label14->text(), QString("0%"));
    QVERIFY(env.messages.isEmpty());
}

// Six lines but two entries: the empty line, the path-like name, the second spelling of Mira and
// the name with a colon are left out.
void Form17Test::namesListFiltered()
{
    Fixture fx(false);
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 2.txt", {"Mira", "", "../Pass", "mira", "Bo:b", "Ida"});
    fx.admin->List1->setListIndex(1);
    QCOMPARE(fx.admin->List2->ListCount(), 2);
    QCOMPARE(fx.admin->List2->List(0), QString("Mira"));
    QCOMPARE(fx.admin->List2->List(1), QString("Ida"));
}

void Form17Test::missingNamesFileShowsNoChild()
{
    Fixture fx;
    // Without its names file, Klasse 1 shows no names and no child.
    QFile::remove(fx.env.dataDir + "/Klasse 1.txt");
    fx.admin->List1->setListIndex(0);
    QCOMPARE(fx.admin->List2->ListCount(), 0);
    QVERIFY(!fx.admin->childShown());
    fx.admin->ShowModal();
    // 0xFFFFFF is white: the grid is blanked, not left showing Mira's colours.
    QCOMPARE(fx.admin->Shape1[0]->FillColor(), 0xFFFFFF); // Mira's dots are not shown any more
    QCOMPARE(fx.admin->Label14->text(), QString());
    const SpielstandArray before = G().Spielstand;
    // Clicks and save, discard and reset then change nothing, ask nothing and make no record for
    // Klasse 1.
    fx.admin->Command1_Click(0);
    QCOMPARE(G().Spielstand, before);
    QVERIFY(!fx.admin->Command8->isEnabled());
    fx.admin->Command8_Click();
    fx.admin->Command9_Click();
    fx.admin->Command10_Click();
    QVERIFY(fx.env.messages.isEmpty());
    QVERIFY(QDir(fx.env.dataDir + "/Memo").entryList({"Klasse 1_*"}).isEmpty());
}

void Form17Test::damagedRecordKeptAside()
{
    Fixture fx(false);
    TestEnv::writeBytes(fx.record(), "kaputt\r\n");
    fx.admin->List1->setListIndex(1);
    fx.admin->List2->setListIndex(1);
    QVERIFY(fx.admin->childShown());
    // The unreadable record is kept under a name matching Klasse 2_Mira.dat.*.defekt. A starting
    // record takes its place, and one message names the copy.
    const QStringList copies = QDir(fx.env.dataDir + "/Memo").entryList({"Klasse 2_Mira.dat.*.defekt"});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Memo/" + copies[0]), QByteArray("kaputt\r\n"));
    QCOMPARE(fx.recordBytes(), Fixture::bytesOf(Ausgangszustand()));
    // Slot 0 is yellow, as in the starting record.
    QCOMPARE(fx.admin->Shape1[0]->FillColor(), kGelb);
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.contains(copies[0]));
}

void Form17Test::unopenableRecordNotReplaced()
{
    Fixture fx(false);
    // A directory at the record's path: it exists, but cannot be opened as a file.
    QVERIFY(QDir().mkpath(fx.record())); // there, but not a file that opens
    fx.admin->List1->setListIndex(1);
    // The record in memory belongs to Jeppo, chosen with the group.
    const SpielstandArray jeppo = G().Spielstand;
    fx.admin->List2->setListIndex(1);
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.contains("Klasse 2_Mira.dat"));
    QVERIFY(QFileInfo(fx.record()).isDir());
    // Mira is not shown: selection cleared, grid white, the directory left in place.
    QVERIFY(!fx.admin->childShown());
    QCOMPARE(fx.admin->List2->ListIndex(), -1);
    QCOMPARE(fx.admin->Shape1[0]->FillColor(), 0xFFFFFF);
    // Jeppo's dots are not offered as Mira's.
    fx.admin->Command1_Click(0);
    fx.admin->Command8_Click();
    // Save neither writes nor asks: memory keeps Jeppo's values, and the single message is still
    // the one about the record.
    QCOMPARE(G().Spielstand, jeppo);
    QCOMPARE(fx.env.messages.size(), 1);
}

// Each row gives the episode, the slot, the starting plane-0 value, and the colour and value after
// each click. A cell that is always open alternates between 1 and 2. Others run 0, 1, 2 and back
// to 0. A value outside 0 to 2 stays and shows red.
void Form17Test::dotCycling_data()
{
    QTest::addColumn<int>("episode");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("colours"); // after each click
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("always open: yellow, green, back to yellow") << 0 << 0 << 1 << QList<int>{kGruen, kGelb, kGruen}
                                                                << QList<int>{2, 1, 2};
    QTest::newRow("locked stays red after a full turn") << 1 << 12 << 0 << QList<int>{kGelb, kGruen, kRot} << QList<int>{1, 2, 0};
    QTest::newRow("extras cell of the first column") << 0 << 17 << 0 << QList<int>{kGelb, kGruen, kRot} << QList<int>{1, 2, 0};
    QTest::newRow("presentation cell of the last column") << 6 << 20 << 0 << QList<int>{kGelb, kGruen, kRot} << QList<int>{1, 2, 0};
    QTest::newRow("a value edited by hand stays") << 2 << 3 << 3 << QList<int>{kRot, kRot} << QList<int>{3, 3};
}

void Form17Test::dotCycling()
{
    QFETCH(int, episode);
    QFETCH(int, slot);
    QFETCH(int, start);
    QFETCH(QList<int>, colours);
    QFETCH(QList<int>, values);
    Fixture fx;
    G().Spielstand[episode][slot][0] = int16_t(start);
    G().Spielstand[episode][slot][1] = 7;
    // The cell starts red whatever its value, so each checked colour comes from the click.
    fx.admin->grid(episode)[slot]->setFillColor(kRot);
    QVERIFY(!fx.admin->Command8->isEnabled());
    for (int i = 0; i < colours.size(); ++i) {
        // cells(episode)[slot] is the clickable control, and grid(episode)[slot] the coloured
        // shape checked.
        QTest::mouseClick(fx.admin->cells(episode)[slot], Qt::LeftButton);
        // A click also makes its episode the current LogikStreich.
        QCOMPARE(G().LogikStreich, int16_t(episode));
        QCOMPARE(int(G().Spielstand[episode][slot][0]), values[i]);
        QCOMPARE(fx.admin->grid(episode)[slot]->FillColor(), colours[i]);
        QCOMPARE(G().Spielstand[episode][slot][1], int16_t(7)); // only the dot changes
        // Save and discard are enabled from the first change on.
        QVERIFY(fx.admin->Command8->isEnabled());
        QVERIFY(fx.admin->Command9->isEnabled());
    }
    // Only the file keeps what it held until saved.
    QCOMPARE(fx.recordBytes(), Fixture::bytesOf(Ausgangszustand()));
}

void Form17Test::unlockPassAfterEveryClick()
{
    Fixture fx;
    G().Spielstand[4][7][0] = 2;
    G().Spielstand[4][8][0] = 1;
    fx.admin->Command5_Click(8); // 8 green: with 7 green slot 12 opens at once
    QCOMPARE(G().Spielstand[4][12][0], int16_t(1));
    QCOMPARE(fx.admin->Shape5[12]->FillColor(), kGelb);
    // The progress label moves to 1%, against 0% for the starting record.
    QCOMPARE(fx.admin->Label14->text(), QString("1%"));
}

// Button 8 is save, 9 discard and 10 reset. Each is answered yes or no. The expected text is
// checked only for yes.
void Form17Test::questions_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString who = "Mira aus der Gruppe: Klasse 2";
    QTest::newRow("save yes") << 8 << vbYes << "Änderungen übernehmen"
                              << ("Wollen Sie die Änderungen am Spielstand von " + who + " übernehmen?");
    QTest::newRow("save no") << 8 << vbNo << "Änderungen übernehmen" << QString();
    QTest::newRow("discard yes") << 9 << vbYes << "Änderungen verwerfen"
                                 << ("Wollen Sie die Änderungen am Spielstand von " + who
                                     + " verwerfen und den Zustand vor Ihren Änderungen wieder anzeigen?");
    QTest::newRow("discard no") << 9 << vbNo << "Änderungen verwerfen" << QString();
    QTest::newRow("reset yes") << 10 << vbYes << "Spielstand zurücksetzen"
                               << ("Wollen Sie den Spielstand von " + who + " wirklich in den Ausgangszustand zurücksetzen?");
    QTest::newRow("reset no") << 10 << vbNo << "Spielstand zurücksetzen" << QString();
}

void Form17Test::questions()
{
    QFETCH(int, button);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Fixture fx;
    // On file: episode 1 slot 2 green; in memory one more change.
    G().Spielstand[0][2][0] = 2;
    // Slot 2 is stored green before the change in memory, so discard can be seen to bring it back.
    QVERIFY(SpielstandSpeichern() == SaveOutcome::Saved);
    const QByteArray onFile = fx.recordBytes();
    fx.admin->List2->setListIndex(1);
    fx.admin->Command1_Click(0); // slot 0 green
    const SpielstandArray changed = G().Spielstand;
    QCOMPARE(changed[0][0][0], int16_t(2));

    fx.env.answers = {answer};
    Button* b = button == 8 ? fx.admin->Command8 : button == 9 ? fx.admin->Command9 : fx.admin->Command10;
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.env.messages[0].title, title);
    // 36 is vbYesNo (4) plus vbQuestion (32).
    QCOMPARE(fx.env.messages[0].flags, 36);
    // After No, the file, memory, the grid and the save button all stay as they were.
    if (answer == vbNo) {
        QCOMPARE(fx.recordBytes(), onFile);
        QCOMPARE(G().Spielstand, changed);
        QCOMPARE(fx.admin->Shape1[0]->FillColor(), kGruen);
        QVERIFY(fx.admin->Command8->isEnabled());
        return;
    }
    QCOMPARE(fx.env.messages[0].text, text);
    // After yes, save and discard are disabled again.
    QVERIFY(!fx.admin->Command8->isEnabled());
    QVERIFY(!fx.admin->Command9->isEnabled());
    switch (button) {
    case 8:
        QCOMPARE(fx.recordBytes(), Fixture::bytesOf(changed)); // all three planes
        break;
    case 9:
        QCOMPARE(fx.recordBytes(), onFile);
        // Discard reloads the file: slot 0 is yellow again, and slot 2 is green as saved.
        QCOMPARE(G().Spielstand[0][0][0], int16_t(1));
        QCOMPARE(G().Spielstand[0][2][0], int16_t(2));
        QCOMPARE(fx.admin->Shape1[0]->FillColor(), kGelb);
        break;
    default:
        // Reset writes the starting record, and memory follows it.
        QCOMPARE(fx.recordBytes(), Fixture::bytesOf(Ausgangszustand()));
        QCOMPARE(G().Spielstand[0][2][0], int16_t(0));
        QCOMPARE(fx.admin->Shape1[2]->FillColor(), kRot);
        break;
    }
}

void Form17Test::failedSaveKeepsTheChanges()
{
    Fixture fx;
    fx.admin->Command1_Click(0);
    const SpielstandArray changed = G().Spielstand;
    // The record's folder is gone and a file stands in its place.
    QVERIFY(QDir(fx.env.dataDir + "/Memo").removeRecursively());
    TestEnv::writeBytes(fx.env.dataDir + "/Memo", "x");
    // Yes to the question, OK to the error that follows.
    fx.env.answers = {vbYes, vbOK};
    fx.admin->Command8_Click();
    QCOMPARE(fx.env.messages.size(), 2);
    QVERIFY(fx.env.messages[1].text.startsWith("Der Spielstand konnte nicht gespeichert werden."));
    QVERIFY(fx.env.messages[1].text.contains("Klasse 2_Mira.dat"));
    QCOMPARE(G().Spielstand, changed);
    QVERIFY(fx.admin->Command8->isEnabled()); // may be tried again
    fx.env.answers = {vbYes, vbOK};
    // Reset fails the same way: two more messages, and memory still holds the change.
    fx.admin->Command10_Click();
    QCOMPARE(fx.env.messages.size(), 4);
    QCOMPARE(G().Spielstand, changed);
}

// Each row gives the kind of lock, when it appears relative to the choice, and whether save and
// reset must refuse.
void Form17Test::playingChildIsNotWritten_data()
{
    QTest::addColumn<QString>("lock");   // "", "live", "stale"
    QTest::addColumn<QString>("when");   // the child logs in: "before" the teacher chose it, "after" it, or while the "question" is open
    QTest::addColumn<bool>("refused");
    QTest::newRow("not logged in") << "" << "before" << false;
    QTest::newRow("logged in elsewhere") << "live" << "before" << true;
    QTest::newRow("logged in after the choice") << "live" << "after" << true;
    QTest::newRow("logged in while the question is open") << "live" << "question" << true;
    QTest::newRow("lock left by a killed program") << "stale" << "before" << false;
}

void Form17Test::playingChildIsNotWritten()
{
    QFETCH(QString, lock);
    QFETCH(QString, when);
    QFETCH(bool, refused);
    Fixture fx(false);
    QByteArray content;
    if (lock == "live") {
        content = elsewhere();
    } else if (lock == "stale") {
        // A process started and then killed leaves a pid that no program runs under. The lock
        // names this host, machine and boot with that pid, and the row expects no refusal.
        QProcess gone;
        gone.start("sleep", {"5"});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        gone.kill();
        QVERIFY(gone.waitForFinished());
        content = lockContent(QDate::currentDate(), QSysInfo::machineHostName(), pid, workstation().machineId(),
                              workstation().bootId());
    }
    const QString lockFile = fx.env.dataDir + "/Memo/Klasse 2_Mira.ply";
    if (!content.isEmpty() && when == "before")
        TestEnv::writeBytes(lockFile, content);
    fx.admin->List1->setListIndex(1);
    fx.admin->List2->setListIndex(1);
    QVERIFY(fx.admin->childShown());
    // The notice Label15 shows at choice time only when a live lock existed then.
    QCOMPARE(fx.admin->Label15->isVisibleTo(fx.admin), refused && when == "before");
    if (when == "after")
        TestEnv::writeBytes(lockFile, content);
    const QByteArray onFile = fx.recordBytes();

    // Save and reset are each tried after a fresh change of slot 3.
    for (Button* b : {fx.admin->Command8, fx.admin->Command10}) {
        fx.admin->Command1_Click(3); // slot 3 of episode 1: red to yellow
        fx.env.messages.clear();
        // The child logs in while the teacher reads the question.
        setMessageAnswerer([&](const ShownMessage& m) {
            fx.env.messages << m;
            if (when == "question" && m.text.startsWith("Wollen Sie"))
                TestEnv::writeBytes(lockFile, content);
            return vbYes;
        });
        QTest::mouseClick(b, Qt::LeftButton);
        // In the question row there are two messages, the question and then the refusal. Otherwise
        // there is one: the refusal alone, or the question alone.
        QCOMPARE(fx.env.messages.size(), when == "question" ? 2 : 1);
        if (refused) {
            const QString refusal = fx.env.messages.last().text;
            QVERIFY2(refusal.startsWith("Mira aus der Gruppe: Klasse 2 spielt gerade am Arbeitsplatz anderer-rechner. "
                                        "Der Spielstand kann erst geändert werden"),
                     qPrintable(refusal));
            QCOMPARE(fx.recordBytes(), onFile);
            QVERIFY(fx.admin->Label15->isVisibleTo(fx.admin));
            QCOMPARE(fx.admin->Label15->text(),
                     QString("Mira spielt gerade am Arbeitsplatz anderer-rechner. Speichern und Zurücksetzen erst nach dem Abmelden."));
        } else {
            QVERIFY(fx.env.messages[0].text.startsWith("Wollen Sie"));
            // After save, slot 3 of episode 0 holds 1. After the reset that follows, it holds 0.
            const double saved = b == fx.admin->Command8 ? 1 : 0; // saved, then reset
            // Index 9 is episode 0, slot 3, plane 0 (0·63 + 3·3 + 0).
            QCOMPARE(readNumbers(fx.record(), 441)->at(3 * 3), saved);
            QVERIFY(!fx.admin->Label15->isVisibleTo(fx.admin));
        }
        QCOMPARE(TestEnv::readBytes(lockFile), content); // the administration leaves every lock alone
        // No lock file of the record itself is left behind.
        QVERIFY(!QFile::exists(fx.record() + ".lck"));
        if (when == "question") {
            // The child logs out again before the next button.
            QVERIFY(QFile::remove(lockFile));
        }
    }
}

void Form17Test::refusalNamesWhereTheChildPlays_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QString>("place");
    const QDate today = QDate::currentDate();
    // The host given is ws01, so this lock reads as from this workstation. The next row shows host
    // names compared regardless of case.
    QTest::newRow("this workstation") << lockContent(today, "ws01", 999, "m1", "b1") << "an diesem Arbeitsplatz";
    QTest::newRow("this host name in other letter case") << lockContent(today, "WS01", 999, "m1", "b1") << "an diesem Arbeitsplatz";
    QTest::newRow("another workstation") << lockContent(today, "pc-07", 1234, "m2", "b2") << "am Arbeitsplatz pc-07";
    // A lock holding only a date line names no host, so the text names no particular workstation.
    QTest::newRow("an older program's lock") << QByteArray("12-01-2026\r\n") << "an einem anderen Arbeitsplatz";
}

void Form17Test::refusalNamesWhereTheChildPlays()
{
    QFETCH(QByteArray, lock);
    QFETCH(QString, place);
    Fixture fx;
    FakeWorkstation here;
    // The host identity is swapped only for the save click and reset with nullptr afterwards.
    setWorkstation(&here);
    TestEnv::writeBytes(fx.env.dataDir + "/Memo/Klasse 2_Mira.ply", lock);
    fx.admin->Command1_Click(3);
    fx.admin->Command8_Click();
    setWorkstation(nullptr);
    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.env.messages[0].text, "Mira aus der Gruppe: Klasse 2 spielt gerade " + place
                                          + ". Der Spielstand kann erst geändert werden, wenn sich das Kind abgemeldet hat."
                                            "\r\n\r\nIst das Kind nicht mehr angemeldet, reparieren Sie die Spielerkontrolle.");
    QCOMPARE(fx.env.messages[0].title, QString("Verwaltung"));
    // The notice beside the grid names the same place.
    QCOMPARE(fx.admin->Label15->text(), "Mira spielt gerade " + place + ". Speichern und Zurücksetzen erst nach dem Abmelden.");
}

void Form17Test::ownChildWhateverTheLoginWindowChooses()
{
    Fixture fx; // Mira of "Klasse 2"
    Form1& login = Forms::get<Form1>();
    // Mira has read all of episode 2 aloud; Jeppo of "Klasse 1" is playing elsewhere.
    for (int page = 1; page <= kSeitenProStreich[1]; ++page)
        TestEnv::writeBytes(fx.env.dataDir + QString("/Sound/S2/Klasse 2_Mira_ES%1.wav").arg(page), "RIFF");
    const QString jeppoRecord = fx.env.dataDir + "/Memo/Klasse 1_Jeppo.dat";
    TestEnv::writeBytes(fx.env.dataDir + "/Memo/Klasse 1_Jeppo.ply", elsewhere());
    fx.admin->ShowModal();
    // Shape2 is the grid of episode index 1. Slot 20 is yellow because Mira recorded every page of
    // that episode.
    QCOMPARE(fx.admin->Shape2[20]->FillColor(), kGelb);

    // A tick of the login window's names poll finds its names changed: it leaves the child alone.
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 1.txt", {"Anna", "Jeppo"});
    login.Timer2_Timer();
    QCOMPARE(G().Klasse, QString("Klasse 2"));
    QCOMPARE(G().Spielername, QString("Mira"));
    // The login window's own choice (as its poll makes while the administration is hidden).
    login.List1->setListIndex(0);
    login.List2->setListIndex(1);
    // The login window's choice moves G().Spielername to Jeppo, who is playing elsewhere.
    QCOMPARE(G().Spielername, QString("Jeppo"));
    const QByteArray jeppoBefore = TestEnv::readBytes(jeppoRecord);

    // Every step names, checks, writes and shows Mira.
    fx.admin->Command1_Click(3);
    QCOMPARE(fx.admin->Shape2[20]->FillColor(), kGelb); // the pass counted Mira's takes
    fx.env.answers = {vbYes};
    fx.admin->Command8_Click();
    QCOMPARE(texts(fx.env.messages), QStringList{"Wollen Sie die Änderungen am Spielstand von Mira aus der Gruppe: Klasse 2 übernehmen?"});
    // Index 9 is episode 0, slot 3, plane 0, now stored as 1.
    QCOMPARE(readNumbers(fx.record(), 441)->at(3 * 3), 1.0);
    // The login window chooses Jeppo again between the two steps.
    login.List2->setListIndex(1);
    fx.env.messages.clear();
    fx.env.answers = {vbYes};
    fx.admin->Command10_Click();
    QCOMPARE(texts(fx.env.messages),
             QStringList{"Wollen Sie den Spielstand von Mira aus der Gruppe: Klasse 2 wirklich in den Ausgangszustand zurücksetzen?"});
    QCOMPARE(fx.recordBytes(), Fixture::bytesOf(Ausgangszustand()));
    QCOMPARE(fx.admin->Shape2[20]->FillColor(), kGelb);
    // Jeppo's record is untouched, and no refusal was shown although his lock is live.
    QCOMPARE(TestEnv::readBytes(jeppoRecord), jeppoBefore);
    QVERIFY(fx.admin->Label15->isHidden());
}

// The classmates' exercise opens for the administration's child when one of
// its own group recorded the episode, whatever group the login window shows.
void Form17Test::classmatesOfItsOwnGroup()
{
    Fixture fx(false);
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 1.txt", {"Anna", "Jeppo"});
    TestEnv::writeFile(fx.env.dataDir + "/Klasse 2.txt", {"Jeppo", "Mira", "Ida"});
    Form1& login = Forms::get<Form1>();
    // The login window shows Klasse 1's two names after a poll tick.
    login.List1->setListIndex(0);
    login.Timer2_Timer();
    QCOMPARE(login.List2->ListCount(), 2);
    // Ida of Klasse 2 recorded every page of episode index 1.
    for (int page = 1; page <= kSeitenProStreich[1]; ++page)
        TestEnv::writeBytes(fx.env.dataDir + QString("/Sound/S2/Klasse 2_Ida_ES%1.wav").arg(page), "RIFF");
    fx.admin->List1->setListIndex(1);
    fx.admin->List2->setListIndex(1);
    QCOMPARE(G().Spielername, QString("Mira"));
    G().LogikStreich = 1;
    fx.admin->ShowModal();
    // Slot 14 of episode index 1 is yellow: opened for Mira by her classmate Ida's recordings.
    QCOMPARE(fx.admin->Shape2[14]->FillColor(), kGelb);
}

void Form17Test::resetClearsEveryCell()
{
    Fixture fx;
    fx.admin->Command1_Click(0); // green in memory
    // Earned on another workstation after the teacher chose Mira.
    SpielstandArray onDisk = Ausgangszustand();
    onDisk[2][3][0] = 2;
    onDisk[0][16][0] = 1;
    onDisk[4][9][2] = 0;
    // The disk now holds changes from another workstation in all three planes. Reset must still
    // write the plain starting record.
    TestEnv::writeBytes(fx.record(), Fixture::bytesOf(onDisk));
    fx.env.answers = {vbYes};
    fx.admin->Command10_Click();
    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.recordBytes(), Fixture::bytesOf(Ausgangszustand()));
    QCOMPARE(G().Spielstand[2][3][0], int16_t(0));
    // Memory also returns to the start: slot 0 is back to 1.
    QCOMPARE(G().Spielstand[0][0][0], int16_t(1));
    QCOMPARE(fx.admin->Shape3[3]->FillColor(), kRot);
    QCOMPARE(fx.admin->Shape1[0]->FillColor(), kGelb);
    QCOMPARE(fx.admin->Shape1[16]->FillColor(), kRot);
    QCOMPARE(fx.admin->Label14->text(), QString("0%"));
    QVERIFY(!fx.admin->Command8->isEnabled());
}

void Form17Test::damagedRecordAtSaveIsKeptAndTold_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("save") << 8;
    QTest::newRow("discard") << 9;
    QTest::newRow("reset") << 10;
}

void Form17Test::damagedRecordAtSaveIsKeptAndTold()
{
    QFETCH(int, button);
    Fixture fx;
    fx.admin->Command1_Click(0);
    const SpielstandArray shown = G().Spielstand;
    // The first value becomes " 7 ", out of range, which makes the record damaged.
    const QByteArray damaged = Fixture::bytesOf(Ausgangszustand()).replace(0, 3, " 7 ");
    TestEnv::writeBytes(fx.record(), damaged);
    fx.env.answers = {vbYes};
    if (button == 8)
        fx.admin->Command8_Click();
    else if (button == 9)
        fx.admin->Command9_Click();
    else
        fx.admin->Command10_Click();
    const QStringList copies = QDir(fx.env.dataDir + "/Memo").entryList({"Klasse 2_Mira.dat.*.defekt"});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Memo/" + copies[0]), damaged);
    // Save writes what was shown. Discard and reset end with the starting record.
    QCOMPARE(fx.recordBytes(), Fixture::bytesOf(button == 8 ? shown : Ausgangszustand()));
    QCOMPARE(fx.env.messages.size(), 2);
    // Discard's message goes on after "war beschädigt" in its own wording, while save's and
    // reset's end that sentence.
    QVERIFY(fx.env.messages[1].text.startsWith(QString::fromUtf8(button == 9 ? "Der Spielstand von Mira (Klasse 2) war beschädigt und wurde"
                                                                             : "Der Spielstand von Mira (Klasse 2) war beschädigt.")));
    QVERIFY(fx.env.messages[1].text.contains(copies[0]));
}

void Form17Test::backWritesTheSwitch_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("allowed") << true << QByteArray(" 1 \r\n");
    QTest::newRow("not allowed") << false << QByteArray(" 0 \r\n");
}

void Form17Test::backWritesTheSwitch()
{
    QFETCH(bool, allowed);
    QFETCH(QByteArray, file);
    TestEnv env;
    env.makeDataFolder();
    Form1& login = Forms::get<Form1>();
    int groupChoices = 0;
    // Counts clicks on the login window's group list.
    connect(login.List1, &ListBox::Click, [&] { ++groupChoices; });
    Form17& a = Forms::get<Form17>();
    a.ShowModal();
    a.Check1->setChecked(allowed);
    a.Command0_Click();
    QVERIFY(a.isHidden());
    // Anmeldung.dat holds " 1 " or " 0 " and CRLF.
    QCOMPARE(TestEnv::readBytes(env.dataDir + "/Anmeldung.dat"), file);
    QCOMPARE(login.image1->isHidden(), !allowed);
    // Leaving by "zurück" chooses the login window's group once, at index 0.
    QCOMPARE(groupChoices, 1);
    QCOMPARE(login.List1->ListIndex(), 0);
}

void Form17Test::switchReadBackAtNextStart()
{
    TestEnv env;
    env.makeDataFolder();
    Forms::get<Form1>();
    Form17& a = Forms::get<Form17>();
    a.Check1->setChecked(false);
    a.Command0_Click();
    // unloadAll(true) drops every form, so the next get builds the login window from the files.
    Forms::unloadAll(true);
    Form1& login = Forms::get<Form1>(); // the next start
    QVERIFY(login.image1->isHidden());
    QVERIFY(!Forms::get<Form17>().Check1->isChecked());
    QVERIFY(env.messages.isEmpty());
}

void Form17Test::unwritableSwitchReported()
{
    TestEnv env;
    env.makeDataFolder();
    Form1& login = Forms::get<Form1>();
    Form17& a = Forms::get<Form17>();
    a.ShowModal();
    QFile::remove(env.dataDir + "/Anmeldung.dat");
    // A directory with content at the file's path, so writing fails. One message names the file,
    // the window stays, and the login image is unchanged.
    QVERIFY(QDir().mkpath(env.dataDir + "/Anmeldung.dat/x"));
    a.Check1->setChecked(false);
    a.Command0_Click();
    QCOMPARE(env.messages.size(), 1);
    QVERIFY(env.messages[0].text.contains("Anmeldung.dat"));
    QVERIFY(a.isVisible()); // still open: nothing was stored
    QVERIFY(!login.image1->isHidden());
}

// Each row gives the stored password, the three boxes' text, the answer to a question, the
// messages expected, and whether Pass.dat and memory change.
void Form17Test::passwordChange_data()
{
    QTest::addColumn<QString>("stored");  // Verwaltungspasswort
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("newPassword"); // what Pass.dat now verifies; empty string = unchanged
    QTest::addColumn<bool>("changed");
    const QString confirm = "Neues Passwort:  ";
    // A mismatched repetition is refused with no message, even when the old password is wrong too.
    QTest::newRow("repetition differs, old wrong too") << "Quarz" << "falsch" << "neu" << "neu2" << vbOK << QStringList{} << "" << false;
    QTest::newRow("repetition differs") << "Quarz" << "Quarz" << "neu" << "Neu" << vbOK << QStringList{} << "" << false;
    QTest::newRow("old wrong") << "Quarz" << "falsch" << "neu" << "neu" << vbOK << QStringList{"Das alte Passwort stimmt nicht."} << ""
                               << false;
    // The old password is compared with letter case.
    QTest::newRow("old differs in case") << "Quarz" << "quarz" << "neu" << "neu" << vbOK
                                         << QStringList{"Das alte Passwort stimmt nicht."} << "" << false;
    QTest::newRow("changed") << "Quarz" << "Quarz" << "Kiesel" << "Kiesel" << vbOK << QStringList{confirm + "Kiesel"} << "Kiesel" << true;
    // Blanks around the text in all three boxes are ignored.
    QTest::newRow("blanks trimmed") << "Quarz" << "  Quarz " << "  Kiesel  " << "Kiesel " << vbOK << QStringList{confirm + "Kiesel"}
                                    << "Kiesel" << true;
    // A stored value that is already hashed is verified against the plain text typed.
    QTest::newRow("old one hashed") << hashPassword("alt") << "alt" << "neu" << "neu" << vbOK << QStringList{confirm + "neu"} << "neu"
                                    << true;
    // An empty new password is asked about first, then confirmed with nothing after the label.
    QTest::newRow("empty, OK") << "Quarz" << "Quarz" << "" << "  " << vbOK
                               << QStringList{"Ihr zukünftiges Passwort soll leer sein?", confirm} << "" << true;
    QTest::newRow("empty, Cancel") << "Quarz" << "Quarz" << "" << "" << vbCancel
                                   << QStringList{"Ihr zukünftiges Passwort soll leer sein?"} << "" << false;
}

void Form17Test::passwordChange()
{
    QFETCH(QString, stored);
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, repeated);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(QString, newPassword);
    QFETCH(bool, changed);
    Fixture fx;
    // Pass.dat starts as plain text. Rows that change nothing must leave exactly these bytes.
    TestEnv::writeBytes(fx.env.dataDir + "/Pass.dat", "Quarz\r\n");
    G().Verwaltungspasswort = stored;
    fx.env.answers = {answer};
    fx.admin->Text1->setText(oldTyped);
    fx.admin->Text2->setText(newTyped);
    fx.admin->Text3->setText(repeated);
    QTest::mouseClick(fx.admin->Command13, Qt::LeftButton);
    QCOMPARE(texts(fx.env.messages), shown);
    for (const ShownMessage& m : fx.env.messages) {
        QCOMPARE(m.title, QString("Passwortänderung"));
        // 64 is vbInformation, and 65 adds vbOKCancel (1) for the question.
        QCOMPARE(m.flags, m.text.endsWith("?") ? 65 : 64);
    }
    const QByteArray file = TestEnv::readBytes(fx.env.dataDir + "/Pass.dat");
    if (!changed) {
        QCOMPARE(file, QByteArray("Quarz\r\n"));
        QCOMPARE(G().Verwaltungspasswort, stored);
    } else {
        QVERIFY(file.endsWith("\r\n"));
        const QString line = QString::fromLatin1(file.chopped(2));
        // The stored line is an Argon2id hash that verifies the new password but not the old one.
        // Memory holds the same line.
        QCOMPARE(classifyPasswordLine(line), PasswordLine::Argon2id);
        QVERIFY(verifyPassword(newPassword, line));
        QVERIFY(!verifyPassword("Quarz", line));
        QCOMPARE(G().Verwaltungspasswort, line);
    }
    // The boxes keep what was typed.
    QCOMPARE(fx.admin->Text2->text(), newTyped);
}

void Form17Test::emptyPasswordOpensWithEmptyEntry()
{
    Fixture fx;
    G().Verwaltungspasswort = "Quarz";
    fx.admin->Text1->setText("Quarz");
    // With the new-password boxes empty, the empty password is asked about and confirmed: two
    // messages.
    fx.admin->Command13_Click();
    fx.admin->Hide();
    G().PasswortFuerVerwaltung = True;
    Passwort& p = Forms::get<Passwort>();
    p.ShowModal();
    p.Text1->setText("");
    // An empty entry in the password window reopens the administration and shows nothing more.
    p.Command1_Click();
    QVERIFY(fx.admin->isVisible());
    QCOMPARE(fx.env.messages.size(), 2); // the question and the confirmation only
}

void Form17Test::unwritablePasswordReported()
{
    Fixture fx;
    // Pass.dat is a directory, so saving fails and memory keeps the old password.
    QVERIFY(QDir().mkpath(fx.env.dataDir + "/Pass.dat/x"));
    G().Verwaltungspasswort = "Quarz";
    fx.admin->Text1->setText("Quarz");
    fx.admin->Text2->setText("neu");
    fx.admin->Text3->setText("neu");
    fx.admin->Command13_Click();
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.startsWith("Das Passwort konnte nicht gespeichert werden."));
    QVERIFY(fx.env.messages[0].text.contains("Pass.dat"));
    QCOMPARE(G().Verwaltungspasswort, QString("Quarz"));
}

// Each row gives the answer, the lock files made in Memo, whether one lock is a directory that
// cannot be removed as a file, and whether the data folder is renamed away.
void Form17Test::lockRepair_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("locks");
    QTest::addColumn<bool>("stuck");
    QTest::addColumn<bool>("gone"); // the data folder cannot be reached
    QTest::newRow("no") << vbNo << QStringList{"A_Tim.ply"} << false << false;
    QTest::newRow("yes, no locks") << vbYes << QStringList{} << false << false;
    // The upper-case .PLY is removed too.
    QTest::newRow("yes, locks") << vbYes << QStringList{"A_Tim.ply", "Klasse 2_Mira.ply", "B_x.PLY"} << false << false;
    QTest::newRow("yes, one stuck") << vbYes << QStringList{"A_Tim.ply"} << true << false;
    QTest::newRow("yes, folder gone") << vbYes << QStringList{"A_Tim.ply"} << false << true;
}

void Form17Test::lockRepair()
{
    QFETCH(int, answer);
    QFETCH(QStringList, locks);
    QFETCH(bool, stuck);
    QFETCH(bool, gone);
    Fixture fx;
    const QString memo = fx.env.dataDir + "/Memo/";
    for (const QString& l : locks)
        TestEnv::writeBytes(memo + l, "12-12-2026\r\n");
    if (stuck)
        QVERIFY(QDir().mkpath(memo + "C_Udo.ply/x"));
    if (gone) {
        // With the folder renamed, the question still shows. The second message, flag 48
        // (vbExclamation), says the folder cannot be reached and claims no repair.
        QVERIFY(QDir().rename(fx.env.dataDir, fx.env.dataDir + "_weg"));
        fx.env.answers = {answer};
        fx.admin->Command14_Click();
        QCOMPARE(fx.env.messages.size(), 2);
        QVERIFY(!fx.env.messages[1].text.contains("wurde repariert"));
        QVERIFY(fx.env.messages[1].text.contains("nicht erreichbar"));
        QCOMPARE(fx.env.messages[1].flags, 48);
        QVERIFY(QDir().rename(fx.env.dataDir + "_weg", fx.env.dataDir));
        QVERIFY(QFile::exists(memo + locks[0])); // the children stay locked out: the teacher must know
        return;
    }
    fx.env.answers = {answer};
    QTest::mouseClick(fx.admin->Command14, Qt::LeftButton);
    QCOMPARE(fx.env.messages[0].title, QString("Reparatur der Spielerkontrolle"));
    // 4 is vbYesNo with no icon.
    QCOMPARE(fx.env.messages[0].flags, 4);
    QVERIFY(fx.env.messages[0].text.startsWith("Durch unsachgemäße Programmabbrüche"));
    QVERIFY(fx.env.messages[0].text.endsWith("\r\n\r\nWollen Sie die Spielerkontrolle jetzt reparieren?"));
    if (answer == vbNo) {
        QCOMPARE(fx.env.messages.size(), 1);
        QVERIFY(QFile::exists(memo + locks[0]));
        return;
    }
    QCOMPARE(fx.env.messages.size(), 2);
    for (const QString& l : locks)
        QVERIFY(!QFile::exists(memo + l));
    QVERIFY(QFile::exists(fx.record())); // records stay
    QCOMPARE(fx.env.messages[1].title, QString("Spielerkontrolle"));
    if (stuck) {
        QVERIFY(!fx.env.messages[1].text.contains("wurde repariert"));
        QVERIFY(fx.env.messages[1].text.contains("C_Udo.ply"));
        // A stuck lock is named, with flag 48 instead of 64 and no "repaired" text.
        QCOMPARE(fx.env.messages[1].flags, 48);
    } else {
        QCOMPARE(fx.env.messages[1].text, QString("Die Spielerkontrolle wurde repariert."));
        QCOMPARE(fx.env.messages[1].flags, 64);
    }
}

void Form17Test::keySum_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("visible");
    // 27 is the Escape key code, and letters go by their upper-case codes. Escape shows the Profil
    // box after exactly these six letters in any order. A wrong key spoils the code, and Escape
    // also starts it anew, so a code after it works.
    const QList<int> code{'P', 'R', 'O', 'F', 'I', 'L', 27};
    QTest::newRow("the code") << code << true;
    QTest::newRow("letters in another order") << QList<int>{'L', 'I', 'F', 'O', 'R', 'P', 27} << true;
    QTest::newRow("a wrong key first") << (QList<int>{'X'} + code) << false;
    QTest::newRow("a wrong key, Escape, the code") << (QList<int>{'X', 27} + code) << true;
    // 16 is the Shift key code and spoils the code like any other key.
    QTest::newRow("with Shift") << (QList<int>{16} + code) << false;
    // The second code hides the box again.
    QTest::newRow("twice") << (code + code) << false;
    QTest::newRow("Escape alone") << QList<int>{27} << false;
}

void Form17Test::keySum()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, visible);
    Fixture fx;
    for (int k : keys)
        fx.admin->Command0_KeyDown(k);
    QCOMPARE(fx.admin->Profil->isVisibleTo(fx.admin), visible);
    QCOMPARE(fx.admin->keySum(), keys.last() == 27 ? 0 : fx.admin->keySum());
    // Keys alone never tick the box.
    QVERIFY(!fx.admin->Profil->isChecked());
}

void Form17Test::keysOnTheBackButton()
{
    Fixture fx;
    fx.admin->ShowModal();
    fx.admin->Command0->setFocus();
    QTest::keyClicks(fx.admin->Command0, "profil");
    QCOMPARE(fx.admin->keySum(), 460);
    QTest::keyClick(fx.admin->Command0, Qt::Key_Escape);
    QCOMPARE(fx.admin->keySum(), 0);
    QVERIFY(fx.admin->Profil->isVisibleTo(fx.admin));
    // Hidden again, a ticked box keeps the mode on.
    fx.admin->Profil->setChecked(true);
    for (int k : {int('P'), int('R'), int('O'), int('F'), int('I'), int('L'), 27})
        fx.admin->Command0_KeyDown(k);
    QVERIFY(!fx.admin->Profil->isVisibleTo(fx.admin));
    const SpielstandArray before = G().Spielstand;
    // With the box ticked, Command2_Click(0) opens the profile dialog Form24 and leaves the record
    // alone.
    fx.admin->Command2_Click(0);
    QVERIFY(Forms::get<Form24>().isVisible());
    QCOMPARE(G().Spielstand, before);
}

void Form17Test::closeBoxStartsAnew()
{
    Fixture fx;
    fx.admin->ShowModal();
    fx.admin->Check1->setChecked(false);
    fx.admin->Command0_KeyDown('P');
    for (int k : {int('R'), int('O'), int('F'), int('I'), int('L'), 27})
        fx.admin->Command0_KeyDown(k);
    fx.admin->Profil->setChecked(true);
    // A stray X leaves a nonzero sum that the new window must not inherit.
    fx.admin->Command0_KeyDown('X');
    fx.admin->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Forms::isLoaded<Form17>());
    // "zurück" did not run: the switch file is as it was.
    QCOMPARE(TestEnv::readBytes(fx.env.dataDir + "/Anmeldung.dat"), QByteArray(" 1 \r\n"));
    Form17& fresh = Forms::get<Form17>();
    // The new window shows the switch from the file (still 1), Profil hidden and unticked, and a
    // sum of 0.
    QVERIFY(fresh.Check1->isChecked());
    QVERIFY(fresh.Profil->isHidden());
    QVERIFY(!fresh.Profil->isChecked());
    QCOMPARE(fresh.keySum(), 0);
}

void Form17Test::closeBoxKeepsTheLoginGroup()
{
    TestEnv env;
    zpb::test::FakeAudio audio;
    audio.install();
    env.makeDataFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Mira"});
    G().SeitenProStreich = kSeitenProStreich;
    Form1& login = Forms::get<Form1>();
    QCOMPARE(login.List1->Text(), QString("Klasse 1"));
    prepareAdministration();
    Form17& a = Forms::get<Form17>();
    a.ShowModal();
    a.List1->setListIndex(1); // the teacher looks at the other group
    a.close();                // and leaves by the close box
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A child of the group the login window shows chooses its name and logs in.
    QCOMPARE(login.List1->Text(), QString("Klasse 1"));
    login.List2->setListIndex(1);
    login.Command1_Click();
    QCOMPARE(G().Klasse, QString("Klasse 1"));
    // The lock is made under Klasse 1, the login window's group, not the Klasse 2 the teacher
    // looked at.
    QVERIFY(QFile::exists(env.dataDir + "/Memo/Klasse 1_Mira.ply"));
    QVERIFY(!QFile::exists(env.dataDir + "/Memo/Klasse 2_Mira.ply"));
}

void Form17Test::openedOverAnEmptyLoginNameList()
{
    TestEnv env;
    env.makeDataFolder({"Klasse 1"}, {"Anna", "Tim"});
    G().SeitenProStreich = kSeitenProStreich;
    Form1& login = Forms::get<Form1>();
    login.List2->Clear(); // the names could not be read when the group was chosen
    prepareAdministration();
    Form17& a = Forms::get<Form17>();
    a.ShowModal();
    // The administration opens with no names either.
    QCOMPARE(a.List2->ListCount(), 0);
    // No child stands under the grid, so nothing is changed or stored under an empty name.
    QVERIFY(!a.childShown());
    a.Command1_Click(0);
    QVERIFY(!a.Command8->isEnabled());
    env.answers = {vbYes};
    a.Command8_Click();
    a.Command10_Click();
    QVERIFY(!QFile::exists(env.dataDir + "/Memo/Klasse 1_.dat"));
    QVERIFY(env.messages.isEmpty());
}

void Form17Test::closeBoxKeepsTheSwitch()
{
    TestEnv env;
    env.makeDataFolder();
    Form1& login = Forms::get<Form1>();
    Form17* a = &Forms::get<Form17>();
    a->ShowModal();
    a->Check1->setChecked(false);
    a->Command0_Click(); // self-registration switched off
    QVERIFY(login.image1->isHidden());
    // Reopened and left by the close box without any change.
    a->ShowModal();
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The window made anew shows the switch as it stands and leaves it so.
    a = &Forms::get<Form17>();
    QVERIFY(!a->Check1->isChecked());
    a->ShowModal();
    // Leaving the new window by "zurück" writes the switch as it stands: 0.
    a->Command0_Click();
    QCOMPARE(TestEnv::readBytes(env.dataDir + "/Anmeldung.dat"), QByteArray(" 0 \r\n"));
    QVERIFY(login.image1->isHidden());
}

void Form17Test::profileDialog()
{
    Fixture fx;
    // Three profile values for episode index 2, slot 11.
    G().Anforderungsprofil[2][11] = {30.0f, 2.5f, 4.0f};
    fx.admin->Label1[11]->setText("Reime finden");
    fx.admin->Profil->setChecked(true);
    const QByteArray before = TestEnv::readBytes(fx.env.programDir + "/Listen/Profil.dat");
    // In profile mode, Command3_Click(11) opens Form24 for episode index 2, slot 11, and makes 2
    // the current LogikStreich. It changes neither the record nor the save button.
    fx.admin->Command3_Click(11);
    QCOMPARE(G().LogikStreich, int16_t(2));
    Form24& d = Forms::get<Form24>();
    QVERIFY(d.isVisible());
    // The title counts episodes from 1 and adds the cell's label text.
    QCOMPARE(d.windowTitle(), QString("Profil: Streich 3 Reime finden"));
    QCOMPARE(d.Text1->text(), QString("30"));
    QCOMPARE(d.Text2->text(), QString("2.5"));
    QCOMPARE(d.Text3->text(), QString("4"));
    QVERIFY(!fx.admin->Command8->isEnabled());
    QCOMPARE(G().Spielstand[2][11][0], int16_t(0));

    d.Text1->setText("45");
    // The test expects "1,5" to be read as 1 and the negative -2 to be taken.
    d.Text2->setText("1,5");
    d.Text3->setText("-2");
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(G().Anforderungsprofil[2][11][0], 45.0f);
    QCOMPARE(G().Anforderungsprofil[2][11][1], 1.0f);
    QCOMPARE(G().Anforderungsprofil[2][11][2], -2.0f);
    const QList<QByteArray> lines = TestEnv::readBytes(fx.env.programDir + "/Listen/Profil.dat").split('\n');
    const QList<QByteArray> old = before.split('\n');
    // 315 CRLF lines split on LF give 316 pieces, the last one empty. Only the three lines of this
    // cell change, each keeping its CR.
    QCOMPARE(lines.size(), 316);
    for (int i = 0; i < 315; ++i) {
        if (i == profileLine(2, 11, 0))
            QCOMPARE(lines[i], QByteArray(" 45 \r"));
        else if (i == profileLine(2, 11, 1))
            QCOMPARE(lines[i], QByteArray(" 1 \r"));
        else if (i == profileLine(2, 11, 2))
            QCOMPARE(lines[i], QByteArray("-2 \r"));
        else
            QCOMPARE(lines[i], old[i]);
    }
}

void Form17Test::escapeLeavesTheProfile_data()
{
    QTest::addColumn<QString>("focus"); // the control that has the keyboard
    for (const char* focus : {"Text1", "Text3", "Command1"})
        QTest::newRow(focus) << QString(focus);
}

// Escape leaves the profile dialog as its close box does: a value typed is
// not taken, the file is not written, the administration stays.
void Form17Test::escapeLeavesTheProfile()
{
    QFETCH(QString, focus);
    Fixture fx;
    fx.admin->ShowModal();
    G().Anforderungsprofil[2][11] = {30.0f, 2.5f, 4.0f};
    const ProfilArray profile = G().Anforderungsprofil;
    fx.admin->Profil->setChecked(true);
    const QByteArray before = TestEnv::readBytes(fx.env.programDir + "/Listen/Profil.dat");
    fx.admin->Command3_Click(11);
    Form24& d = Forms::get<Form24>();
    // Waits until the dialog is on screen, so the key events reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.Text1->setText("45");
    // Finds the control by its object name from the data row.
    QWidget* target = d.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QVERIFY(fx.admin->isVisible());
    QVERIFY(fx.env.messages.isEmpty());
    QCOMPARE(G().Anforderungsprofil, profile);
    QCOMPARE(TestEnv::readBytes(fx.env.programDir + "/Listen/Profil.dat"), before);
}

// Slots 15 to 20 of episode 0 and slot 20 of episode index 6 offer no setting. There are seven
// plain notices (flag 0, title ZPB), and no dialog is shown.
void Form17Test::profileCellsWithoutSetting()
{
    Fixture fx;
    fx.admin->Profil->setChecked(true);
    for (int k = 15; k <= 20; ++k)
        fx.admin->Command1_Click(k);
    fx.admin->Command7_Click(20);
    QCOMPARE(fx.env.messages.size(), 7);
    for (const ShownMessage& m : fx.env.messages) {
        QCOMPARE(m.text, QString("Keine Einstellmöglichkeit!"));
        QCOMPARE(m.flags, 0);
        QCOMPARE(m.title, QString("ZPB"));
    }
    QVERIFY(!Forms::isLoaded<Form24>() || !Forms::get<Form24>().isVisible());
}

void Form17Test::unwritableProfileKeepsMemory()
{
    Fixture fx;
    fx.admin->Profil->setChecked(true);
    // Slot 0 of episode 0 opens Form24 in profile mode.
    fx.admin->Command1_Click(0);
    Form24& d = Forms::get<Form24>();
    QVERIFY(QFile::remove(fx.env.programDir + "/Listen/Profil.dat"));
    // A directory with content at Profil.dat, so writing fails.
    QVERIFY(QDir().mkpath(fx.env.programDir + "/Listen/Profil.dat/x"));
    d.Text1->setText("99");
    d.Command1_Click();
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.contains("Profil.dat"));
    // Memory does not take 99, and the dialog stays open after the message naming the file.
    QCOMPARE(G().Anforderungsprofil[0][0][0], 0.0f);
    QVERIFY(d.isVisible());
}

QTEST_MAIN(Form17Test)
#include "tst_form17.moc"
