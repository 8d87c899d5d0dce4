/*
 * Checks how a finished exercise is graded. elapsedSeconds, runPasses and assessmentText are
 * tested on their own. The other tests go through Form2::Memosichern, which measures the stay and
 * grades only a dot that is 1. On a pass it turns the dot green, saves the record, runs the unlock
 * pass and fills the Meldung window. The Run fixture logs a child in through SpielstandLaden,
 * keeps the record's bytes as the login left them, and opens one exercise with given minimums, so
 * each test can compare memory, the record file, the teacher messages in env.messages and the
 * child's message afterwards.
 */
#include "admin/form17.h"
#include "selection/form2.h"
#include "selection/grading.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/meldung.h"
#include "support/testenv.h"
#include "voice/recordings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// A logged-in child in exercise (Streich, Uebung) with every minimum at `m`.
struct Run {
    // The clock, the random draws, the teacher messages and the data folder that the code under
    // test uses all come from here.
    TestEnv env;
    Run(int streich, int uebung, std::array<float, 3> m = {0, 0, 0})
    {
        // The data folder must exist before SpielstandLaden, which writes the starting record when
        // none exists.
        env.makeDataFolder();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
        G().SeitenProStreich = kSeitenProStreich;
        SpielstandLaden(); // the login's read: the starting record
        // Kept so tests can prove that a fail or an ungraded dot leaves the record byte for byte
        // as the login wrote it.
        atStart = TestEnv::readBytes(record());
        G().Streich = static_cast<int16_t>(streich);
        G().Uebung = static_cast<int16_t>(uebung);
        // Dot 1 marks an open exercise not yet passed; only this value is graded, and a pass
        // raises it to 2.
        G().Spielstand[streich][uebung][0] = 1;
        // The minimums are, in order, seconds, pages and right answers, as runPasses takes them;
        // the default zeros leave only the right-against-wrong rule to decide.
        G().Anforderungsprofil[streich][uebung] = m;
        // Start and clock agree, so the stay is 0 seconds unless a test moves env.clock.now.
        G().Startzeit = 1000.0f;
        env.clock.now = 1000.0f;
    }
    QByteArray atStart;
    // The record is named from class and player, inside the Memo folder of the data directory.
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    QString messageText() const { return Forms::get<Meldung>().Meldungstext->Text(); }
    bool messageShown() const { return Forms::isLoaded<Meldung>() && Forms::get<Meldung>().isVisible(); }
};
} // namespace

class GradingTest : public QObject {
    Q_OBJECT
private slots:
    void elapsed_data();
    void elapsed();
    void passTest_data();
    void passTest();
    void phrases();
    void passTurnsGreenSavesAndPraises();
    void failReproachesAndSavesNothing();
    void greenOrOddDotIsNotGraded_data();
    void greenOrOddDotIsNotGraded();
    void failedSaveIsReported();
    void damagedRecordIsKeptAndToldBeforeThePraise();
    void gradingRunsUnlockForItsEpisode();
    void oneUnlockPassPerGrading_data();
    void oneUnlockPassPerGrading();
};

// Rounding is half to even: 59.5 and 60.5 both give 60, 12.5 gives 12 and 13.5 gives 14. A clock
// smaller than the start counts as a wrap past midnight: 86400 - 86390 + 20 = 30.
void GradingTest::elapsed_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("now");
    QTest::addColumn<int>("seconds");
    QTest::newRow("plain") << 100.0f << 160.0f << 60;
    QTest::newRow("59.5 halves to even 60") << 100.0f << 159.5f << 60;
    QTest::newRow("60.5 halves to even 60") << 100.0f << 160.5f << 60;
    QTest::newRow("12.5 gives 12") << 0.0f << 12.5f << 12;
    QTest::newRow("13.5 gives 14") << 0.0f << 13.5f << 14;
    QTest::newRow("across midnight") << 86390.0f << 20.0f << 30;
    QTest::newRow("left at once") << 500.0f << 500.0f << 0;
}

void GradingTest::elapsed()
{
    QFETCH(float, start);
    QFETCH(float, now);
    QFETCH(int, seconds);
    QCOMPARE(elapsedSeconds(start, now), seconds);
}

