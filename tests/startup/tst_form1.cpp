/*
 * Tests the login window Form1: how it reads the group list, the names files and the
 * self-registration switch from the network data folder, how it falls back once to the local data
 * folder when that fails, how it loads the requirement profile, how it lays out its controls, and
 * how its poll Timer2_Timer keeps the lists in step with files changed elsewhere. Each test builds
 * a Login fixture, which makes a local data folder holding "Klasse 1"/"Jeppo" and points
 * Speicherpfad at a network folder that netFolder then fills. Only after that does
 * Forms::get<Form1>() load the window, because the checks that follow it read the messages, the
 * G() state and the list entries that loading has already produced.
 */
#include "admin/form17.h"
#include "selection/form2.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDir>
#include "shared/textfile.h"

#include <QtTest>
#include <cmath>
#include <sys/stat.h>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// Copies a ListBox's entries in order, from index 0 to ListCount() - 1, so that a whole list can
// be checked in one QCOMPARE; an empty list gives an empty QStringList.
QStringList entries(const ListBox* l)
{
    QStringList out;
    for (int i = 0; i < l->ListCount(); ++i)
        out << l->List(i);
    return out;
}

// A network data folder (Speicherpfad) and a good local one.
struct Login {
    TestEnv env;
    FakeAudio audio;
    // Path of the network data folder. A test may point it elsewhere before calling netFolder, as
    // dataPathWithControlCharacters does.
    QString net;
    // Sets Speicherpfad to the network path but does not create that folder, so a test that never
    // calls netFolder finds the network folder unreachable.
    Login()
    {
        audio.install();
        env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
        net = env.root.path() + "/net/Daten";
        G().Speicherpfad = net;
    }
    // Writes Gruppen.lst with one group per line, the same names file for every group, and
    // Anmeldung.dat, whose default " 1 \r\n" turns self-registration on. It also makes the Memo
    // folder, where logins put their .ply files.
    void netFolder(const QStringList& groups, const QStringList& names, const QByteArray& anmeldung = " 1 \r\n")
    {
        QDir().mkpath(net + "/Memo");
        TestEnv::writeFile(net + "/Gruppen.lst", groups);
        for (const QString& g : groups)
            TestEnv::writeFile(net + "/" + g + ".txt", names);
        TestEnv::writeBytes(net + "/Anmeldung.dat", anmeldung);
    }
};

} // namespace

// Each slot that has a _data partner runs once for each row of that table, with a fresh Login
// fixture each time.
class Form1Test : public QObject {
    Q_OBJECT
private slots:
    void selfRegistrationSwitch_data();
    void selfRegistrationSwitch();
    void unreadableDataFolderFallsBackOnce_data();
    void unreadableDataFolderFallsBackOnce();
    void localFolderFailingTooEndsQuietly();
    void dataPathWithControlCharacters_data();
    void dataPathWithControlCharacters();
    void unsafeNamesAreNotOffered();
    void lookAlikeNamesOfferedOnce();
    void profile_data();
    void profile();
    void layout_data();
    void layout();
    void firstActivation();
    void namesPoll();
    void namesRefill_data();
    void namesRefill();
    void closingTakesSelectionWindowAlong();
    void listsFollowKeysAndDrags_data();
    void listsFollowKeysAndDrags();
};

void Form1Test::selfRegistrationSwitch_data()
{
    QTest::addColumn<QByteArray>("anmeldung");
    QTest::addColumn<bool>("allowed");
    // Anmeldung.dat holds a number. The rows show that 2 is taken like 1 and that only 0 turns
    // self-registration off.
    QTest::newRow("1") << QByteArray(" 1 \r\n") << true;
    QTest::newRow("0") << QByteArray(" 0 \r\n") << false;
    QTest::newRow("2 counts as 1") << QByteArray(" 2 \r\n") << true;
}

// With a good network folder no message appears and Speicherpfad stays on the network path. The
// switch shows up twice: image1 is visible, and Form17's Check1 is checked.
void Form1Test::selfRegistrationSwitch()
{
    QFETCH(QByteArray, anmeldung);
    QFETCH(bool, allowed);
    Login l;
    l.netFolder({"Klasse 1"}, {"Jeppo"}, anmeldung);
    Form1& f = Forms::get<Form1>();
    QVERIFY(l.env.messages.isEmpty());
    QCOMPARE(f.image1->isHidden(), !allowed);
    QCOMPARE(Forms::get<Form17>().Check1->isChecked(), allowed);
    QCOMPARE(G().Speicherpfad, l.net);
}

