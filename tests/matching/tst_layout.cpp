// Layout arithmetic of the gap windows and the picture-and-sentence windows.

#include "matching/layout.h"

#include <QtTest>
#include <cmath>

using namespace zpb::matching;

// Registers Box with Qt's meta-type system, which QTest data columns need for a custom type.
Q_DECLARE_METATYPE(Box)

namespace {
// Fifteen twips per pixel: 1024 * 15 = 15360 and 768 * 15 = 11520.
constexpr double W = 15360, H = 11520; // 1024 x 768 pixels
// The buttons are 975 twips square. Command1 is centred at a tenth of W (1048.5 + 487.5 = 1536)
// and Command2 at half of W (7680). Both have their middle at nine tenths of H (9880.5 + 487.5 =
// 10368), the same formula smallWindowsNeverFail uses.
const Box kCommand1{1048.5, 9880.5, 975, 975};
const Box kCommand2{7192.5, 9880.5, 975, 975};

// Layout values are compared within a hundredth of a twip.
bool near(double a, double b) { return std::abs(a - b) < 0.01; }
bool near(const Box& a, const Box& b)
{
    return near(a.left, b.left) && near(a.top, b.top) && near(a.width, b.width) && near(a.height, b.height);
}
QByteArray show(const Box& b)
{
    return QString("%1 x %2 at %3, %4").arg(b.width).arg(b.height).arg(b.left).arg(b.top).toLatin1();
}
// On failure, both macros print the value found and the value expected.
#define COMPARE_BOX(a, b) QVERIFY2(near(a, b), show(a) + " instead of " + show(b))
#define COMPARE_NEAR(a, b) QVERIFY2(near(a, b), QByteArray::number(a, 'f', 3) + " instead of " + QByteArray::number(b, 'f', 3))

// The default picture is 9600 x 7200 twips (640 x 480 pixels), with three labels of widths 2000,
// 2500 and 1800 and a common height of 555.
GapInput answerInput(double natW = 9600, double natH = 7200)
{
    GapInput in;
    in.W = W;
    in.H = H;
    in.natW = natW;
    in.natH = natH;
    in.labelW = {2000, 2500, 1800};
    in.labelH = {555, 555, 555};
    in.iconW = 615;
    in.iconH = 555;
    in.command1 = kCommand1;
    in.command2 = kCommand2;
    in.command4W = 855;
    in.beetleW = 810;
    in.beetleH = 345;
    return in;
}

// The rhyme window differs only in its 675-square icons and a 975-wide Command4.
GapInput rhymeInput(double natW = 9600, double natH = 7200)
{
    GapInput in = answerInput(natW, natH);
    in.iconW = in.iconH = 675;
    in.command4W = 975;
    return in;
}
} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void answerWindowWorkedExample();
    void rhymeWindowWorkedExample();
    void gapPictureJustFitting_data();
    void gapPictureJustFitting();
    void clearOfBack_data();
    void clearOfBack();
    void rhymeRowCentredOnTheMiddleWord();
    void listenButtonMovesOnlyWhenIconsReachTheRow_data();
    void listenButtonMovesOnlyWhenIconsReachTheRow();
    void beetle_data();
    void beetle();
    void fit_data();
    void fit();
    void sentenceForPictureWorkedExample();
    void matchingPairWorkedExample();
    void pictureForSentenceWorkedExample();
    void pictureForSentenceUpperRowStays();
    void smallWindowsNeverFail_data();
    void smallWindowsNeverFail();
    void foundItemsLine();
};

void LayoutTest::answerWindowWorkedExample()
{
    const GapLayout l = answerLayout(answerInput());
    QVERIFY(l.stretch);
    // A 7200-high picture exceeds A = 5689.5, so it is stretched to A - 200 = 5489.5 high, kept at
    // 4:3 and centred on W / 2.
    COMPARE_BOX(l.image, (Box{7680 - 5489.5 * 4 / 3 / 2, 388, 5489.5 * 4 / 3, 5489.5}));
    // The text box spans from W / 20 = 768 across 13824 = 15360 - 2 * 768.
    COMPARE_BOX(l.text, (Box{768, 6415.5, 13824, 1100}));
    // Label tops step by 705, which is the 555 label height plus 150.
    const double tops[3] = {7665.5, 8370.5, 9075.5};
    for (int i = 0; i < 3; ++i) {
        COMPARE_NEAR(l.labels[i].top, tops[i]);
        // Labels start 1583 = 768 + 615 + 200: the text's left edge, the icon width and a 200 gap.
        COMPARE_NEAR(l.labels[i].left, 1583.0);
        COMPARE_NEAR(l.icons[i].left, 768.0);
        COMPARE_NEAR(l.icons[i].top, tops[i]); // same height: middle on middle
    }
    // Command4 is right-aligned to the text box: 768 + 13824 - 855 = 13737. Its top is 50 below
    // the first label's top.
    COMPARE_NEAR(l.command4.left, 13737.0);
    COMPARE_NEAR(l.command4.top, 7715.5);
    COMPARE_NEAR(l.command2Left, 7192.5);
}

