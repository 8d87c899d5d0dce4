// The reward rules without windows: the gates per sheet, the sheet's fit
// on the screen and where a print picture lies on the page.

#include "extras/rewards.h"

#include <QtTest>

using namespace zpb;
using namespace zpb::rewards;

namespace {
// Episode e gets `green` green dots and `yellow` yellow ones in slots 0..14.
void fill(SpielstandArray& s, int e, int green, int yellow = 0)
{
    // Slot k gets 2 while k is below green, 1 while it is below green plus yellow, and 0 after
    // that, in plane 0 only. For example, green 4 and yellow 6 give slots 0..3 = 2, 4..9 = 1 and
    // the rest 0.
    for (int k = 0; k < kGradedSlots; ++k)
        s[e][k][0] = int16_t(k < green ? 2 : k < green + yellow ? 1 : 0);
}
// Green dots spread over the episodes, 15 at most each.
SpielstandArray total(int t)
{
    // The value-initialised array starts all zero, so untouched episodes, planes and slots read as
    // no dot.
    SpielstandArray s{};
    for (int e = 0; e < kEpisodes; ++e) {
        // Each episode takes at most 15 and the rest carries on. For example, total(44) gives 15,
        // 15 and 14 green, and then empty episodes.
        fill(s, e, std::min(t, 15));
        t -= std::min(t, 15);
    }
    return s;
}
} // namespace

class RewardsTest : public QObject {
    Q_OBJECT
private slots:
    void onlyGradedGreenCounts();
    void colouring_data();
    void colouring();
    void quartet_data();
    void quartet();
    void poster_data();
    void poster();
    void fit_data();
    void fit();
    void printPlace_data();
    void printPlace();
};

void RewardsTest::onlyGradedGreenCounts()
{
    SpielstandArray s{};
    fill(s, 2, 4, 6);
    // These slots hold green values that must not count: slots from 15 up, another plane, and a
    // value outside the dot values. Only the 4 graded greens of episode index 2 are counted.
    for (int k = 15; k < kSlots; ++k)
        s[2][k][0] = 2;           // extras and the presentation slot
    s[2][0][1] = 2;               // other planes
    s[3][0][0] = 3;               // not a dot value
    QCOMPARE(greenDots(s, 2), 4);
    QCOMPARE(greenDots(s, 3), 0);
    // Episode index 7 and index -1 both yield 0 rather than failing.
    QCOMPARE(greenDots(s, 7), 0);
    QCOMPARE(greenDots(s, -1), 0);
    QCOMPARE(totalGreen(s), 4);
    // 105 fills seven episodes with 15 each, so the total adds them across episodes.
    QCOMPARE(totalGreen(total(105)), 105);
}

void RewardsTest::colouring_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<bool>("printable");
    QTest::newRow("9 green, 6 yellow") << 3 << 9 << 6 << false;
    QTest::newRow("10 green") << 3 << 10 << 5 << true;
    QTest::newRow("all green, episode 7") << 7 << 15 << 0 << true;
    QTest::newRow("yellow does not count") << 1 << 0 << 15 << false;
    QTest::newRow("sheet 8 has no episode") << 8 << 15 << 0 << false;
    QTest::newRow("sheet 0") << 0 << 15 << 0 << false;
}

void RewardsTest::colouring()
{
    QFETCH(int, sheet);
    QFETCH(int, green);
    QFETCH(int, yellow);
    QFETCH(bool, printable);
    // Every other episode all green: only the sheet's own episode counts.
    SpielstandArray s = total(105);
    // Sheets 0 and 8 map to no episode, so they keep the all-green background. They are still
    // expected unprintable, which shows that greens elsewhere do not unlock them.
    if (sheet >= 1 && sheet <= 7)
        fill(s, sheet - 1, green, yellow);
    QCOMPARE(colouringGate(s, sheet).printable, printable);
    // The hint text is the same whether or not the sheet is printable.
    QCOMPARE(colouringGate(s, sheet).hint, QString::fromUtf8("Du brauchst wenigstens 10 grüne Übungspunkte zum Drucken."));
}