void Form1Test::unreadableDataFolderFallsBackOnce_data()
{
    // Each row damages the network folder in one way. Only the fifo and huge rows expect the
    // message to name the refused file.
    QTest::addColumn<QString>("damage");
    QTest::newRow("folder unreachable") << "folder";
    QTest::newRow("empty Anmeldung.dat") << "anmeldung";
    QTest::newRow("empty Gruppen.lst") << "groups";
    QTest::newRow("first names file missing") << "names";
    QTest::newRow("only unsafe groups") << "unsafe";
    QTest::newRow("Gruppen.lst a FIFO") << "fifo";
    QTest::newRow("Anmeldung.dat far too large") << "huge";
}

void Form1Test::unreadableDataFolderFallsBackOnce()
{
    QFETCH(QString, damage);
    Login l;
    l.netFolder({"Gruppe A", "Gruppe B"}, {"Mira"});
    // The last branch ("unsafe") writes a group list whose every entry is a path, so no group in
    // it is usable.
    if (damage == "folder")
        QDir(l.env.root.path() + "/net").removeRecursively();
    else if (damage == "anmeldung")
        TestEnv::writeBytes(l.net + "/Anmeldung.dat", "");
    else if (damage == "groups")
        TestEnv::writeBytes(l.net + "/Gruppen.lst", "");
    else if (damage == "names")
        QFile::remove(l.net + "/Gruppe A.txt");
    else if (damage == "fifo")
        QVERIFY(QFile::remove(l.net + "/Gruppen.lst") && ::mkfifo(QFile::encodeName(l.net + "/Gruppen.lst").constData(), 0666) == 0);
    else if (damage == "huge")
        TestEnv::writeBytes(l.net + "/Anmeldung.dat", " 1 \r\n" + QByteArray(100000, ' '));
    else
        TestEnv::writeFile(l.net + "/Gruppen.lst", {"../../x", "a/b"});
    // A FIFO named Gruppen.lst, or an Anmeldung.dat padded to 100000 blanks, adds a sentence
    // naming that file; for any other damage the message ends at "verwendet.".
    const QString refused = damage == "fifo" ? l.net + "/Gruppen.lst" : damage == "huge" ? l.net + "/Anmeldung.dat" : QString();

    Form1& f = Forms::get<Form1>();
    // Whatever the damage, exactly one message with flags 64 names both folders. Speicherpfad then
    // becomes the local folder, both lists are filled from it, and the program does not end.
    QCOMPARE(l.env.messages.size(), 1);
    const ShownMessage& m = l.env.messages[0];
    QCOMPARE(m.title, QString("Zappelbuben"));
    QCOMPARE(m.flags, 64);
    QCOMPARE(m.text, "Auf den Speicherpfad\r\n\r\n  -   " + l.net
                         + "\r\n\r\nkann im Moment nicht zugegriffen werden oder es ist dort ein Dateifehler aufgetreten."
                           "\r\n\r\n\r\nDer lokale Speicherpfad\r\n\r\n  -   "
                         + l.env.dataDir + "\r\n\r\nwird stattdessen verwendet."
                         + (refused.isEmpty() ? QString() : "\r\n\r\nDiese Datei ist keine gewöhnliche Datei oder zu groß:\r\n" + refused));
    QCOMPARE(G().Speicherpfad, l.env.dataDir);
    QCOMPARE(entries(f.List1), QStringList{"Klasse 1"});
    QCOMPARE(entries(f.List2), QStringList{"Jeppo"});
    QCOMPARE(G().Klasse, QString("Klasse 1"));
    QVERIFY(!l.env.programEnded);
}

void Form1Test::localFolderFailingTooEndsQuietly()
{
    // The network folder is never made and the local one is removed as well. Loading must still
    // stop after a single message, leave both lists empty and keep the program running.
    Login l;
    QDir(l.env.dataDir).removeRecursively();
    Form1& f = Forms::get<Form1>();
    QCOMPARE(l.env.messages.size(), 1); // no second message, no loop
    QCOMPARE(G().Speicherpfad, l.env.dataDir);
    QCOMPARE(f.List1->ListCount(), 0);
    QVERIFY(!l.env.programEnded);
    f.Timer2_Timer(); // the poll copes with an empty group list
    QCOMPARE(f.List2->ListCount(), 0);
}

