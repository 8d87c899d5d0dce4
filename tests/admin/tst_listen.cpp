/*
 * Qt Test cases for the list-administration functions in admin/listen.h. They cover checking typed
 * entries, sorting entries and moving them up or down, and deleting a child's or a group's files
 * while honouring login locks. They also cover naming where a child is playing, removing lock
 * files with retries, clearing stale file locks and merging a names list three ways. Each
 * data-driven check pairs a `_data` slot that builds rows with a slot that fetches them.
 * File-system checks build a scratch data folder through TestEnv and compare which files remain
 * afterwards.
 */
#include "admin/listen.h"
#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "support/testenv.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <cerrno>

using namespace zpb;
using zpb::test::TestEnv;

// Registers EntryRule as a metatype so it can be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(zpb::EntryRule)

class ListenTest : public QObject {
    Q_OBJECT
private slots:
    void entryRules_data();
    void entryRules();
    void sorting_data();
    void sorting();
    void moving();
    void deletingAChildTakesExactlyItsFiles();
    void deletingAGroupTakesItsChildrenOnly();
    void deletingAGroupWithoutNamesFile();
    void childWhoLoggedInKeepsItsFiles();
    void playingPlace_data();
    void playingPlace();
    void locksRemovedAndFailuresReported();
    void lockRepairRidesOutAShareAway_data();
    void lockRepairRidesOutAShareAway();
    void staleFileLocksRemoved();
    void onlyTheEditorsChangeIsApplied_data();
    void onlyTheEditorsChangeIsApplied();
};

// Each row gives the typed text, whether it is a child (true) or a group (false), and the expected
// trimmed entry, cut flag and rule.
void ListenTest::entryRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<EntryRule>("rule");
    // Thirty characters, so the 25-character limit gives thirty.left(25) with cut set.
    const QString thirty = QStringLiteral("Abcdefghijklmnopqrstuvwxyz1234");
    QTest::newRow("plain") << "Mira" << true << "Mira" << false << EntryRule::Ok;
    QTest::newRow("blanks around") << "  Mira  " << true << "Mira" << false << EntryRule::Ok;
    // Text that is empty, or empty after trimming, is Empty for children and groups alike.
    QTest::newRow("empty") << "" << true << "" << false << EntryRule::Empty;
    QTest::newRow("blanks only") << "    " << false << "" << false << EntryRule::Empty;
    QTest::newRow("30 characters") << thirty << true << thirty.left(25) << true << EntryRule::Ok;
    // 24 'a' plus " bcd" is 28 characters. Its first 25 end in a blank, which is trimmed away,
    // leaving 24 'a'.
    QTest::newRow("cut before a blank") << (QString(24, 'a') + " bcd") << true << QString(24, 'a') << true << EntryRule::Ok;
    // Colon, double quote and slash are Forbidden whether the entry is a child or a group.
    QTest::newRow("colon") << "Klasse:1" << false << "Klasse:1" << false << EntryRule::Forbidden;
    QTest::newRow("double quote") << "Ma\"x" << true << "Ma\"x" << false << EntryRule::Forbidden;
    QTest::newRow("slash") << "1/2" << false << "1/2" << false << EntryRule::Forbidden;
    // Two dots, a tab, a character outside the Basic Multilingual Plane and C1 controls are all
    // Unsavable rather than Forbidden.
    QTest::newRow("two dots") << "Mira.." << true << "Mira.." << false << EntryRule::Unsavable;
    QTest::newRow("tab") << "Mi\tra" << true << "Mi\tra" << false << EntryRule::Unsavable;
    QTest::newRow("emoji") << QString::fromUtf8("Mira \xF0\x9F\x98\x80") << true << QString::fromUtf8("Mira \xF0\x9F\x98\x80") << false
                           << EntryRule::Unsavable;
    QTest::newRow("C1 control") << QString("Tom") + QChar(0x9D) << true << QString("Tom") + QChar(0x9D) << false << EntryRule::Unsavable;
    QTest::newRow("C1 control in a group") << QString("Klasse") + QChar(0x81) << false << QString("Klasse") + QChar(0x81) << false
                                           << EntryRule::Unsavable;
    QTest::newRow("umlaut") << QString::fromUtf8("Jörg") << true << QString::fromUtf8("Jörg") << false << EntryRule::Ok;
    // An underscore is rejected only for a child. The same text as a group is Ok.
    QTest::newRow("underscore in a child") << "B_C" << true << "B_C" << false << EntryRule::Underscore;
    QTest::newRow("underscore in a group") << "A_B" << false << "A_B" << false << EntryRule::Ok;
    // Duplicates are found ignoring case against the list in entryRules: "bert" matches "Bert",
    // and "ÄNNE" matches "änne" through umlaut case folding.
    QTest::newRow("case duplicate") << "bert" << true << "bert" << false << EntryRule::Duplicate;
    QTest::newRow("umlaut case duplicate") << QString::fromUtf8("ÄNNE") << true << QString::fromUtf8("ÄNNE") << false
                                           << EntryRule::Duplicate;
}