void LayoutTest::rhymeWindowWorkedExample()
{
    const GapLayout l = rhymeLayout(rhymeInput());
    QVERIFY(l.stretch);
    // In the rhyme window, the 7200-high picture is stretched to exactly A = 5760, with no 200
    // taken off, giving 7680 wide at 4:3 and centred.
    COMPARE_BOX(l.image, (Box{3840, 288, 7680, 5760}));
    COMPARE_BOX(l.text, (Box{768, 6536, 13824, 1600}));
    for (int i = 0; i < 3; ++i) {
        // All three rhyme labels share one row, with the icons directly below them.
        COMPARE_NEAR(l.labels[i].top, 8336.0);
        COMPARE_NEAR(l.icons[i].top, 8336.0 + 555);
    }
    // 8336 + 555 + 675 + 30 does not reach 9880.5: listen stays in the middle.
    COMPARE_NEAR(l.command2Left, 7192.5);
    // The beetle rests on the text box, its bottom on the text's top.
    COMPARE_NEAR(l.beetle.top, 6536.0 - 345);
}

void LayoutTest::gapPictureJustFitting_data()
{
    QTest::addColumn<bool>("rhymes");
    QTest::addColumn<double>("extra");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<double>("height");
    // A for the answer window 5689.5, for the rhyme window 5760.
    QTest::newRow("answers, equal to A") << false << 0.0 << false << 5689.5;
    QTest::newRow("answers, a twip taller") << false << 1.0 << true << 5489.5;
    QTest::newRow("rhymes, equal to A") << true << 0.0 << false << 5760.0;
    QTest::newRow("rhymes, a twip taller") << true << 1.0 << true << 5760.0;
}

void LayoutTest::gapPictureJustFitting()
{
    QFETCH(bool, rhymes);
    QFETCH(double, extra);
    QFETCH(bool, stretch);
    QFETCH(double, height);
    const double A = rhymes ? 5760 : 5689.5;
    const double natH = A + extra;
    const GapInput in = rhymes ? rhymeInput(natH, natH) : answerInput(natH, natH);
    const GapLayout l = rhymes ? rhymeLayout(in) : answerLayout(in);
    QCOMPARE(l.stretch, stretch);
    COMPARE_NEAR(l.image.height, height);
    // A square natural picture yields equal width and height whether stretched or not.
    COMPARE_NEAR(l.image.width, height); // square picture keeps its proportions
}

void LayoutTest::clearOfBack_data()
{
    QTest::addColumn<double>("natW");
    QTest::addColumn<double>("width");
    // R = 1925; a picture 3000 high stays unscaled in the rhyme window (A 5760).
    // Its left edge is 7680 - natW / 2.
    QTest::newRow("left edge exactly R") << 2 * (7680 - 1925.0) << 2 * (7680 - 1925.0);
    // Two twips wider: the box takes A - 200k in height from k = 1 on until its
    // left edge passes R, which first happens at k = 14 (2960 high).
    const double natW = 2 * (7680 - 1925.0) + 2;
    QTest::newRow("just short of R") << natW << natW * 2960 / 3000;
}

void LayoutTest::clearOfBack()
{
    QFETCH(double, natW);
    QFETCH(double, width);
    // A picture 3000 high is below A, so it is not stretched.
    const GapLayout l = rhymeLayout(rhymeInput(natW, 3000));
    // Stretching stays off: the box shrinks around the unscaled picture.
    QVERIFY(!l.stretch);
    COMPARE_NEAR(l.image.width, width);
    // Whatever the width, the picture's left edge never passes R = 1925.
    QVERIFY(l.image.left >= 1925);
}