// Every count must reach its minimum, fractions included, so 2.5 pages needs 3. Apart from that,
// the answers given must be more right than wrong: 5 to 5 fails and 6 to 5 passes. With no answers
// at all, the pages alone decide, and negative minimums are always met.
void GradingTest::passTest_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<float>("minSeconds");
    QTest::addColumn<float>("minPages");
    QTest::addColumn<float>("minRight");
    QTest::addColumn<bool>("passes");
    QTest::newRow("exactly the minimums") << 60 << 14 << 5 << 0 << 60.0f << 14.0f << 5.0f << true;
    QTest::newRow("one second short") << 59 << 14 << 5 << 0 << 60.0f << 14.0f << 5.0f << false;
    QTest::newRow("one page short") << 60 << 13 << 5 << 0 << 60.0f << 14.0f << 5.0f << false;
    QTest::newRow("one answer short") << 60 << 14 << 4 << 0 << 60.0f << 14.0f << 5.0f << false;
    QTest::newRow("5 right 5 wrong") << 60 << 14 << 5 << 5 << 0.0f << 0.0f << 0.0f << false;
    QTest::newRow("6 right 5 wrong") << 60 << 14 << 6 << 5 << 0.0f << 0.0f << 0.0f << true;
    QTest::newRow("3 right 3 wrong") << 60 << 14 << 3 << 3 << 0.0f << 0.0f << 0.0f << false;
    QTest::newRow("4 right 3 wrong") << 60 << 14 << 4 << 3 << 0.0f << 0.0f << 0.0f << true;
    QTest::newRow("0 right 0 wrong, pages decide") << 60 << 3 << 0 << 0 << 0.0f << 3.0f << 0.0f << true;
    QTest::newRow("0 right 0 wrong, too few pages") << 60 << 2 << 0 << 0 << 0.0f << 3.0f << 0.0f << false;
    QTest::newRow("2.5 pages needs 3: 2 fail") << 60 << 2 << 0 << 0 << 0.0f << 2.5f << 0.0f << false;
    QTest::newRow("2.5 pages needs 3: 3 pass") << 60 << 3 << 0 << 0 << 0.0f << 2.5f << 0.0f << true;
    QTest::newRow("negative minimum always met") << 0 << 0 << 0 << 0 << -5.0f << -1.0f << -1.0f << true;
    QTest::newRow("ratio fails whatever the minimums") << 999 << 99 << 1 << 1 << 0.0f << 0.0f << 0.0f << false;
}

void GradingTest::passTest()
{
    QFETCH(int, seconds);
    QFETCH(int, pages);
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(float, minSeconds);
    QFETCH(float, minPages);
    QFETCH(float, minRight);
    QFETCH(bool, passes);
    // Pages, right and wrong are int16_t in RunCounts, while seconds is a plain int.
    const RunCounts run{seconds, int16_t(pages), int16_t(right), int16_t(wrong)};
    QCOMPARE(runPasses(run, {minSeconds, minPages, minRight}), passes);
}

// The first number picks the opening phrase and the second the closing one; the pass flag chooses
// between the praise set and the reproach set.
void GradingTest::phrases()
{
    QCOMPARE(assessmentText(true, 3, 7), QString::fromUtf8("Prima Leistung!\r\nDer grüne Punkt ist dir sicher.\r\n"));
    QCOMPARE(assessmentText(false, 9, 8), QString::fromUtf8("Knapp daneben!\r\nDiese Übung musst Du wiederholen.\r\n"));
    QCOMPARE(assessmentText(true, 0, 9), QString::fromUtf8("Das war prima!\r\nDieser grüne Punkt ist dir sicher.\r\n"));
    QCOMPARE(assessmentText(false, 0, 0), QString::fromUtf8("Schade!\r\nDas reicht nicht für den grünen Punkt.\r\n"));
}

