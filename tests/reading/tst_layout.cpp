/*
 * Checks the twip layout functions of reading/layout.h against hand-computed numbers for a 15360 x
 * 11520 window, then checks that real page windows place their controls as those functions say.
 * bottomRow gives the button row, clearance the space kept free below Command6, pageFit a reading
 * page's picture and text box, storyFit the story viewer's picture, and beetleTop and beetleLeft
 * the Kaefer above the picture. As in the windows, bottomRow's Command2 top and clearance's result
 * are the inputs of pageFit and storyFit.
 */
#include "fixture.h"

#include "reading/layout.h"

#include <QtTest>
#include <cmath>

using namespace zpb;
using namespace zpb::reading;
using namespace zpb::test;

namespace {
// A window of 15360 x 11520 twips with Command2 975 high and Command6 1095 high.
constexpr double W = 15360, H = 11520;
// 0.9 * H = 10368 less half of Command2's 975, so the row's buttons are centred at 90 percent of
// the height.
constexpr double kCommand2Top = 9880.5;
// clearance(200, 1095), as checked in rowAndClearance: 200 + 1095 plus a further 200.
constexpr double kClear = 1495;

// Tolerance for the table rows, which give their expected values rounded to two decimals.
bool near(double a, double b) { return std::abs(a - b) < 0.01; }
QString show(const Box& b) { return QString("%1 x %2 at %3, %4").arg(b.width).arg(b.height).arg(b.left).arg(b.top); }
} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void rowAndClearance();
    void pagePicture_data();
    void pagePicture();
    void splitOfNarrowWindows_data();
    void splitOfNarrowWindows();
    void storyPicture_data();
    void storyPicture();
    void beetle();
    void smallWindowsNeverGoNegative_data();
    void smallWindowsNeverGoNegative();
    void windowsApplyTheLayout_data();
    void windowsApplyTheLayout();
};

void LayoutTest::rowAndClearance()
{
    const Box b{0, 0, 975, 975};
    // Command1 and Command2 are 975 square and Command3 is 495. The expected lefts are centres at
    // 10, 50 and 90 percent of W (1536, 7680, 13824) less half a button width.
    const ButtonRow row = bottomRow(W, H, b, b, Box{0, 0, 495, 495});
    QCOMPARE(row.command2.top, kCommand2Top);
    QCOMPARE(row.command1.left, 1536 - 487.5);
    QCOMPARE(row.command2.left, 7680 - 487.5);
    QCOMPARE(row.command3.left, 13824 - 247.5);
    QCOMPARE(row.command3.top, 10368 - 247.5);
    QCOMPARE(row.command6Left, 200.0);
    QCOMPARE(row.command6Top, 200.0);
    QCOMPARE(clearance(200, 1095), kClear);
}

void LayoutTest::pagePicture_data()
{
    QTest::addColumn<double>("natW");
    QTest::addColumn<double>("natH");
    QTest::addColumn<Box>("image");

    // A fitting picture is centred in the left 2W/3 (10240) and above 9880.5 - 576 = 9304.5: left
    // (10240 - 6000) / 2 = 2120, top (9304.5 - 4500) / 2 = 2402.25. A too-wide picture is scaled
    // to maxW = 10240 - 768 = 9472 and placed at left 768, with height 7000 * 9472 / 12000 =
    // 5525.33.
    QTest::newRow("fits") << 6000.0 << 4500.0 << Box{2120, 2402.25, 6000, 4500};
    QTest::newRow("too wide") << 12000.0 << 7000.0 << Box{768, 1889.58, 9472, 5525.33};
    QTest::newRow("too tall, then clear of zurück") << 10000.0 << 12000.0 << Box{1882.04, 1495, 7552.78, 8157};
    // Clearing zurück moves the top down to kClear and keeps the bottom and right edges. Centred,
    // the picture's bottom is 652.25 + 8000 = 8652.25, so the height becomes 8652.25 - 1495 =
    // 7157.25, the width 0.75 of that, and the left 8120 - 5367.94.
    QTest::newRow("fits, then clear of zurück") << 6000.0 << 8000.0 << Box{2752.06, 1495, 5367.94, 7157.25};
    QTest::newRow("height H - 1200 is not too tall") << 1000.0 << 10320.0 << Box{4814.07, 1495, 805.94, 8317.25};
    QTest::newRow("width maxW is not too wide") << 9472.0 << 3000.0 << Box{384, 3152.25, 9472, 3000};
}