void Form1Test::dataPathWithControlCharacters_data()
{
    // ZpbNet.dat's first line: "<root>/net", these bytes, "Daten"; a folder
    // of that very name (up to a NUL, where the system stops reading) holds
    // a good data folder.
    QTest::addColumn<QByteArray>("between");
    // taken tells whether the decoded path is used. Tab, escape, delete, a byte Windows-1252
    // leaves undefined, and NUL are refused; an umlaut and a blank are kept.
    QTest::addColumn<bool>("taken");
    QTest::newRow("tab") << QByteArray("\t") << false;
    QTest::newRow("escape") << QByteArray("\x1b") << false;
    QTest::newRow("delete") << QByteArray("\x7f") << false;
    QTest::newRow("byte Windows-1252 leaves undefined") << QByteArray("\x81") << false;
    QTest::newRow("NUL") << QByteArray(1, '\0') << false;
    QTest::newRow("umlaut") << QByteArray("\xe4") << true;
    QTest::newRow("blank") << QByteArray(" ") << true;
}

// Refused as an unreachable folder is: told, and the local folder is used.
void Form1Test::dataPathWithControlCharacters()
{
    QFETCH(QByteArray, between);
    QFETCH(bool, taken);
    Login l;
    // The line is built from raw bytes, so decode1252 decides which character each row's byte
    // becomes.
    const QByteArray line = QFile::encodeName(l.env.root.path()) + "/net" + between + "Daten";
    const QString path = decode1252(line);
    // The folder really made stops at a NUL, as the file system reads the name. For any other row
    // indexOf gives -1, and left(-1) keeps the whole path.
    l.net = path.left(path.indexOf(QChar(0)));
    l.netFolder({"Gruppe A"}, {"Mira"});
    TestEnv::writeBytes(l.env.dataDir + "/ZpbNet.dat", line + "\r\n");
    // Speicherpfad is read back from ZpbNet.dat. The comparison that follows shows dataPathFrom
    // keeps the decoded line, refused characters included, so the refusal happens only when Form1
    // loads.
    G().Speicherpfad = dataPathFrom(G().Lokalordner);
    QCOMPARE(G().Speicherpfad, path);

    Form1& f = Forms::get<Form1>();
    if (taken) {
        QVERIFY(l.env.messages.isEmpty());
        QCOMPARE(G().Speicherpfad, path);
        QCOMPARE(entries(f.List2), QStringList{"Mira"});
        return;
    }
    QCOMPARE(l.env.messages.size(), 1);
    // Whichever character was refused, the message shows U+FFFD in its place.
    QVERIFY(l.env.messages[0].text.startsWith("Auf den Speicherpfad\r\n\r\n  -   " + l.env.root.path() + "/net" + QChar(0xFFFD)
                                              + "Daten\r\n\r\nkann im Moment nicht zugegriffen werden"));
    QCOMPARE(G().Speicherpfad, l.env.dataDir);
    QCOMPARE(entries(f.List2), QStringList{"Jeppo"});
}

void Form1Test::unsafeNamesAreNotOffered()
{
    // Groups and names that are paths (containing "..", "/", "\\" or a drive) are left out of both
    // lists without a message, and the poll filters a rewritten names file in the same way.
    Login l;
    l.netFolder({"Klasse 1", "../Daten2", "C:\\x", "Klasse 2"}, {"Jeppo", "..\\..\\boot", "Mira", "x/../../y"});
    Form1& f = Forms::get<Form1>();
    QVERIFY(l.env.messages.isEmpty());
    QCOMPARE(entries(f.List1), (QStringList{"Klasse 1", "Klasse 2"}));
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Mira"}));
    TestEnv::writeFile(l.net + "/Klasse 1.txt", {"Jeppo", "Mira", "../Tobbelin"});
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Mira"}));
}