void ListenTest::entryRules()
{
    QFETCH(QString, typed);
    QFETCH(bool, child);
    QFETCH(QString, entry);
    QFETCH(bool, cut);
    QFETCH(EntryRule, rule);
    // The existing entries that every row is checked against. "Tim_2" is there although a new
    // child entry may not contain an underscore.
    const EntryCheck c = checkEntry(typed, {"Anna", "Bert", QString::fromUtf8("änne"), "Tim_2"}, child);
    QCOMPARE(c.entry, entry);
    QCOMPARE(c.cut, cut);
    QCOMPARE(c.rule, rule);
}

void ListenTest::sorting_data()
{
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("case ignored") << QStringList{"b", "A", "c"} << QStringList{"A", "b", "c"};
    // An umlaut sorts with its base letter: "Ömer" compares like "O" then "m", so it comes before
    // "Otto".
    QTest::newRow("umlauts among their letters") << QStringList{"Zora", QString::fromUtf8("Ömer"), "Paul", "Otto"}
                                                 << QStringList{QString::fromUtf8("Ömer"), "Otto", "Paul", "Zora"};
    // Comparison is by characters, not by numeric value: "Klasse 10" sorts before "Klasse 2"
    // because '1' < '2'.
    QTest::newRow("digits first") << QStringList{"Klasse 2", "1a", "Klasse 10"} << QStringList{"1a", "Klasse 10", "Klasse 2"};
    QTest::newRow("one") << QStringList{"x"} << QStringList{"x"};
}

void ListenTest::sorting()
{
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    QCOMPARE(sortedEntries(in), out);
}

void ListenTest::moving()
{
    const QStringList l{"a", "b", "c"};
    // Moving index i up swaps it with i-1. Index 2 in a, b, c gives a, c, b.
    QCOMPARE(movedUp(l, 1), (QStringList{"b", "a", "c"}));
    QCOMPARE(movedUp(l, 2), (QStringList{"a", "c", "b"}));
    // Moving the first item up, or using a negative index, returns the list unchanged. The same
    // holds for moving the last item down.
    QCOMPARE(movedUp(l, 0), l);
    QCOMPARE(movedUp(l, -1), l);
    QCOMPARE(movedDown(l, 0), (QStringList{"b", "a", "c"}));
    QCOMPARE(movedDown(l, 2), l);
    QCOMPARE(movedDown(l, -1), l);
}