void RewardsTest::quartet_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("inEpisode"); // green dots in the sheet's episode (sheets 1..7)
    QTest::addColumn<int>("all");       // total green dots (sheets 8, 9)
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("printable");
    QTest::addColumn<QString>("hint");
    const QString ab10 = QString::fromUtf8("Ab 10 grünen Punkten.");
    const QString ab100 = QString::fromUtf8("Ab 100 grünen Punkten.");
    QTest::newRow("2, one") << 2 << 1 << 0 << QString::fromUtf8("In Streich 2 hast du einen grünen Punkt.") << false << ab10;
    QTest::newRow("2, none") << 2 << 0 << 0 << QString::fromUtf8("In Streich 2 hast du 0 grüne Punkte.") << false << ab10;
    QTest::newRow("5, nine") << 5 << 9 << 0 << QString::fromUtf8("In Streich 5 hast du 9 grüne Punkte.") << false << ab10;
    QTest::newRow("5, ten") << 5 << 10 << 0 << QString::fromUtf8("In Streich 5 hast du 10 grüne Punkte.") << true << QString();
    QTest::newRow("8, one") << 8 << 0 << 1 << QString::fromUtf8("In allen Streichen hast du 1 grüne Punkte.") << false << ab100;
    QTest::newRow("8, 99") << 8 << 0 << 99 << QString::fromUtf8("In allen Streichen hast du 99 grüne Punkte.") << false << ab100;
    QTest::newRow("8, 100") << 8 << 0 << 100 << QString::fromUtf8("In allen Streichen hast du 100 grüne Punkte.") << true << QString();
    QTest::newRow("8, 105") << 8 << 0 << 105 << QString::fromUtf8("In allen Streichen hast du 105 grüne Punkte.") << true << QString();
    QTest::newRow("9, none") << 9 << 0 << 0 << QString::fromUtf8("Für die Rückseiten der Quartettkarten.") << true << QString();
    QTest::newRow("9, all") << 9 << 0 << 105 << QString::fromUtf8("Für die Rückseiten der Quartettkarten.") << true << QString();
}

void RewardsTest::quartet()
{
    QFETCH(int, sheet);
    QFETCH(int, inEpisode);
    QFETCH(int, all);
    QFETCH(QString, count);
    QFETCH(bool, printable);
    QFETCH(QString, hint);
    SpielstandArray s = total(all);
    // Only sheets 1..7 depend on one episode. Sheets 8 and 9 see just total(all).
    if (sheet <= 7) {
        // The episode's slots not green are made yellow, so yellow dots must not count towards the
        // sheet either.
        fill(s, sheet - 1, inEpisode, 15 - inEpisode);
        // Other episodes' dots do not count for an episode's sheet.
        fill(s, sheet % 7, 15);
    }
    const Gate g = quartetGate(s, sheet);
    // Every sheet from 1 to 9 changes the window, while sheet 10 is checked below to change
    // nothing.
    QVERIFY(g.changes);
    QCOMPARE(g.count, count);
    QCOMPARE(g.printable, printable);
    // The hint is compared only for locked sheets. For printable rows its value is not checked.
    if (!printable)
        QCOMPARE(g.hint, hint);
    QVERIFY(!quartetGate(s, 10).changes);
}

void RewardsTest::poster_data()
{
    QTest::addColumn<int>("all");
    QTest::addColumn<QList<bool>>("printable"); // parts 1..4
    QTest::newRow("0") << 0 << QList<bool>{false, false, false, false};
    QTest::newRow("14") << 14 << QList<bool>{false, false, false, false};
    QTest::newRow("15") << 15 << QList<bool>{true, false, false, false};
    QTest::newRow("44") << 44 << QList<bool>{true, true, false, false};
    QTest::newRow("45") << 45 << QList<bool>{true, true, true, false};
    QTest::newRow("59") << 59 << QList<bool>{true, true, true, false};
    QTest::newRow("60") << 60 << QList<bool>{true, true, true, true};
}