void Form1Test::lookAlikeNamesOfferedOnce()
{
    Login l;
    // Empty and blank entries are dropped, and entries that differ only in case are offered once,
    // in their first spelling.
    l.netFolder({"Klasse 1", "", "KLASSE 1", "Klasse 2"}, {"Jeppo", "jeppo", " ", "Mira", "JEPPO"});
    Form1& f = Forms::get<Form1>();
    QVERIFY(l.env.messages.isEmpty());
    QCOMPARE(entries(f.List1), (QStringList{"Klasse 1", "Klasse 2"}));
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Mira"}));
    // The poll reads the same way: nothing changes.
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Mira"}));
    // Both spellings of a file lead to the one record and lock of the first.
    TestEnv::writeFile(l.net + "/Klasse 1.txt", {"jeppo", "Jeppo", "Mira", "Ida"});
    f.Timer2_Timer();
    // The poll keeps the file's first spelling, "jeppo", and drops the later "Jeppo".
    QCOMPARE(entries(f.List2), (QStringList{"jeppo", "Mira", "Ida"}));
    f.List2->setListIndex(0);
    // Logging in as "jeppo" makes the .ply in Memo under that spelling.
    f.Command1_Click();
    QVERIFY(QFileInfo::exists(l.net + "/Memo/Klasse 1_jeppo.ply"));
}

void Form1Test::profile_data()
{
    QTest::addColumn<QStringList>("lines"); // empty: no file
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("blamed"); // the line the message names
    // 315 lines, each holding i % 50, make a good profile. The profile fills p[7][15][3], and line
    // k+1 goes to index k = (a*15+b)*3+c.
    QStringList good;
    for (int i = 0; i < 315; ++i)
        good << QString(" %1 ").arg(i % 50);
    QTest::newRow("no file") << QStringList{} << true << QString();
    // good.mid(1) drops one line and leaves 314, which is one short, and that fails.
    QTest::newRow("314 items") << good.mid(1) << true << QString();
    QStringList x = good;
    x[200] = "x";
    // Index 200 is reported as "Zeile 201", because line numbers in the message start at 1.
    QTest::newRow("no number") << x << true << "Zeile 201: x";
    QTest::newRow("good") << good << false << QString();
    QStringList comma = good;
    comma[0] = "2,5";
    // "2,5" yields the two values 2 and 5, so every later value moves one place on.
    QTest::newRow("decimal comma splits") << comma << false << QString();
    // What the profile dialog would not take: more than a single holds.
    const struct {
        const char* name;
        const char* value;
        bool fails;
    } values[] = {{"1e39", " 1E+39 ", true},       {"-1e39", "-1E+39 ", true},     {"3.5e38", " 3.5E+38 ", true},
                  {"inf", " inf ", true},          {"nan", " nan ", true},         {"1e400", " 1E+400 ", true},
                  {"largest single", " 3.4E+38 ", false}, {"negative", "-5 ", false}, {"tiny", " 1E-50 ", false}};
    for (const auto& v : values) {
        QStringList lines = good;
        lines[9] = v.value;
        // A refused value is blamed as "Zeile 10: " followed by the value with its blanks trimmed.
        QTest::newRow(v.name) << lines << v.fails << (v.fails ? "Zeile 10: " + QString(v.value).trimmed() : QString());
    }
}

void Form1Test::profile()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, fails);
    QFETCH(QString, blamed);
    Login l;
    l.netFolder({"Klasse 1"}, {"Jeppo"});
    const QString file = l.env.programDir + "/Listen/Profil.dat";
    // Profil.dat sits in the program folder's Listen subfolder. It is removed first, so the "no
    // file" row really has none.
    QFile::remove(file);
    if (!lines.isEmpty())
        TestEnv::writeFile(file, lines);
    Forms::get<Form1>();
    // A failing profile shows one fixed message, which names the file and the line only when a
    // single line is to blame, and then ends the program.
    if (fails) {
        QCOMPARE(l.env.messages.size(), 1);
        QString text("Beim Laden des Anforderungsprofils ist ein Fehler aufgetreten.\r\n"
                     "Das Programm muss beendet werden.\r\n\r\nFühren Sie eine Neuinstallation durch.");
        if (!blamed.isEmpty())
            text += "\r\n\r\n" + file + "\r\n" + blamed;
        QCOMPARE(l.env.messages[0].text, text);
        QCOMPARE(l.env.messages[0].flags, 64);
        QCOMPARE(l.env.messages[0].title, QString("Zappelbuben"));
        QVERIFY(l.env.programEnded);
        return;
    }
    QVERIFY(l.env.messages.isEmpty());
    QVERIFY(!l.env.programEnded);
    const auto& p = G().Anforderungsprofil;
    if (lines[0] == "2,5") {
        // Every later value moves one place on; the last one is not read.
        QCOMPARE(p[0][0][0], 2.0f);
        QCOMPARE(p[0][0][1], 5.0f);
        QCOMPARE(p[0][0][2], 1.0f);
        QCOMPARE(p[6][14][2], 13.0f);
    } else if (lines[9] != " 9 ") {
        QVERIFY(std::isfinite(p[0][3][0]));
        // A value that is taken is stored as float, so the expected value goes through float too.
        // For example, 1E-50 becomes 0, and 3.4E+38 stays within the float range.
        QCOMPARE(double(p[0][3][0]), double(float(parseNumber(lines[9].trimmed()).value())));
    } else {
        QCOMPARE(p[0][0][1], 1.0f);
        // Index 45 holds 45 % 50 = 45, and index 314 holds 314 % 50 = 14.
        QCOMPARE(p[1][0][0], 45.0f);  // line 46
        QCOMPARE(p[6][14][2], 14.0f); // line 315
    }
}