void GradingTest::passTurnsGreenSavesAndPraises()
{
    // The run meets exactly the minimums: 60 seconds, 14 pages, 5 right and 0 wrong.
    Run r(2, 7, {60, 14, 5});
    G().BetrachteteSeiten = 14;
    G().RichtigeLoesungen = 5;
    r.env.clock.now = 1059.5f; // 59.5 s halves to 60
    // The two draws become phrase numbers 3 and 7, the pair checked in phrases, so the expected
    // text below follows from them.
    r.env.random.queue = {0.35f, 0.75f};
    Form2& f = Forms::get<Form2>();
    f.Memosichern();

    QCOMPARE(G().Verweilzeit, 60);
    // 2 is green, and the dot shape of slot 7 turns green as well.
    QCOMPARE(G().Spielstand[2][7][0], int16_t(2));
    QCOMPARE(f.Shape1[7]->FillColor(), kGruen);
    // No teacher message, because the save went through.
    QVERIFY(r.env.messages.isEmpty());
    // Saved: the record holds the green dot of episode 3, slot 7.
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[2][7][0], int16_t(2));

    QVERIFY(r.messageShown());
    QCOMPARE(r.messageText(), QString::fromUtf8("Prima Leistung!\r\nDer grüne Punkt ist dir sicher.\r\n"));
    // This is the praise prefix; a fail uses QXT instead.
    QCOMPARE(G().Meldungspraefix.toString(), QString("QXL"));
    QCOMPARE(G().Meldungston1.toInt(), 3);
    QCOMPARE(G().Meldungston2.toInt(), 7);
}

void GradingTest::failReproachesAndSavesNothing()
{
    // All minimums are 0, so only 5 right against 5 wrong makes this run fail.
    Run r(0, 5);
    G().RichtigeLoesungen = 5;
    G().Fehlversuche = 5;
    r.env.random.queue = {0.0f, 0.95f};
    Forms::get<Form2>().Memosichern();

    // The dot stays open and the record is not written at all.
    QCOMPARE(G().Spielstand[0][5][0], int16_t(1));
    QCOMPARE(TestEnv::readBytes(r.record()), r.atStart);
    QVERIFY(r.messageShown());
    QCOMPARE(r.messageText(), QString::fromUtf8("Schade!\r\nDas reicht noch nicht.\r\n"));
    QCOMPARE(G().Meldungspraefix.toString(), QString("QXT"));
    // Draws of 0.0 and 0.95 give phrase numbers 0 and 9.
    QCOMPARE(G().Meldungston1.toInt(), 0);
    QCOMPARE(G().Meldungston2.toInt(), 9);
}

// Only a dot of exactly 1 is graded; green, red and a value no screen writes are all passed over.
void GradingTest::greenOrOddDotIsNotGraded_data()
{
    QTest::addColumn<int>("dot");
    QTest::newRow("green") << 2;
    QTest::newRow("hand-edited 7") << 7;
    QTest::newRow("red") << 0;
}

void GradingTest::greenOrOddDotIsNotGraded()
{
    QFETCH(int, dot);
    Run r(1, 12);
    G().Spielstand[1][12][0] = int16_t(dot);
    r.env.clock.now = 1042.0f;
    Forms::get<Form2>().Memosichern();
    // The stay is still measured, 1042 - 1000 = 42, even though grading is skipped.
    QCOMPARE(G().Verweilzeit, 42);
    QCOMPARE(G().Spielstand[1][12][0], int16_t(dot));
    QVERIFY(!r.messageShown());
    // Nothing is saved and nothing is shown.
    QCOMPARE(TestEnv::readBytes(r.record()), r.atStart);
}

void GradingTest::failedSaveIsReported()
{
    // With zero minimums and no counts the run passes, so a save is attempted.
    Run r(0, 0);
    QDir(r.env.dataDir + "/Memo").removeRecursively(); // the record cannot be written
    Form2& f = Forms::get<Form2>();
    f.Memosichern();
    // The failure goes to the teacher as exactly one message.
    QCOMPARE(r.env.messages.size(), 1);
    QVERIFY(r.env.messages[0].text.contains("nicht gespeichert"));
    // Still earned in memory, but the child is told instead of praised.
    QCOMPARE(G().Spielstand[0][0][0], int16_t(2));
    QVERIFY(r.messageShown());
    // Line ends are brought to CRLF before comparing, so the text matches whichever ending the
    // window returns.
    QCOMPARE(r.messageText().replace("\n", "\r\n").replace("\r\r\n", "\r\n"), dotNotStoredText());
    QCOMPARE(G().Meldungston1.toInt(), 100);
}