void RewardsTest::poster()
{
    QFETCH(int, all);
    QFETCH(QList<bool>, printable);
    const SpielstandArray s = total(all);
    // Part n opens at 15 * n greens: 15, 30, 45 and 60. For example, 44 unlocks parts 1 and 2, and
    // 59 unlocks parts 1 to 3.
    for (int n = 1; n <= 4; ++n) {
        const Gate g = posterGate(s, n);
        QCOMPARE(g.count, QStringLiteral("Du hast schon %1 grüne Punkte.").arg(all));
        QCOMPARE(g.printable, printable[n - 1]);
        // A locked part shows its preview, so lockedPreview is always the opposite of printable.
        QCOMPARE(g.lockedPreview, !printable[n - 1]);
        if (!g.printable)
            QCOMPARE(g.hint, QStringLiteral("Ab %1 grünen Punkten.").arg(15 * n));
    }
    // The poster has parts 1..4, so part 5 changes nothing.
    QVERIFY(!posterGate(s, 5).changes);
}

void RewardsTest::fit_data()
{
    QTest::addColumn<double>("natW");
    QTest::addColumn<double>("natH");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("stretch");
    // Window 15360 x 11520: room for H - 1200 = 10320.
    QTest::newRow("small") << 4000.0 << 3000.0 << 4000.0 << 3000.0 << false;
    QTest::newRow("exactly the room") << 7000.0 << 10320.0 << 7000.0 << 10320.0 << false;
    // 12000 high: widened by 10320 / (12000 - 1200).
    QTest::newRow("taller") << 8100.0 << 12000.0 << 8100.0 * 10320.0 / 10800.0 << 10320.0 << true;
}

void RewardsTest::fit()
{
    QFETCH(double, natW);
    QFETCH(double, natH);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, stretch);
    const Fit f = fitSheet(15360, 11520, natW, natH);
    QCOMPARE(f.stretch, stretch);
    QCOMPARE(f.width, width);
    QCOMPARE(f.height, height);
    // The sheet is centred across the 15360-wide window, at half of 15360, which is 7680.
    QCOMPARE(f.left, 7680 - width / 2);
    // The sheet is centred vertically, then raised by 1152. For example, the small sheet gets top
    // 5760 − 1500 − 1152 = 3108.
    QCOMPARE(f.top, 5760 - height / 2 - 1152);
    // The button is 3615 wide and the label 1000 wide. Both are centred under the sheet, so the
    // label's left plus 500 is the sheet's middle, and the button sits 200 below the sheet's
    // bottom.
    const Below b = placeBelow(f, 3615, 1000);
    QCOMPARE(b.buttonTop, f.top + f.height + 200);
    QCOMPARE(b.buttonLeft + 3615 / 2.0, f.left + f.width / 2);
    QCOMPARE(b.labelLeft + 500, f.left + f.width / 2);
    // A tiny window gives no division by zero.
    const Fit tiny = fitSheet(1500, 1500, 600, 1000);
    QVERIFY(std::isfinite(tiny.width) && tiny.width > 0);
}

void RewardsTest::printPlace_data()
{
    QTest::addColumn<bool>("stretched");
    QTest::addColumn<QRectF>("expected");
    // An A4 page of 11906 x 16838 twips, a picture of 10500 x 14850 twips.
    QTest::newRow("over the page") << true << QRectF(0, 0, 11906, 16838);
    // The offsets centre the picture on the page: (11906 − 10500) / 2 = 703 and (16838 − 14850) /
    // 2 = 994.
    QTest::newRow("natural size, centred") << false << QRectF(703, 994, 10500, 14850);
}

void RewardsTest::printPlace()
{
    QFETCH(bool, stretched);
    QFETCH(QRectF, expected);
    // Stretched ignores the picture's size and covers the whole page. Otherwise the picture keeps
    // its size and is centred.
    const Rect r = printRect(stretched, 11906, 16838, 10500, 14850);
    QCOMPARE(QRectF(r.left, r.top, r.width, r.height), expected);
}

QTEST_MAIN(RewardsTest)
#include "tst_rewards.moc"