void Form1Test::layout_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<float>("r");
    QTest::addColumn<double>("title");
    QTest::addColumn<double>("helpTop");
    // Below 13000 wide the title moves 1000 further left than the centre W/2 - 4417.5. At 13000
    // wide it is centred: 6500 - 4417.5 = 2082.5.
    QTest::newRow("12999 wide: title moved left") << 12999.0 << 9000.0 << 0.0f << 12999 / 2.0 - 4417.5 - 1000 << 2500.0;
    QTest::newRow("13000 wide: centred") << 13000.0 << 9000.0 << 0.0f << 13000 / 2.0 - 4417.5 << 2500.0;
    // At 15 units per pixel, 1024 x 768 gives 15360 x 11520, so the title is at 7680 - 4417.5 =
    // 3262.5. The help top is floor(r*4510) + H/3 - 500, and with r = 0.5 that is 2255 + 3840 -
    // 500 = 5595.
    QTest::newRow("1024 x 768 pixels") << 15360.0 << 11520.0 << 0.5f << 3262.5 << std::floor(0.5 * 4510) + 3840 - 500;
    // The largest r gives floor(0.99999*4510) = 4509, so the help top is 4509 + 3340 = 7849, which
    // keeps it inside the bound checked below.
    QTest::newRow("highest draw") << 15360.0 << 11520.0 << 0.99999f << 3262.5 << 4509.0 + 3340;
}

void Form1Test::layout()
{
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(float, r);
    QFETCH(double, title);
    QFETCH(double, helpTop);
    // form1Layout depends only on width, height and the draw r. The checks repeat its float
    // arithmetic, so the results match exactly.
    const Form1Layout l = form1Layout(W, H, r);
    QCOMPARE(l.label3Left, title);
    // The title top is H/5.5 but never less than 1755 (120 + 1575 + 60). For H = 9000, 9000/5.5 =
    // 1636.4, so 1755 is used.
    QCOMPARE(l.label3Top, std::max(double(float(H) / 5.5f), 120.0 + 1575 + 60));
    QCOMPARE(l.list1Left, double(float(W) / 20.0f));
    QCOMPARE(l.list1Top, double(float(H) / 3.0f));
    QCOMPARE(l.label1Top, l.list1Top - 495);
    // For W = 15360: 15360*19/20 - 3615 = 14592 - 3615 = 10977.
    QCOMPARE(l.list2Left, double(float(W) * 19.0f / 20.0f - 3615.0f));
    QCOMPARE(l.label2Left, l.list2Left);
    QCOMPARE(l.command2Left, 1895.0);
    QCOMPARE(l.image1Left, 3670.0);
    QCOMPARE(l.command2Top, 120.0);
    QCOMPARE(l.image2Left, l.list2Left - 420);
    QCOMPARE(l.image2Top, helpTop);
    // The help figure stays from 500 above the list down to short of 1000 above its bottom.
    QVERIFY(l.image2Top >= l.list2Top - 500 && l.image2Top < l.list2Top + 5010 - 1000);
    QCOMPARE(l.command1Left, l.list2Left + 3615 - 1455);
    QCOMPARE(l.command1Top, l.list2Top - 1335 - 200);
    QCOMPARE(l.command5Left, W - 735 - 200);
}