namespace {
// Returns the members of files that exist under dataDir, in the order given. The comparisons
// against it therefore depend on order as well as content.
QStringList existing(const QString& dataDir, const QStringList& files)
{
    QStringList out;
    for (const QString& f : files)
        if (QFile::exists(dataDir + "/" + f))
            out << f;
    return out;
}

// A login lock of this machine left by an earlier boot: stale.
QByteArray staleLock()
{
    return lockContent(QDate::currentDate(), workstation().hostName(), 1234, workstation().machineId(), "frueherer-start");
}

// A login lock of another workstation: the child is playing.
QByteArray liveLock() { return lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2"); }

// Files for group A, child Tim, mixed with near misses. These are other letter case, other
// children sharing the prefix, other groups, an extra suffix after .dat and a non-numeric ES
// suffix. Only the five exact matches, in any case, should go.
const QStringList kLookAlikes{
    "Memo/A_Tim.dat",    "Memo/a_tim.DAT",      "Memo/A_Tim.ply",        "Memo/A_Tim.dat.defekt", "Memo/A_Timo.dat",
    "Memo/A_Tim_2.dat",  "Memo/A_Tim_2.ply",    "Memo/B_Tim.dat",        "Memo/AA_Tim.dat",       "Sound/S1/A_Tim_ES1.WAV",
    "Sound/S7/a_tim_es12.wav", "Sound/S1/A_Timo_ES1.WAV", "Sound/S1/A_Tim_2_ES1.WAV", "Sound/S2/B_Tim_ES1.WAV",
    "Sound/S3/A_Tim_ESx.WAV"};
} // namespace

void ListenTest::deletingAChildTakesExactlyItsFiles()
{
    TestEnv env;
    env.makeDataFolder({"A", "B"}, {"Tim", "Timo", "Tim_2"});
    for (const QString& f : kLookAlikes)
        TestEnv::writeBytes(env.dataDir + "/" + f, f.endsWith(".ply") ? staleLock() : "1\r\n");
    // The child is given in lower case to show the match ignores case.
    const Deletion d = deleteChildFiles(env.dataDir, "A", "tim");
    QCOMPARE(d.failed, QStringList());
    QCOMPARE(d.playing, QStringList());
    QCOMPARE(existing(env.dataDir, kLookAlikes),
             (QStringList{"Memo/A_Tim.dat.defekt", "Memo/A_Timo.dat", "Memo/A_Tim_2.dat", "Memo/A_Tim_2.ply", "Memo/B_Tim.dat",
                          "Memo/AA_Tim.dat", "Sound/S1/A_Timo_ES1.WAV", "Sound/S1/A_Tim_2_ES1.WAV", "Sound/S2/B_Tim_ES1.WAV",
                          "Sound/S3/A_Tim_ESx.WAV"}));
    // A name that could climb out of the data folder touches nothing.
    TestEnv::writeBytes(env.dataDir + "/x.dat", "1");
    // A group of ".." or a child containing "../" yields no files at all, even though x.dat
    // exists.
    QVERIFY(childFiles(env.dataDir, "..", "x").isEmpty());
    QVERIFY(childFiles(env.dataDir, "A", "../../x").isEmpty());
}

void ListenTest::deletingAGroupTakesItsChildrenOnly()
{
    TestEnv env;
    env.makeDataFolder({"A", "AA", "B"}, {"Tim", "Ida"});
    // The names file lists Tim, a blank line and Ida. Only listed children are deleted, and the
    // blank line names nobody.
    TestEnv::writeFile(env.dataDir + "/A.txt", {"Tim", "", "Ida"});
    const QStringList files{"Memo/A_Tim.dat", "Memo/A_Ida.dat", "Memo/A_Ida.ply", "Sound/S4/A_Ida_ES3.WAV", "Memo/A_Timo.dat",
                            "Memo/AA_Tim.dat", "Memo/B_Ida.dat", "Sound/S4/AA_Ida_ES3.WAV"};
    for (const QString& f : files)
        TestEnv::writeBytes(env.dataDir + "/" + f, f.endsWith(".ply") ? staleLock() : "1\r\n");
    // A lower-case group name still matches group A.
    const Deletion d = deleteGroupFiles(env.dataDir, "a");
    QCOMPARE(d.failed, QStringList());
    QCOMPARE(d.playing, QStringList());
    // Only A's listed children lose files. A_Timo is not listed, and AA and B are other groups.
    QCOMPARE(existing(env.dataDir, files), (QStringList{"Memo/A_Timo.dat", "Memo/AA_Tim.dat", "Memo/B_Ida.dat", "Sound/S4/AA_Ida_ES3.WAV"}));
    // The group's own names file goes, while those of AA and B remain.
    QVERIFY(!QFile::exists(env.dataDir + "/A.txt"));
    QVERIFY(QFile::exists(env.dataDir + "/AA.txt"));
    QVERIFY(QFile::exists(env.dataDir + "/B.txt"));
}

void ListenTest::deletingAGroupWithoutNamesFile()
{
    TestEnv env;
    env.makeDataFolder({"A"}, {"Tim"});
    // Removes the names file that makeDataFolder created, so the group has no listed children.
    QFile::remove(env.dataDir + "/A.txt");
    TestEnv::writeBytes(env.dataDir + "/Memo/A_Tim.dat", "1\r\n");
    QVERIFY(deleteGroupFiles(env.dataDir, "A").failed.isEmpty());
    QVERIFY(QFile::exists(env.dataDir + "/Memo/A_Tim.dat")); // no names, no child's files
}

void ListenTest::childWhoLoggedInKeepsItsFiles()
{
    TestEnv env;
    env.makeDataFolder({"A"}, {"Tim", "Ida"});
    const QStringList files{"Memo/A_Tim.dat", "Memo/A_Tim.ply", "Sound/S2/A_Tim_ES1.WAV", "Memo/A_Ida.dat", "Sound/S2/A_Ida_ES1.WAV"};
    // A live lock from another workstation on Tim's .ply means Tim is playing.
    for (const QString& f : files)
        TestEnv::writeBytes(env.dataDir + "/" + f, f.endsWith(".ply") ? liveLock() : "1\r\n");

    // A playing child is reported in playing and none of its files are deleted. This is not a
    // failure.
    Deletion d = deleteChildFiles(env.dataDir, "A", "Tim");
    QCOMPARE(d.playing, QStringList{"Tim"});
    QCOMPARE(d.failed, QStringList());
    QCOMPARE(existing(env.dataDir, files), files);
    QVERIFY(!QFile::exists(env.dataDir + "/Memo/A_Tim.dat.lck")); // the record's short lock is let go

    // The group: Ida's files go, Tim's and the names file that lists him stay.
    d = deleteGroupFiles(env.dataDir, "A");
    QCOMPARE(d.playing, QStringList{"Tim"});
    QCOMPARE(existing(env.dataDir, files), (QStringList{"Memo/A_Tim.dat", "Memo/A_Tim.ply", "Sound/S2/A_Tim_ES1.WAV"}));
    QVERIFY(QFile::exists(env.dataDir + "/A.txt"));

    // A record held by another workstation's save: nothing is deleted, and that is said.
    TestEnv::writeBytes(env.dataDir + "/Memo/A_Tim.ply", staleLock());
    TestEnv::writeBytes(env.dataDir + "/Memo/A_Tim.dat.lck", liveLock());
    d = deleteChildFiles(env.dataDir, "A", "Tim");
    QCOMPARE(d.failed.size(), 1);
    QVERIFY(d.failed[0].contains("A_Tim.dat"));
    QVERIFY(QFile::exists(env.dataDir + "/Memo/A_Tim.dat"));
}

void ListenTest::playingPlace_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QString>("place");
    const QDate today = QDate::currentDate();
    // The third argument of playingPlace is this workstation's host name. Host names are compared
    // ignoring case.
    QTest::newRow("this workstation") << lockContent(today, "ws01", 999, "m1", "b1") << "an diesem Arbeitsplatz";
    QTest::newRow("this workstation, other letter case") << lockContent(today, "WS01", 999, "m1", "b1") << "an diesem Arbeitsplatz";
    // A lock in the older two-line form, a date followed by host and number, is still read for its
    // host.
    QTest::newRow("older lock of this workstation") << QByteArray("12-01-2026\r\nws01 999\r\n") << "an diesem Arbeitsplatz";
    QTest::newRow("another workstation") << lockContent(today, "pc-07", 999, "m2", "b2") << "am Arbeitsplatz pc-07";
    // The host must match in full. A host that only begins with "ws01" is another workstation and
    // is named.
    QTest::newRow("a host that begins like this one") << lockContent(today, "ws012", 999, "m2", "b2") << "am Arbeitsplatz ws012";
    // A lock with no host line, or no content at all, gives the unnamed other-workstation text.
    QTest::newRow("date only") << QByteArray("12-01-2026\r\n") << "an einem anderen Arbeitsplatz";
    QTest::newRow("empty") << QByteArray() << "an einem anderen Arbeitsplatz";
}