void LayoutTest::rhymeRowCentredOnTheMiddleWord()
{
    const GapLayout l = rhymeLayout(rhymeInput());
    // The middle label (2500 wide) is centred on W / 2, and its neighbours sit 200 away on either
    // side.
    COMPARE_NEAR(l.labels[1].left, 7680 - 1250.0);
    COMPARE_NEAR(l.labels[0].left, 7680 - 1250.0 - 200 - 2000);
    COMPARE_NEAR(l.labels[2].left, 7680 + 1250.0 + 200);
    // Each icon is centred under its label: (2000 - 675) / 2 from the label's left.
    COMPARE_NEAR(l.icons[0].left, l.labels[0].left + (2000 - 675) / 2.0);
    // Command4 follows the third label after another 200 gap, on the labels' row.
    COMPARE_NEAR(l.command4.left, 7680 + 1250.0 + 200 + 1800 + 200);
    COMPARE_NEAR(l.command4.top, 8336.0);
}

void LayoutTest::listenButtonMovesOnlyWhenIconsReachTheRow_data()
{
    QTest::addColumn<double>("over");       // icon bottom + 30 minus the listen button's top
    QTest::addColumn<double>("firstLabelW");
    QTest::addColumn<double>("left");
    // The row's icons end at 9566; the listen button's top is placed relative to that.
    QTest::newRow("touching: centred") << 0.0 << 2000.0 << 7192.5;
    // Once the icons reach the button row, the listen button moves 200 to the right of Command1:
    // 1048.5 + 975 + 200 = 2223.5.
    QTest::newRow("one twip into the row: beside previous") << 1.0 << 2000.0 << 1048.5 + 975 + 200;
    // A long first word puts the first icon under that place: beside the icon.
    const double left1 = 7680 - 1250.0;
    const double icon0 = left1 - 200 - 8000 + (8000 - 675) / 2.0;
    QTest::newRow("overlapping the first icon") << 1.0 << 8000.0 << icon0 + 675 + 200;
}

void LayoutTest::listenButtonMovesOnlyWhenIconsReachTheRow()
{
    QFETCH(double, over);
    QFETCH(double, firstLabelW);
    QFETCH(double, left);
    GapInput in = rhymeInput();
    in.labelW[0] = firstLabelW;
    // The listen button's top is set so that the icons' bottom (9566) plus 30 passes it by exactly
    // over twips.
    in.command2.top = 9566 + 30 - over;
    COMPARE_NEAR(rhymeLayout(in).command2Left, left);
}

void LayoutTest::beetle_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("refWidth");
    QTest::addColumn<double>("left");
    QTest::newRow("r 0") << 0.0 << 5000.0 << 1000.0;
    // The left edge is the reference's left plus r * (refWidth - 810), cut to whole twips: 0.99999
    // * 4190 = 4189.96 gives 4189, and 0.5 * 4191 = 2095.5 gives 2095.
    QTest::newRow("r just below 1") << 0.99999 << 5000.0 << 1000.0 + 4189;
    QTest::newRow("whole twips") << 0.5 << 5001.0 << 1000.0 + 2095;
    // A beetle wider than the reference gets a negative room, 0.5 * (500 - 810) = -155, so it
    // starts left of the reference.
    QTest::newRow("beetle wider than the reference") << 0.5 << 500.0 << 1000.0 - 155;
}

void LayoutTest::beetle()
{
    QFETCH(double, r);
    QFETCH(double, refWidth);
    QFETCH(double, left);
    const Point p = beetleOn(Box{1000, 3000, refWidth, 400}, 810, 345, r);
    COMPARE_NEAR(p.left, left);
    // The beetle always stands on the reference's top: 3000 - 345.
    COMPARE_NEAR(p.top, 3000.0 - 345);
}

void LayoutTest::fit_data()
{
    QTest::addColumn<double>("natW");
    QTest::addColumn<double>("natH");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("scaled");
    QTest::newRow("smaller than both") << 3000.0 << 2000.0 << 3000.0 << 2000.0 << false;
    // A picture exactly at a limit is not scaled.
    QTest::newRow("exactly the width limit") << 6000.0 << 2000.0 << 6000.0 << 2000.0 << false;
    // The picture is scaled by the smaller of the two ratios to the 6000 x 4000 limits. For 12000
    // x 3000 that is 0.5, giving 6000 x 1500; for 9000 x 9000 it is 4000 / 9000, giving 4000 x
    // 4000.
    QTest::newRow("too wide") << 12000.0 << 3000.0 << 6000.0 << 1500.0 << true;
    QTest::newRow("too wide, still too high") << 9000.0 << 9000.0 << 4000.0 << 4000.0 << true;
    QTest::newRow("too high") << 2000.0 << 8000.0 << 1000.0 << 4000.0 << true;
}