void GradingTest::damagedRecordIsKeptAndToldBeforeThePraise()
{
    // Run(0,0) passes with no counts, so a save follows the damage.
    Run r(0, 0);
    // Hand-edited elsewhere since the login read it.
    const QByteArray damaged = QByteArray(r.atStart).replace(0, 3, " 7 ");
    TestEnv::writeBytes(r.record(), damaged);
    Forms::get<Form2>().Memosichern();
    // The single teacher message names the child, the class and the copy file that was kept.
    QCOMPARE(r.env.messages.size(), 1);
    QVERIFY(r.env.messages[0].text.contains(QString::fromUtf8("Jeppo (Klasse 1) war beschädigt")));
    const QStringList copies = QDir(r.env.dataDir + "/Memo").entryList({"*.defekt"});
    QCOMPARE(copies.size(), 1);
    QVERIFY(r.env.messages[0].text.contains(copies[0]));
    // The copy holds the damaged bytes unchanged.
    QCOMPARE(TestEnv::readBytes(r.env.dataDir + "/Memo/" + copies[0]), damaged);
    // The dot is saved and praised.
    QVERIFY(r.messageShown());
    // The save still succeeds, and the child is praised after the teacher's message.
    QCOMPARE(G().Meldungspraefix.toString(), QString("QXL"));
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[0][0][0], int16_t(2));
}

void GradingTest::gradingRunsUnlockForItsEpisode()
{
    // Episode index 4 is the fifth episode; slot 0 passes on zero minimums.
    Run r(4, 0);
    G().LogikStreich = 0;
    Forms::get<Form2>().Memosichern();
    // The grading moved LogikStreich to the graded episode.
    QCOMPARE(G().LogikStreich, int16_t(4));
    // The pass opened what green 0 of episode 5 opens, in memory only.
    for (int k : {2, 3, 4, 10})
        QCOMPARE(G().Spielstand[4][k][0], int16_t(1));
    // Streich itself is left alone.
    QCOMPARE(G().Streich, int16_t(4));
    // Reloading shows what reached the disk: the green dot is there, but slot 2 is back at its
    // starting 0, so the unlocks were not saved.
    SpielstandLaden();
    QCOMPARE(G().Spielstand[4][0][0], int16_t(2));
    QCOMPARE(G().Spielstand[4][2][0], int16_t(0));
}

void GradingTest::oneUnlockPassPerGrading_data()
{
    QTest::addColumn<bool>("startedBetween");
    QTest::newRow("back from the graded exercise") << false;
    QTest::newRow("another start in between") << true;
}

void GradingTest::oneUnlockPassPerGrading()
{
    QFETCH(bool, startedBetween);
    // Slot 1 of episode 0 passes on zero minimums and so triggers an unlock pass.
    Run r(0, 1);
    Form2& f = Forms::get<Form2>();
    f.Memosichern();
    // The test reads growth of recordingListings() as the sign that a pass ran; the grading alone
    // must already raise it.
    const long long graded = recordingListings();
    QVERIFY(graded > 0);
    if (startedBetween) {
        // A red dot: nothing starts, but the pass of the grading is no longer the last word.
        G().Uebung = 3;
        G().Spielstand[0][3][0] = 0;
        f.Command1_Click();
        QVERIFY(r.messageShown());
    }
    // The selection window comes back: the grading's pass was enough.
    f.Form_Activate();
    const long long back = recordingListings();
    // The first activation after grading repeats the pass only when a start attempt came in
    // between.
    QCOMPARE(back > graded, startedBetween);
    // Any later coming back runs the pass again.
    f.Form_Activate();
    QVERIFY(recordingListings() > back);
}

QTEST_MAIN(GradingTest)
#include "tst_grading.moc"