void ListenTest::playingPlace()
{
    QFETCH(QByteArray, lock);
    QFETCH(QString, place);
    QCOMPARE(zpb::playingPlace(lock, "ws01"), place);
}

void ListenTest::locksRemovedAndFailuresReported()
{
    TestEnv env;
    env.makeDataFolder();
    // An empty data folder has nothing to remove and reports no failures.
    QVERIFY(removeAllLocks(env.dataDir).isEmpty()); // none there
    TestEnv::writeBytes(env.dataDir + "/Memo/A_Tim.ply", "12-12-2026\r\n");
    // The extension match ignores case, so .PLY goes too, while the record .dat stays.
    TestEnv::writeBytes(env.dataDir + "/Memo/B_Ida.PLY", "12-12-2026\r\n");
    TestEnv::writeBytes(env.dataDir + "/Memo/A_Tim.dat", "1\r\n");
    QVERIFY(removeAllLocks(env.dataDir).isEmpty());
    QVERIFY(!QFile::exists(env.dataDir + "/Memo/A_Tim.ply"));
    QVERIFY(!QFile::exists(env.dataDir + "/Memo/B_Ida.PLY"));
    QVERIFY(QFile::exists(env.dataDir + "/Memo/A_Tim.dat"));
    // A lock that cannot be deleted (here a folder of that name) is named.
    QVERIFY(QDir().mkpath(env.dataDir + "/Memo/C_Udo.ply/inside"));
    // One failure does not stop the sweep: D_Eva.ply is still removed.
    TestEnv::writeBytes(env.dataDir + "/Memo/D_Eva.ply", "x");
    const QStringList failed = removeAllLocks(env.dataDir);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed[0].endsWith("Memo/C_Udo.ply"));
    QVERIFY(!QFile::exists(env.dataDir + "/Memo/D_Eva.ply"));
}