void LayoutTest::pagePicture()
{
    QFETCH(double, natW);
    QFETCH(double, natH);
    QFETCH(Box, image);

    const PageFit f = pageFit(W, H, kCommand2Top, kClear, natW, natH);
    // The text box is the same in every row: left 10240 + 768 = 11008, top 0.05H = 576, width W -
    // 768 - 11008 = 3584, height 9880.5 - 2 * 576 = 8728.5.
    QVERIFY(near(f.text.left, 11008) && near(f.text.top, 576) && near(f.text.width, 3584) && near(f.text.height, 8728.5));
    QVERIFY2(near(f.image.left, image.left) && near(f.image.top, image.top) && near(f.image.width, image.width)
                 && near(f.image.height, image.height),
             qPrintable(show(f.image)));
}

void LayoutTest::splitOfNarrowWindows_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("textLeft");
    // The split changes between these two widths: 0.6 * 12200 = 7320 for the narrower, 2 * 12215 /
    // 3 = 8143.33 for the wider, each plus a margin of 0.05 times the width.
    QTest::newRow("12200 takes W * 1.2 / 2") << 12200.0 << 7320.0 + 610;
    QTest::newRow("12215 takes 2W / 3") << 12215.0 << 8143.33 + 610.75;
}

void LayoutTest::splitOfNarrowWindows()
{
    QFETCH(double, width);
    QFETCH(double, textLeft);
    const PageFit f = pageFit(width, H, kCommand2Top, kClear, 100, 100);
    QVERIFY2(near(f.text.left, textLeft), qPrintable(QString::number(f.text.left)));
}

void LayoutTest::storyPicture_data()
{
    QTest::addColumn<double>("natW");
    QTest::addColumn<double>("natH");
    QTest::addColumn<Box>("image");
    QTest::addColumn<bool>("stretch");

    // Centred across W and within 0.8H: left (15360 - 6000) / 2 = 4680, top (9216 - 4500) / 2 =
    // 2358.
    QTest::newRow("natural") << 6000.0 << 4500.0 << Box{4680, 2358, 6000, 4500} << false;
    QTest::newRow("too tall, then clear") << 14000.0 << 12000.0 << Box{2317.87, 1495, 10724.26, 8273} << true;
}

void LayoutTest::storyPicture()
{
    QFETCH(double, natW);
    QFETCH(double, natH);
    QFETCH(Box, image);
    QFETCH(bool, stretch);

    const StoryFit f = storyFit(W, H, natW, natH, kClear);
    QCOMPARE(f.stretch, stretch);
    QVERIFY2(near(f.image.left, image.left) && near(f.image.top, image.top) && near(f.image.width, image.width)
                 && near(f.image.height, image.height),
             qPrintable(show(f.image)));
}

void LayoutTest::beetle()
{
    const Box image{1000, 2000, 5000, 3000};
    // The beetle stands on the picture, so its top is 2000 - 465.
    QCOMPARE(beetleTop(image, 465), 1535.0);
    // The expected values match left + floor(d * (width - 930)): 0.99999 * 4070 = 4069.96 gives
    // 4069.
    QCOMPARE(beetleLeft(0.0, image, 930), 1000.0);
    QCOMPARE(beetleLeft(0.99999, image, 930), 1000.0 + 4069);
    // A picture narrower than the beetle: offsets from floor(d) to 0.
    const Box narrow{1000, 2000, 500, 300};
    QCOMPARE(beetleLeft(0.5, narrow, 930), 1000.0 - 215);
}

void LayoutTest::smallWindowsNeverGoNegative_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("natW");
    QTest::addColumn<double>("natH");
    // The rows include 0 x 0 windows and pictures, where a width-to-height ratio would be 0/0, and
    // pictures far wider or taller than any of the windows.
    for (double w : {0.0, 15.0, 600.0, 2000.0, 4000.0})
        for (double h : {0.0, 15.0, 1200.0, 1500.0, 2399.0, 3000.0})
            for (auto nat : {std::pair{0.0, 0.0}, std::pair{15.0, 15.0}, std::pair{1200.0, 1200.0}, std::pair{20000.0, 900.0},
                             std::pair{900.0, 20000.0}})
                QTest::addRow("%gx%g pic %gx%g", w, h, nat.first, nat.second) << w << h << nat.first << nat.second;
}

