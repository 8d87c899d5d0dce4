/*
 * Tests the unlock rules and the views that show them. The state array is indexed
 * [episode][slot][0], where 0 means closed, 1 open and 2 green. Data-driven rows mark slots green
 * and check which slots applyUnlockRules opens or leaves closed. The extras in slots 15–19 follow
 * the green totals and are written to row 0 only. Form17::Logik is run over stub recordings on
 * disk. Form2::Punktanzeige is checked for the mapping from values to red, yellow and green.
 */
#include "admin/form17.h"
#include "selection/form2.h"
#include "selection/unlock.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "support/testenv.h"
#include "voice/form14.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
using Slots = QList<int>;

// Greens are counted from slot 0 upward, so an episode with n greens has slots 0..n-1 set to 2 and
// the rest untouched.
void greenFirst(SpielstandArray& st, int episode, int n)
{
    for (int k = 0; k < n; ++k)
        st[episode][k][0] = 2;
}

// Writes one stub "RIFF" file per page, numbered from 1. The folder uses episode+1, so record(env,
// 0, "Jeppo", 13) writes ES1..ES13 under S1.
void record(const TestEnv& env, int episode, const QString& name, int pages)
{
    for (int p = 1; p <= pages; ++p)
        TestEnv::writeBytes(env.dataDir + QStringLiteral("/Sound/S%1/Klasse 1_%2_ES%3.WAV").arg(episode + 1).arg(name).arg(p), "RIFF");
}
} // namespace

class UnlockTest : public QObject {
    Q_OBJECT
private slots:
    void episodeRules_data();
    void episodeRules();
    void extras_data();
    void extras();
    void oddValuesAndTheTwoCountedExtras();
    void bar_data();
    void bar();
    void passWithRecordingsOnDisk();
    void passRestoresStreich_data();
    void passRestoresStreich();
    void dotsOfTheSelectionWindow();
};

void UnlockTest::episodeRules_data()
{
    QTest::addColumn<Slots>("green");
    QTest::addColumn<bool>("classmates");
    QTest::addColumn<Slots>("opened");
    QTest::addColumn<Slots>("closed");
    // These five slots open with no green at all; every other row adds its openings on top of
    // them.
    const Slots always{0, 1, 5, 6, 9};
    QTest::newRow("starting state") << Slots{} << false << always << Slots{2, 3, 4, 7, 8, 10, 11, 12, 13, 14, 20};
    QTest::newRow("green 0") << Slots{0} << false << Slots{2, 3, 4, 10} << Slots{7, 8, 11, 12, 13};
    QTest::newRow("green 1") << Slots{1} << false << Slots{2, 3, 4} << Slots{10};
    QTest::newRow("green 5") << Slots{5} << false << Slots{7, 8} << Slots{12};
    QTest::newRow("green 6") << Slots{6} << false << Slots{7, 8} << Slots{2};
    QTest::newRow("green 9") << Slots{9} << false << Slots{11} << Slots{13};
    QTest::newRow("green 7 alone") << Slots{7} << false << Slots{} << Slots{12, 13};
    QTest::newRow("green 7 and 8") << Slots{7, 8} << false << Slots{12} << Slots{13};
    QTest::newRow("green 11") << Slots{11} << false << Slots{13} << Slots{};
    QTest::newRow("green 12") << Slots{12} << false << Slots{13} << Slots{};
    QTest::newRow("a classmate recorded") << Slots{} << true << Slots{14} << Slots{};
}

void UnlockTest::episodeRules()
{
    QFETCH(Slots, green);
    QFETCH(bool, classmates);
    QFETCH(Slots, opened);
    QFETCH(Slots, closed);
    // Each row runs for episodes 0 and 4, so the rules must apply to the row of facts.episode and
    // not to a fixed row.
    for (int s : {0, 4}) {
        SpielstandArray st{};
        for (int k : green)
            st[s][k][0] = 2;
        UnlockFacts facts;
        facts.episode = s;
        facts.classmatesRecorded = classmates;
        applyUnlockRules(st, facts);
        for (int k : opened)
            QCOMPARE(st[s][k][0], int16_t(1));
        for (int k : closed)
            QCOMPARE(st[s][k][0], int16_t(0));
        for (int k : green)
            QCOMPARE(st[s][k][0], int16_t(2));
        // Other episodes get nothing from episode s's rules.
        const int other = s == 0 ? 1 : 0;
        // Row 0 also holds the extras 15–19, which the rules set from totals over all episodes, so
        // those slots are left out of the "nothing leaked" check.
        for (int k = 0; k < 21; ++k)
            if (!(other == 0 && k >= 15 && k <= 19))
                QCOMPARE(st[other][k][0], int16_t(0));
    }
}