void ListenTest::lockRepairRidesOutAShareAway_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("awayMs"); // by the retry clock; the repair has about ten seconds in all
    QTest::addColumn<bool>("stay");
    // EIO, ESTALE and ENOTCONN are retried. An outage of 2000 ms on the retry clock ends well
    // within the budget of about 10000 ms.
    QTest::newRow("a moment, I/O error") << EIO << 2000 << false;
    QTest::newRow("a moment, stale handle") << ESTALE << 2000 << false;
    QTest::newRow("a moment, not connected") << ENOTCONN << 2000 << false;
    QTest::newRow("longer than the repair's time") << EIO << 60000 << true;
    // The second lock has no time of its own left.
    QTest::newRow("longer than the repair's time, not than twice") << EIO << 15000 << true;
    // EACCES is not retried, so each lock is tried once and stays.
    QTest::newRow("refused, not tried again") << EACCES << 2000 << true;
}

void ListenTest::lockRepairRidesOutAShareAway()
{
    QFETCH(int, err);
    QFETCH(int, awayMs);
    QFETCH(bool, stay);
    TestEnv env;
    env.makeDataFolder();
    const QStringList locks{env.dataDir + "/Memo/A_Tim.ply", env.dataDir + "/Memo/B_Ida.ply"};
    for (const QString& f : locks)
        TestEnv::writeBytes(f, "12-12-2026\r\n");
    QElapsedTimer clock; // 20 times as fast: ten seconds in half a second
    clock.start();
    // The lambda holds its own copy of the started timer, which keeps measuring from the same
    // start.
    const auto now = [clock] { return clock.elapsed() * 20; };
    setLockRetryClock(now);
    int asked = 0;
    // The fault hook fails only removals of .ply paths, and only while the scaled clock is below
    // awayMs. Returning 0 lets the real removal go ahead.
    setFileFault([&](FileStep step, const QString& path) {
        if (step != FileStep::Remove || !path.endsWith(".ply"))
            return 0;
        ++asked;
        return now() < awayMs ? err : 0;
    });
    const QStringList failed = removeAllLocks(env.dataDir);
    // Both hooks are reset before any QCOMPARE, because a failing comparison returns from the slot
    // and would leave them installed for later tests.
    setFileFault({});
    setLockRetryClock({});
    QCOMPARE(failed, stay ? locks : QStringList());
    for (const QString& f : locks)
        QCOMPARE(QFile::exists(f), stay);
    // With EACCES, asked is exactly 2, one try per lock. Any retried error must exceed 2.
    if (err == EACCES)
        QCOMPARE(asked, 2); // once each
    else
        QVERIFY(asked > 2);
}