void LayoutTest::smallWindowsNeverGoNegative()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, natW);
    QFETCH(double, natH);

    const Box b{0, 0, 975, 975};
    const ButtonRow row = bottomRow(w, h, b, b, b);
    const double clear = clearance(200, 1095);
    // isfinite rejects NaN as well as infinities, so a 0/0 anywhere in a box fails.
    auto sound = [](const Box& x) {
        return std::isfinite(x.left) && std::isfinite(x.top) && std::isfinite(x.width) && std::isfinite(x.height)
            && x.width >= 0 && x.height >= 0;
    };
    const PageFit page = pageFit(w, h, row.command2.top, clear, natW, natH);
    QVERIFY2(sound(page.image), qPrintable(show(page.image)));
    QVERIFY2(sound(page.text), qPrintable(show(page.text)));
    const StoryFit story = storyFit(w, h, natW, natH, clear);
    QVERIFY2(sound(story.image), qPrintable(show(story.image)));
    // Here beetleLeft also gets pictures that are 0 wide or narrower than the beetle's 930.
    QVERIFY(std::isfinite(beetleLeft(0.5, page.image, 930)));
}

void LayoutTest::windowsApplyTheLayout_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("pw");
    QTest::addColumn<int>("ph");
    QTest::newRow("Form3") << "Form3" << 400 << 300;
    QTest::newRow("Form4 too wide") << "Form4" << 1500 << 600;
    QTest::newRow("Form23 too tall") << "Form23" << 600 << 1500;
    QTest::newRow("Form3 too tall") << "Form3" << 900 << 1500;
}

// The windows place the row from their size and the picture and text box as
// the plain functions say (to the pixel), on activation and after a step.
void LayoutTest::windowsApplyTheLayout()
{
    QFETCH(QString, window);
    QFETCH(int, pw);
    QFETCH(int, ph);

    TestEnv env;
    makePicture(env, "1streich-1.jpg", pw, ph);
    makePicture(env, "p1.jpg", pw, ph);
    PageWindow& w = pageWindow(window);
    openWindow(w);
    QVERIFY(w.isVisible());
    // One screen pixel in twips. Widgets sit on whole pixels, so a position may differ from the
    // twip result by one pixel, and a size by two, since both of its edges round.
    const double tpp = twipsPerPixel();
    const double Wt = w.ScaleWidth(), Ht = w.ScaleHeight();
    QVERIFY(Wt > 0 && Ht > 0);
    auto box = [](QWidget* x) { return Box{twLeft(x), twTop(x), twWidth(x), twHeight(x)}; };
    const ButtonRow row = bottomRow(Wt, Ht, box(w.Command1), box(w.Command2), box(w.Command3));
    QVERIFY(std::abs(twTop(w.Command2) - row.command2.top) <= tpp);
    QVERIFY(std::abs(twLeft(w.Command3) - row.command3.left) <= tpp);
    QVERIFY(std::abs(twLeft(w.Command6) - 200) <= tpp / 2 && std::abs(twTop(w.Command6) - 200) <= tpp / 2);

    const double clear = clearance(twTop(w.Command6), twHeight(w.Command6));
    Box expected;
    // Form3 shows story pictures through storyFit. Every other window is cast to ReadingWindow for
    // its RichTextBox1 and laid out by pageFit against its real Command2 top.
    if (window == "Form3") {
        expected = storyFit(Wt, Ht, pw * tpp, ph * tpp, clear).image;
    } else {
        const PageFit f = pageFit(Wt, Ht, twTop(w.Command2), clear, pw * tpp, ph * tpp);
        expected = f.image;
        auto* rw = static_cast<ReadingWindow*>(&w);
        QVERIFY(std::abs(twLeft(rw->RichTextBox1) - f.text.left) <= tpp);
        QVERIFY(std::abs(twWidth(rw->RichTextBox1) - f.text.width) <= 2 * tpp);
    }
    const Box got = box(w.Image1);
    QVERIFY2(std::abs(got.left - expected.left) <= tpp && std::abs(got.top - expected.top) <= tpp
                 && std::abs(got.width - expected.width) <= 2 * tpp && std::abs(got.height - expected.height) <= 2 * tpp,
             qPrintable(show(got) + " expected " + show(expected)));
    // The Kaefer rests exactly on the picture's top edge, as beetleTop computes.
    QCOMPARE(twTop(w.Kaefer), twTop(w.Image1) - twHeight(w.Kaefer));
    QVERIFY(!w.Image1->isHidden());
    QVERIFY(!w.Kaefer->isHidden());
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