void LayoutTest::fit()
{
    QFETCH(double, natW);
    QFETCH(double, natH);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, scaled);
    const Fit f = fitPicture(natW, natH, 6000, 4000);
    COMPARE_NEAR(f.width, width);
    COMPARE_NEAR(f.height, height);
    QCOMPARE(f.scaled, scaled);
}

void LayoutTest::sentenceForPictureWorkedExample()
{
    SentenceForPictureInput in;
    in.W = W;
    in.H = H;
    in.natW = 9600;
    in.natH = 7200;
    in.command1Top = in.command2Top = 9880.5;
    in.boxH = {615, 615, 615, 615};
    in.iconW = 615;
    in.beetleW = 810;
    in.beetleH = 345;
    const SentenceForPictureLayout l = sentenceForPictureLayout(in);
    // The picture gets 40 % of Command1's top as its height, 4:3 wide, and is centred on a quarter
    // of that top.
    const double h = 9880.5 * 0.4, w = h * 4 / 3;
    QVERIFY(l.scaled);
    COMPARE_BOX(l.image, (Box{7680 - w / 2, 9880.5 / 4 - h / 2, w, h}));
    // Boxes start 815 = 615 + 200 right of the text's left edge and span the rest, 13824 - 815 =
    // 13009. The lowest box ends 200 above the buttons' top.
    COMPARE_BOX(l.boxes[0], (Box{768 + 815, 9880.5 - 815, 13009, 615}));
    // The four boxes are stacked upward, 815 apart: 4 * 815 = 3260.
    COMPARE_BOX(l.boxes[3], (Box{768 + 815, 9880.5 - 3260, 13009, 615}));
    for (int k = 0; k < 4; ++k) {
        COMPARE_NEAR(l.icons[k].left, 768.0);
        COMPARE_NEAR(l.icons[k].top, l.boxes[k].top);
    }
    COMPARE_NEAR(l.beetle.top, l.image.top - 345);
}

void LayoutTest::matchingPairWorkedExample()
{
    MatchingPairInput in;
    in.W = W;
    in.H = H;
    in.natW = {9600, 3000, 9600};
    in.natH = {7200, 2000, 7200};
    in.command1Top = 9880.5;
    in.beetleW = 810;
    in.beetleH = 345;
    const MatchingPairLayout l = matchingPairLayout(in);
    // Each picture may be up to a third of 80 % of Command1's top high.
    const double limit = 9880.5 * 0.8 / 3;
    const double d = 1495 - 576; // clear of "zurück"
    // The pictures are centred on W / 4, and the whole column is shifted down by d so it starts at
    // 1495 instead of H / 20 = 576.
    COMPARE_BOX(l.images[0], (Box{3840 - limit * 2 / 3, 576 + d, limit * 4 / 3, limit}));
    QVERIFY(!l.scaled[1]);
    // The 3000 x 2000 middle picture fits, so it keeps its size and is centred at 3840 - 1500.
    COMPARE_BOX(l.images[1], (Box{3840 - 1500, 576 + limit + 200 + d, 3000, 2000}));
    COMPARE_NEAR(l.images[2].top, 576 + limit + 200 + 2000 + 200 + d);
    for (int i = 0; i < 3; ++i)
        COMPARE_BOX(l.boxes[i], (Box{8448, 576 + i * (limit + 200), 6144, limit}));
    COMPARE_NEAR(l.beetle.top, 576.0 - 345);
}

void LayoutTest::pictureForSentenceWorkedExample()
{
    PictureForSentenceInput in;
    in.W = W;
    in.H = H;
    in.natW = {9600, 9600, 9600, 9600};
    in.natH = {7200, 7200, 7200, 7200};
    in.command1 = kCommand1;
    in.command2 = kCommand2;
    in.command3Left = 13824 - 487.5;
    in.boxH = 1095;
    in.beetleW = 810;
    in.beetleH = 345;
    const PictureForSentenceLayout l = pictureForSentenceLayout(in);
    // The four pictures share one height, 40 % of Command1's top minus 1295, at 4:3.
    const double h = (9880.5 - 1295) * 0.4, w = h * 4 / 3;
    // The lower row is centred at three quarters of Command1's top, the columns at W / 4 and 3W /
    // 4.
    COMPARE_BOX(l.images[0], (Box{3840 - w / 2, 9880.5 * 3 / 4 - h / 2, w, h}));
    COMPARE_BOX(l.images[1], (Box{11520 - w / 2, 9880.5 * 3 / 4 - h / 2, w, h}));
    // The upper left picture would reach under "zurück": the upper row moves down.
    COMPARE_BOX(l.images[2], (Box{3840 - w / 2, 1495, w, h}));
    COMPARE_BOX(l.images[3], (Box{11520 - w / 2, 1495, w, h}));
    // Command2 takes Command1's place in the button row.
    COMPARE_NEAR(l.command2.left, 1048.5);
    COMPARE_NEAR(l.command2.top, 9880.5);
    // The sentence box runs from 200 right of Command2 (2223.5) to 200 short of Command3
    // (13336.5), which is 10913 wide.
    COMPARE_BOX(l.box, (Box{1048.5 + 975 + 200, 9880.5, 13336.5 - 200 - 2223.5, 1095}));
}