void ListenTest::staleFileLocksRemoved()
{
    TestEnv env;
    env.makeDataFolder();
    const QString inUse = env.dataDir + "/Klasse 1.txt.lck";
    const QString old = env.dataDir + "/Gruppen.lst.lck";
    const QString oldRecord = env.dataDir + "/Memo/Klasse 1_Jeppo.dat.lck";
    const QString breakerGone = env.dataDir + "/Memo/Klasse 1_Jeppo.ply.brk"; // a breaker killed at work
    // The content names another workstation, so only the file's age can mark these locks as stale.
    const QByteArray other = lockContent(QDate::currentDate(), "anderer-rechner", 1234, "m2", "b2");
    for (const QString& f : {inUse, old, oldRecord, breakerGone})
        TestEnv::writeBytes(f, other);
    // These three are aged 120 seconds. The file has to be open for setFileTime, and Append leaves
    // the content untouched. inUse keeps its fresh time and must survive.
    for (const QString& f : {old, oldRecord, breakerGone}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    removeStaleFileLocks(env.dataDir);
    QVERIFY(QFile::exists(inUse));
    QVERIFY(!QFile::exists(old));
    QVERIFY(!QFile::exists(oldRecord));
    QVERIFY(!QFile::exists(breakerGone));
    // Removing a lock leaves the file it guarded in place.
    QVERIFY(QFile::exists(env.dataDir + "/Gruppen.lst"));
}

void ListenTest::onlyTheEditorsChangeIsApplied_data()
{
    // mergedList applies only the editor's change, from opened to edited, onto current. Lines the
    // editor did not show, such as case duplicates, forbidden or blank lines, stay in the file.
    QTest::addColumn<QStringList>("current"); // the file when "O.K." takes its lock
    QTest::addColumn<QStringList>("opened");  // what the editor showed at first
    QTest::addColumn<QStringList>("edited");  // what it shows at "O.K."
    QTest::addColumn<QStringList>("written");
    using L = QStringList;
    QTest::newRow("unchanged, hidden lines kept") << L{"Anna", "anna", "Li:sa", "", "Tim"} << L{"Anna", "Tim"} << L{"Anna", "Tim"}
                                                  << L{"Anna", "anna", "Li:sa", "", "Tim"};
    // A hidden line follows the visible name before it. "anna" came after "Anna", so it still does
    // after the reorder.
    QTest::newRow("reordered, hidden lines go along") << L{"Anna", "anna", "Tim"} << L{"Anna", "Tim"} << L{"Tim", "Anna"}
                                                      << L{"Tim", "Anna", "anna"};
    // A hidden line before the first name stays at the top.
    QTest::newRow("hidden line before the first name") << L{" ", "Anna"} << L{"Anna"} << L{"Anna", "Ida"} << L{" ", "Anna", "Ida"};
    // Names added elsewhere keep their place, and names added in the editor follow them.
    QTest::newRow("added here and elsewhere") << L{"Anna", "Tim", "Paul"} << L{"Anna", "Tim"} << L{"Anna", "Tim", "Ida"}
                                              << L{"Anna", "Tim", "Paul", "Ida"};
    QTest::newRow("added here, moved up") << L{"Anna", "Tim", "Paul"} << L{"Anna", "Tim"} << L{"Ida", "Anna", "Tim"}
                                          << L{"Ida", "Anna", "Tim", "Paul"};
    QTest::newRow("deleted here, added elsewhere") << L{"Anna", "Tim", "Timo", "Paul"} << L{"Anna", "Tim", "Timo"} << L{"Anna", "Tim"}
                                                   << L{"Anna", "Tim", "Paul"};
    // Tim was deleted in the file while the editor only reordered, so he is not brought back.
    QTest::newRow("deleted elsewhere stays deleted") << L{"Anna"} << L{"Anna", "Tim"} << L{"Tim", "Anna"} << L{"Anna"};
    // A name added in both places in different case is kept once, in the file's spelling.
    QTest::newRow("added on both in other case") << L{"Anna", "ida"} << L{"Anna"} << L{"Anna", "Ida"} << L{"Anna", "ida"};
    // Replacing "Tim" with "tim" counts as a deletion and an addition, so the new spelling is
    // written.
    QTest::newRow("deleted and added in other case") << L{"Anna", "Tim"} << L{"Anna", "Tim"} << L{"Anna", "tim"} << L{"Anna", "tim"};
    // Deleting a name also removes its hidden case duplicates.
    QTest::newRow("deleted with its hidden copies") << L{"Anna", "Tim", "Anna"} << L{"Anna", "Tim"} << L{"Tim"} << L{"Tim"};
    // When the file is gone, the edited list is written as it stands.
    QTest::newRow("file gone meanwhile") << L{} << L{"Anna", "Tim"} << L{"Anna", "Tim", "Ida"} << L{"Anna", "Tim", "Ida"};
}

void ListenTest::onlyTheEditorsChangeIsApplied()
{
    QFETCH(QStringList, current);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, edited);
    QFETCH(QStringList, written);
    QCOMPARE(mergedList(current, opened, edited), written);
}

QTEST_MAIN(ListenTest)
#include "tst_listen.moc"