void Form1Test::firstActivation()
{
    // Loading Form1 does not load Form2. The first Show does that, along with the layout, the poll
    // timer, the single welcome sound, and choosing the first group and child.
    Login l;
    l.netFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Mira"});
    Form1& f = Forms::get<Form1>();
    QVERIFY(!Forms::isLoaded<Form2>());
    QVERIFY(f.Command1->isHidden());
    int activations = 0;
    connect(&f, &Form::activated, [&] { ++activations; });

    f.Show();
    QCOMPARE(activations, 1);
    QVERIFY(f.isVisible());
    QVERIFY(f.LayoutFertig);
    QVERIFY(f.Timer2->isActive());
    QCOMPARE(l.audio.played, QStringList{l.env.programDir + "/Toene/LT/F1T1.mp3"});
    QCOMPARE(G().SeitenProStreich, kSeitenProStreich);
    // The selection window and its exercise windows are loaded, still hidden.
    QVERIFY(Forms::isLoaded<Form2>());
    QVERIFY(!Forms::get<Form2>().isVisible());
    QCOMPARE(f.Image3->picture().cacheKey(), Forms::get<Form2>().Image3->picture().cacheKey());
    // Choosing the first child is what makes Command1, the login button, visible.
    QCOMPARE(f.List2->ListIndex(), 0);
    QVERIFY(!f.Command1->isHidden());
    QCOMPARE(G().Spielername, QString("Jeppo"));
    QCOMPARE(G().Klasse, QString("Klasse 1"));
    // Pictures of the window's own design are there.
    QVERIFY(!f.Command1->picture().isNull());
    QVERIFY(f.Image2->hasPicture());
    QVERIFY(!f.Image2->isHidden());

    // Shown again later: no welcome sound, no new layout.
    f.Hide();
    f.Show();
    QCOMPARE(activations, 2);
    QCOMPARE(l.audio.played.size(), 1);
}

void Form1Test::namesPoll()
{
    Login l;
    l.netFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Mira"});
    Form1& f = Forms::get<Form1>();
    const QString file = l.net + "/Klasse 1.txt";
    f.List2->setListIndex(1);
    QCOMPARE(G().Spielername, QString("Mira"));
    // chosen gives an empty string when no row of List2 is current.
    auto chosen = [&] { return f.List2->ListIndex() >= 0 ? f.List2->Text() : QString(); };

    // Missing for a moment (rewritten elsewhere, a share that missed it): nothing changes.
    QVERIFY(QFile::rename(file, file + ".weg"));
    // A missing names file is treated as momentary: the list and the choice stay as they were.
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Mira"}));
    QCOMPARE(chosen(), QString("Mira"));
    QVERIFY(!f.Command1->isHidden());
    QVERIFY(QFile::rename(file + ".weg", file));
    f.Timer2_Timer();
    QCOMPARE(chosen(), QString("Mira"));
    QVERIFY(!f.Command1->isHidden());
    // Empty, or missing with its whole folder: the same.
    TestEnv::writeBytes(file, "");
    f.Timer2_Timer();
    QVERIFY(QDir().rename(l.net, l.net + "_weg"));
    f.Timer2_Timer();
    QVERIFY(QDir().rename(l.net + "_weg", l.net));
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Mira"}));
    QCOMPARE(chosen(), QString("Mira"));

    // Put in another order: taken over, the chosen child stays chosen.
    TestEnv::writeFile(file, {"Mira", "Jeppo"});
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), (QStringList{"Mira", "Jeppo"}));
    QCOMPARE(chosen(), QString("Mira"));
    QVERIFY(!f.Command1->isHidden());

    // Deleted and another added elsewhere, the same count: the chosen child
    // that is gone is no longer chosen and cannot log in.
    TestEnv::writeFile(file, {"Jeppo", "Ida"});
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Ida"}));
    // The count is the same but the chosen name is gone, so the choice is cleared and Command1
    // hidden. No one can log in as a child who is no longer listed.
    QCOMPARE(chosen(), QString());
    QVERIFY(f.Command1->isHidden());

    // Registered elsewhere while none is chosen: listed, still none chosen.
    TestEnv::writeFile(file, {"Jeppo", "Ida", "Mia"});
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), (QStringList{"Jeppo", "Ida", "Mia"}));
    QCOMPARE(chosen(), QString());
    QVERIFY(f.Command1->isHidden());

    // Spelt anew by the teacher: the same child, in the new spelling.
    f.List2->setListIndex(1);
    TestEnv::writeFile(file, {"Jeppo", "IDA", "Mia"});
    f.Timer2_Timer();
    // Names are matched regardless of case, so the choice follows the new spelling and Spielername
    // does too.
    QCOMPARE(chosen(), QString("IDA"));
    QCOMPARE(G().Spielername, QString("IDA"));
    QVERIFY(!f.Command1->isHidden());

    // The group deleted elsewhere: gone from the group list, its names file
    // gone. Its children are no longer offered and cannot log in.
    QFile::remove(file);
    f.Timer2_Timer();
    // With only the names file gone, the three names stay. They go only once Gruppen.lst drops the
    // group.
    QCOMPARE(f.List2->ListCount(), 3);
    TestEnv::writeFile(l.net + "/Gruppen.lst", {"Klasse 2"});
    f.Timer2_Timer();
    QCOMPARE(f.List2->ListCount(), 0);
    QVERIFY(f.Command1->isHidden());

    // No group chosen: the first one is.
    f.List1->clearSelection();
    f.List1->setCurrentRow(-1);
    TestEnv::writeFile(file, {"Jeppo"});
    f.Timer2_Timer();
    // Without a chosen group the poll picks row 0 and fills List2 from that group's file.
    QCOMPARE(f.List1->ListIndex(), 0);
    QCOMPARE(entries(f.List2), QStringList{"Jeppo"});
}