void UnlockTest::extras_data()
{
    QTest::addColumn<QList<int>>("greensPerEpisode");
    QTest::addColumn<QList<int>>("expected15to19");
    // Seven counts, one per episode. From the rows: 10 greens in total open slot 15, 10 in one
    // episode open 17 and 18, 15 in total open 19, and 90 in total open 16. For example, {9, 6, …}
    // totals 15 and gives 1 at 15 and 19.
    QTest::newRow("none") << QList<int>{0, 0, 0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("9 in all") << QList<int>{3, 3, 3, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("10 spread, none with 10") << QList<int>{5, 5, 0, 0, 0, 0, 0} << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("10 in one episode") << QList<int>{0, 0, 10, 0, 0, 0, 0} << QList<int>{1, 0, 1, 1, 0};
    QTest::newRow("15 in all") << QList<int>{9, 6, 0, 0, 0, 0, 0} << QList<int>{1, 0, 0, 0, 1};
    QTest::newRow("89 in all") << QList<int>{15, 15, 15, 15, 15, 14, 0} << QList<int>{1, 0, 1, 1, 1};
    QTest::newRow("90 in all") << QList<int>{15, 15, 15, 15, 15, 15, 0} << QList<int>{1, 1, 1, 1, 1};
}

void UnlockTest::extras()
{
    QFETCH(QList<int>, greensPerEpisode);
    QFETCH(QList<int>, expected15to19);
    SpielstandArray st{};
    int total = 0;
    for (int e = 0; e < 7; ++e) {
        greenFirst(st, e, greensPerEpisode[e]);
        total += greensPerEpisode[e];
    }
    UnlockFacts facts;
    facts.episode = 6;
    // The return value is the green count over all episodes, for example 15+15+15+15+15+14 = 89.
    QCOMPARE(applyUnlockRules(st, facts), total);
    for (int k = 15; k <= 19; ++k) {
        QCOMPARE(st[0][k][0], int16_t(expected15to19[k - 15]));
        // The extras live in the first row only.
        for (int e = 1; e < 7; ++e)
            QCOMPARE(st[e][k][0], int16_t(0));
    }
}

// Value 3 is not a dot: the rules neither raise nor clear it in slot 2. Slots 17 and 18, however,
// are overwritten from the counts.
void UnlockTest::oddValuesAndTheTwoCountedExtras()
{
    SpielstandArray st{};
    st[0][17][0] = 3;
    st[0][18][0] = 2;
    st[0][2][0] = 3;
    st[0][0][0] = 2;
    UnlockFacts facts;
    applyUnlockRules(st, facts);
    QCOMPARE(st[0][2][0], int16_t(3));  // not a dot: not raised
    QCOMPARE(st[0][17][0], int16_t(3)); // no episode with ten yet
    QCOMPARE(st[0][18][0], int16_t(2));

    // Ten greens in episode 3 satisfy the one-episode rule, so 17 and 18 both become 1. Slot 18
    // drops from 2 to 1.
    greenFirst(st, 3, 10);
    applyUnlockRules(st, facts);
    QCOMPARE(st[0][17][0], int16_t(1)); // follow the count, even down from green
    QCOMPARE(st[0][18][0], int16_t(1));
    QCOMPARE(st[0][2][0], int16_t(3));
}

void UnlockTest::bar_data()
{
    QTest::addColumn<int>("greens");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("height");
    // With a bar height of 2100, each green adds 20 and 105 greens fill it. The label rounds down:
    // 1/105 gives 0%, 21/105 gives 20%, and 104/105 gives 99%.
    QTest::newRow("0") << 0 << "0%" << 0.0;
    QTest::newRow("1") << 1 << "0%" << 20.0;
    QTest::newRow("21") << 21 << "20%" << 420.0;
    QTest::newRow("104") << 104 << "99%" << 2080.0;
    QTest::newRow("105") << 105 << "100%" << 2100.0;
}

void UnlockTest::bar()
{
    QFETCH(int, greens);
    QFETCH(QString, label);
    QFETCH(double, height);
    const ProgressBar b = progressBar(greens, 500, 2100, 300);
    QCOMPARE(b.label, label);
    QCOMPARE(b.fillHeight, height);
    // The fill grows up from the bottom at 500+2100 = 2600, and the label sits 300 above the fill
    // top. For example, 21 greens give a fill top of 2180 and a label top of 1880.
    QCOMPARE(b.fillTop, 500 + 2100 - height);
    QCOMPARE(b.labelTop, b.fillTop - 300);
}

void UnlockTest::passWithRecordingsOnDisk()
{
    TestEnv env;
    env.makeDataFolder({"Klasse 1"}, {"Jeppo", "Tobbelin", "Mira"});
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";
    G().SeitenProStreich = kSeitenProStreich;
    G().Spielstand = Ausgangszustand();
    Form1& login = Forms::get<Form1>();
    login.List2->Clear(); // the load has read the names file already
    for (const char* n : {"Jeppo", "Tobbelin", "Mira"})
        login.List2->AddItem(n);
    // Episode 1 has 14 pages: 13 recorded pages are enough, 12 are not.
    record(env, 0, "Jeppo", 13);
    record(env, 1, "Jeppo", 10);  // episode 2 (12 pages): 10 is one short
    record(env, 3, "Mira", 12);   // episode 4 (13 pages)
    record(env, 2, "Jeppo", 14);  // own recordings do not count as a classmate's
    // Logik judges every episode from the files on disk. Slot 20 opens where the child's own
    // recordings miss at most one page (13 of 14). Slot 14 opens from a classmate's full set
    // (Mira, 12 of 13 in episode 4). The assertions pair Shape1, Shape2 and Shape4 with rows 0, 1
    // and 3.
    G().LogikStreich = 3;
    G().Streich = 5;

    Form17& admin = Forms::get<Form17>();
    admin.Logik();
    QCOMPARE(G().Spielstand[0][20][0], int16_t(1));
    QCOMPARE(G().Spielstand[1][20][0], int16_t(0));
    QCOMPARE(G().Spielstand[2][20][0], int16_t(1));
    QCOMPARE(G().Spielstand[3][14][0], int16_t(1));
    QCOMPARE(Forms::get<Form14>().List2->ListCount(), 1);
    QCOMPARE(Forms::get<Form14>().List2->List(0), QString("Mira"));
    QCOMPARE(G().Streich, int16_t(5));
    QCOMPARE(G().Tonordner, QString("S7"));
    QCOMPARE(admin.Label14->text(), QString("0%"));
    QCOMPARE(admin.Shape1[20]->FillColor(), kGelb);
    QCOMPARE(admin.Shape4[14]->FillColor(), kGelb);
    QCOMPARE(admin.Shape2[20]->FillColor(), kRot);

    // Slot 14 of episode 3 stays red: nobody else recorded it.
    G().LogikStreich = 2;
    admin.Logik();
    QCOMPARE(G().Spielstand[2][14][0], int16_t(0));
}

void UnlockTest::passRestoresStreich_data()
{
    QTest::addColumn<int>("streich");
    QTest::addColumn<int>("logik");
    // The rows put Streich equal to, below and above LogikStreich. In each case Logik must hand
    // Streich back unchanged.
    QTest::newRow("same") << 2 << 2;
    QTest::newRow("other") << 0 << 6;
    QTest::newRow("last") << 6 << 0;
}

void UnlockTest::passRestoresStreich()
{
    QFETCH(int, streich);
    QFETCH(int, logik);
    TestEnv env;
    env.makeDataFolder();
    G().SeitenProStreich = kSeitenProStreich;
    G().Streich = int16_t(streich);
    G().LogikStreich = int16_t(logik);
    Forms::get<Form17>().Logik();
    QCOMPARE(G().Streich, int16_t(streich));
}

void UnlockTest::dotsOfTheSelectionWindow()
{
    TestEnv env;
    Form2& f = Forms::get<Form2>();
    // The array starts from zeros. Streich 3 makes row 3 the source of the per-episode dots, while
    // the extras still come from row 0.
    G().Spielstand = SpielstandArray{};
    G().Streich = 3;
    G().Spielstand[0][17][0] = 2;   // extras: first row
    G().Spielstand[3][17][0] = 0;
    G().Spielstand[3][20][0] = 1;   // presentation: the episode's row
    G().Spielstand[0][20][0] = 2;
    G().Spielstand[3][4][0] = 2;
    // The preset yellow shows that a non-dot value 3 leaves the shape's colour as it was.
    f.Shape1[5]->setFillColor(kGelb);
    G().Spielstand[3][5][0] = 3;    // not a dot: the shape keeps its colour
    f.Punktanzeige();
    // 17 is green from row 0. 20 is yellow from row 3, not green from row 0's value 2. 4 is green,
    // and 0 is red because row 3 slot 0 is 0.
    QCOMPARE(f.Shape1[17]->FillColor(), kGruen);
    QCOMPARE(f.Shape1[20]->FillColor(), kGelb);
    QCOMPARE(f.Shape1[4]->FillColor(), kGruen);
    QCOMPARE(f.Shape1[0]->FillColor(), kRot);
    QCOMPARE(f.Shape1[5]->FillColor(), kGelb);
}

QTEST_MAIN(UnlockTest)
#include "tst_unlock.moc"