void LayoutTest::pictureForSentenceUpperRowStays()
{
    // Small pictures stand clear of "zurück": the upper row stays at a quarter.
    PictureForSentenceInput in;
    in.W = W;
    in.H = H;
    in.natW = {1500, 1500, 1500, 1500};
    in.natH = {1000, 1000, 1000, 1000};
    in.command1 = kCommand1;
    in.command2 = kCommand2;
    in.command3Left = 13336.5;
    const PictureForSentenceLayout l = pictureForSentenceLayout(in);
    QVERIFY(!l.scaled[2]);
    // Unscaled 1000-high pictures are centred at a quarter of Command1's top: 2470.125 - 500.
    COMPARE_NEAR(l.images[2].top, 9880.5 / 4 - 500);
}

void LayoutTest::smallWindowsNeverFail_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::newRow("640 x 480 pixels") << 9600.0 << 7200.0;
    QTest::newRow("tiny") << 1500.0 << 1200.0;
    QTest::newRow("narrow and high") << 900.0 << 20000.0;
    QTest::newRow("empty") << 0.0 << 0.0;
}

void LayoutTest::smallWindowsNeverFail()
{
    QFETCH(double, w);
    QFETCH(double, h);
    // The buttons are placed by the same tenths as kCommand1 and kCommand2, so these rows keep the
    // real window's proportions down to a 0 x 0 window.
    const Box c1{w / 10 - 487.5, h - h / 10 - 487.5, 975, 975};
    const Box c2{w / 2 - 487.5, h - h / 10 - 487.5, 975, 975};
    GapInput g = answerInput();
    g.W = w;
    g.H = h;
    g.command1 = c1;
    g.command2 = c2;
    for (const GapLayout& l : {answerLayout(g), rhymeLayout(g)}) {
        QVERIFY(l.image.width >= 0 && l.image.height >= 0);
        QVERIFY(l.text.width >= 0);
        // Even with no room at all, sizes must not go negative and positions must stay finite.
        QVERIFY(std::isfinite(l.image.left) && std::isfinite(l.image.top));
    }
    SentenceForPictureInput s;
    s.W = w;
    s.H = h;
    s.natW = 9600;
    s.natH = 7200;
    s.command1Top = s.command2Top = c1.top;
    s.boxH = {615, 615, 615, 615};
    const auto sl = sentenceForPictureLayout(s);
    QVERIFY(sl.image.width >= 0 && sl.image.height >= 0 && sl.boxes[0].width >= 0);
    MatchingPairInput m;
    m.W = w;
    m.H = h;
    m.natW = {9600, 9600, 9600};
    m.natH = {7200, 7200, 7200};
    m.command1Top = c1.top;
    for (const Box& b : matchingPairLayout(m).images)
        QVERIFY(b.width >= 0 && b.height >= 0);
    PictureForSentenceInput p;
    p.W = w;
    p.H = h;
    p.natW = {9600, 9600, 9600, 9600};
    p.natH = {7200, 7200, 7200, 7200};
    p.command1 = c1;
    p.command2 = c2;
    p.command3Left = w - w / 10 - 487.5;
    const auto pl = pictureForSentenceLayout(p);
    QVERIFY(pl.box.width >= 0);
    for (const Box& b : pl.images)
        QVERIFY(b.width >= 0 && b.height >= 0);
}

void LayoutTest::foundItemsLine()
{
    // The found-items line is centred at 40 % of H: 4608 - 1000 / 2.
    COMPARE_NEAR(foundLineTop(H, 1000), 11520 * 0.4 - 500);
    // The found picture is centred at W / 2 across and at 40 % of H down: 7680 - 2000 and 4608 -
    // 1500.
    const Point p = foundPictureCentred(W, H, 4000, 3000);
    COMPARE_NEAR(p.left, 7680.0 - 2000);
    COMPARE_NEAR(p.top, 4608.0 - 1500);
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