void Form1Test::namesRefill_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("chosenAfter");
    // The chosen values are row indices before and after, and -1 means none is chosen. For
    // example, Cem registered between Ben and Dora moves the chosen Emil from 3 to 4.
    const QStringList four{"Ada", "Ben", "Dora", "Emil"};
    const QStringList five{"Ada", "Ben", "Cem", "Dora", "Emil"};
    QTest::newRow("registered among them, chosen after it") << four << 3 << five << 4;
    QTest::newRow("registered among them, chosen before it") << four << 0 << five << 0;
    QTest::newRow("deleted among them, chosen after it") << five << 4 << four << 3;
    QTest::newRow("the chosen one deleted") << five << 2 << four << -1;
    QTest::newRow("registered at the end") << QStringList{"Ada", "Ben"} << 1 << QStringList{"Ada", "Ben", "Cem"} << 1;
    QTest::newRow("the first deleted, the last chosen") << QStringList{"Ada", "Ben", "Cem"} << 2 << QStringList{"Ben", "Cem"} << 1;
    QTest::newRow("all new") << four << 1 << QStringList{"Ida", "Ben"} << 1;
}

void Form1Test::namesRefill()
{
    QFETCH(QStringList, before);
    QFETCH(int, chosen);
    QFETCH(QStringList, after);
    QFETCH(int, chosenAfter);
    Login l;
    l.netFolder({"Klasse 1"}, before);
    Form1& f = Forms::get<Form1>();
    QCOMPARE(entries(f.List2), before);
    f.List2->setListIndex(chosen);
    // Items are kept as pointers, so the checks below can show that the refill kept the very
    // QListWidgetItem objects of an unchanged first and last name.
    const QListWidgetItem* first = f.List2->item(0);
    const QListWidgetItem* last = f.List2->item(f.List2->ListCount() - 1);

    TestEnv::writeFile(l.net + "/Klasse 1.txt", after);
    f.Timer2_Timer();
    QCOMPARE(entries(f.List2), after);
    QCOMPARE(f.List2->ListIndex(), chosenAfter);
    QCOMPARE(f.Command1->isHidden(), chosenAfter < 0);
    if (chosenAfter >= 0)
        QCOMPARE(G().Spielername, after[chosenAfter]);
    // What stayed alike at both ends was not made anew.
    if (before.first() == after.first())
        QCOMPARE(f.List2->item(0), first);
    if (before.last() == after.last())
        QCOMPARE(f.List2->item(f.List2->ListCount() - 1), last);

    // A later click on another child reports it.
    const int other = chosenAfter == 0 ? 1 : 0;
    // other is row 1 when row 0 is chosen and row 0 otherwise (also when nothing is chosen), so
    // the click is a real change that Spielername must follow.
    f.List2->setCurrentRow(other);
    QCOMPARE(G().Spielername, after[other]);
}

void Form1Test::closingTakesSelectionWindowAlong()
{
    // Form1 closed from outside unloads Form2 as well, which its first Show had loaded.
    Login l;
    l.netFolder({"Klasse 1"}, {"Jeppo"});
    Forms::get<Form1>().Show();
    QVERIFY(Forms::isLoaded<Form2>());
    // Closed by the system rather than through "Ende".
    QVERIFY(Forms::get<Form1>().close());
    QVERIFY(!Forms::isLoaded<Form2>());
    QVERIFY(!Forms::isLoaded<Form1>());
}

void Form1Test::listsFollowKeysAndDrags_data()
{
    // Steps: a key name, or "press n" / "move n" / "release n" on entry n.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("chosen"); // Klasse, Spielername or Streich afterwards
    // Anna is chosen after Show, so one Down gives Bert. A drag from entry 0 over 1 to 2 ends at
    // Cem.
    QTest::newRow("names Down") << "names" << QStringList{"Down"} << "Bert";
    QTest::newRow("names End Up") << "names" << QStringList{"End", "Up"} << "Bert";
    QTest::newRow("names End Home") << "names" << QStringList{"End", "Home"} << "Anna";
    QTest::newRow("names drag") << "names" << QStringList{"press 0", "move 1", "move 2", "release 2"} << "Cem";
    QTest::newRow("groups Down") << "groups" << QStringList{"Down"} << "Klasse 2";
    QTest::newRow("groups End Up") << "groups" << QStringList{"End", "Up"} << "Klasse 2";
    QTest::newRow("groups drag") << "groups" << QStringList{"press 0", "move 1", "move 2", "release 2"} << "Klasse 3";
    // The episode list starts at Streich 0, so two Downs give 2 and End gives 6.
    QTest::newRow("episodes Down Down") << "episodes" << QStringList{"Down", "Down"} << "2";
    QTest::newRow("episodes End") << "episodes" << QStringList{"End"} << "6";
    QTest::newRow("episodes End Home") << "episodes" << QStringList{"End", "Home"} << "0";
    QTest::newRow("episodes drag") << "episodes" << QStringList{"press 0", "move 1", "move 3", "release 3"} << "3";
}

void Form1Test::listsFollowKeysAndDrags()
{
    QFETCH(QString, list);
    QFETCH(QStringList, steps);
    QFETCH(QString, chosen);
    Login l;
    l.netFolder({"Klasse 1", "Klasse 2", "Klasse 3"}, {"Anna", "Bert", "Cem"});
    // Klasse 2 gets its own names file holding only Dora, so a change of group is visible in
    // List2.
    TestEnv::writeFile(l.net + "/Klasse 2.txt", {"Dora"});
    Form1& f = Forms::get<Form1>();
    f.Show();
    QCOMPARE(G().Spielername, QString("Anna"));
    ListBox* box = list == "groups" ? f.List1 : f.List2;
    if (list == "episodes") {
        // Episodes come after a login: Command1_Click shows Form2, whose List1 holds them,
        // starting at Streich 0.
        f.Command1_Click();
        box = Forms::get<Form2>().List1;
        QVERIFY(box->isVisible());
        QCOMPARE(G().Streich, int16_t(0));
    }

    QWidget* vp = box->viewport();
    // at finds the centre of the entry whose number is the step's second word. Mouse steps go to
    // the viewport, where QListWidget takes its mouse input.
    auto at = [&](const QString& step) { return box->visualItemRect(box->item(step.section(' ', 1).toInt())).center(); };
    const QMap<QString, Qt::Key> keys{{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
    for (const QString& step : steps) {
        if (keys.contains(step))
            QTest::keyClick(box, keys[step]);
        else if (step.startsWith("press"))
            QTest::mousePress(vp, Qt::LeftButton, {}, at(step));
        else if (step.startsWith("move"))
            QTest::mouseMove(vp, at(step));
        else
            QTest::mouseRelease(vp, Qt::LeftButton, {}, at(step));
    }

    if (list == "names") {
        QCOMPARE(G().Spielername, chosen);
        QCOMPARE(f.List2->Text(), chosen);
        QVERIFY(!f.Command1->isHidden());
        // The login takes the child the list shows.
        f.Command1_Click();
        // Only the chosen child gets a .ply file in Memo, which shows the login used the name the
        // list displays.
        for (const QString& n : {"Anna", "Bert", "Cem"})
            QCOMPARE(QFileInfo::exists(l.net + "/Memo/Klasse 1_" + n + ".ply"), n == chosen);
    } else if (list == "groups") {
        QCOMPARE(G().Klasse, chosen);
        QCOMPARE(entries(f.List2), chosen == "Klasse 2" ? QStringList{"Dora"} : (QStringList{"Anna", "Bert", "Cem"}));
        QVERIFY(f.Command1->isHidden()); // no name of the new group chosen yet
    } else {
        QCOMPARE(G().Streich, int16_t(chosen.toInt()));
        QCOMPARE(box->ListIndex(), chosen.toInt());
    }
}

// Because the tests show widgets, QTEST_MAIN here builds a QApplication around the test object.
QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
