// The picture-and-sentence tasks: the right number avoids the last four,
// the places and the wrong pictures and sentences.

#include "matching/draw.h"

#include <QtTest>
#include <random>

using namespace zpb::draw;

namespace {
Rnd seeded(unsigned seed)
{
    // The engine is shared, so each call of the returned function advances one sequence, and a
    // fixed seed gives the same draws on every run.
    auto engine = std::make_shared<std::mt19937>(seed);
    // Scaling by 0.9999 keeps every value below 1, so a value times a count, such as 0.9999 × 10 =
    // 9.999, stays under that count.
    return [engine] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*engine) * 0.9999f; };
}

// Hands out the given values in order, then `then` on every later call, so a test can trace each
// draw by hand.
Rnd queued(QList<float> values, float then = 0.0f)
{
    auto q = std::make_shared<QList<float>>(std::move(values));
    return [q, then] { return q->isEmpty() ? then : q->takeFirst(); };
}
} // namespace

class DrawTest : public QObject {
    Q_OBJECT
private slots:
    void firstDrawIsFree();
    void neverOneOfTheLastFour_data();
    void neverOneOfTheLastFour();
    void fiveSentencesCycleWithPeriodFive();
    void shortListNeverHangs_data();
    void shortListNeverHangs();
    void historySurvivesWindowsAndEpisodes();
    void sentenceForPicture();
    void matchingPairHasFiveNumbers();
    void pictureForSentenceAlikePictures_data();
    void pictureForSentenceAlikePictures();
    void drawOrderOfSentenceForPicture();
};

void DrawTest::firstDrawIsFree()
{
    History h;
    // A fresh history holds no drawn number. So 0.0 gives the lowest number, 1, and 1 enters at
    // the newest end of the four-slot history.
    QCOMPARE(drawRight(h, 10, queued({0.0f})), 1);
    QCOMPARE(h.last, (std::array<int, 4>{0, 0, 0, 1}));
}

void DrawTest::neverOneOfTheLastFour_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("5 sentences") << 5;
    QTest::newRow("14 sentences") << 14;
    QTest::newRow("18 sentences") << 18;
}

void DrawTest::neverOneOfTheLastFour()
{
    QFETCH(int, count);
    History h;
    const Rnd rnd = seeded(3);
    QList<int> drawn;
    // Four hundred draws give many chances to repeat a recent number, and the check after the loop
    // demands that every one of the count numbers shows up.
    for (int i = 0; i < 400; ++i) {
        const int n = drawRight(h, count, rnd);
        QVERIFY(n >= 1 && n <= count);
        // Looks back up to four places, and fewer while drawn is still shorter than four.
        for (int back = 1; back <= 4 && back <= drawn.size(); ++back)
            QVERIFY(drawn[drawn.size() - back] != n);
        drawn << n;
    }
    QCOMPARE(QSet<int>(drawn.begin(), drawn.end()).size(), count);
}

void DrawTest::fiveSentencesCycleWithPeriodFive()
{
    History h;
    const Rnd rnd = seeded(5);
    QList<int> drawn;
    for (int i = 0; i < 30; ++i)
        drawn << drawRight(h, 5, rnd);
    // With five numbers and the last four barred, only one number is left after each draw: the one
    // drawn five steps earlier. So from the sixth draw on, the sequence repeats with period five.
    for (int i = 5; i < drawn.size(); ++i)
        QCOMPARE(drawn[i], drawn[i - 5]);
}

void DrawTest::shortListNeverHangs_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("4") << 4;
}

void DrawTest::shortListNeverHangs()
{
    QFETCH(int, count);
    History h;
    const Rnd rnd = seeded(9);
    // 0 lies outside 1..count, so the first draw always passes the check below.
    int previous = 0;
    for (int i = 0; i < 50; ++i) {
        const int n = drawRight(h, count, rnd);
        QVERIFY(n >= 1 && n <= count);
        // With one number a repeat is unavoidable. With 2 or 4 numbers, four recent numbers can't
        // all be avoided, so the test asks only that the previous one is not repeated.
        if (count > 1)
            QVERIFY(n != previous);
        previous = n;
    }
    // The tasks themselves come out too, without hanging.
    drawSentenceForPicture(h, count, rnd);
    drawMatchingPair(h, count, rnd);
    drawPictureForSentence(h, count, 0, rnd);
}

void DrawTest::historySurvivesWindowsAndEpisodes()
{
    // Numbers drawn before a change of episode are still avoided after it.
    History h;
    h.last = {3, 4, 5, 6};
    const Rnd rnd = queued({0.3f, 0.4f, 0.5f, 0.0f}); // 4, 5, 6 are redrawn, then 1
    QCOMPARE(drawRight(h, 10, rnd), 1);
    // The oldest entry, 3, drops out and 1 is appended, so the window of the last four slides by
    // one.
    QCOMPARE(h.last, (std::array<int, 4>{4, 5, 6, 1}));
}

void DrawTest::sentenceForPicture()
{
    History h;
    const Rnd rnd = seeded(21);
    QSet<int> places;
    for (int i = 0; i < 300; ++i) {
        const SentenceForPicture t = drawSentenceForPicture(h, 12, rnd);
        // The right number must sit at place loesung, among four different numbers from 1 to 12.
        QCOMPARE(t.box[size_t(t.loesung)], t.n);
        QCOMPARE(QSet<int>(t.box.begin(), t.box.end()).size(), 4);
        for (int b : t.box)
            QVERIFY(b >= 1 && b <= 12);
        places << t.loesung;
    }
    // Over 300 draws the right number must land on each of the four places at least once.
    QCOMPARE(places.size(), 4);
}

void DrawTest::matchingPairHasFiveNumbers()
{
    History h;
    const Rnd rnd = seeded(33);
    bool apart = false;
    for (int i = 0; i < 300; ++i) {
        const MatchingPair t = drawMatchingPair(h, 5, rnd);
        QCOMPARE(t.picture[size_t(t.loesung)], t.n);
        QCOMPARE(t.sentence[size_t(t.satzLoesung)], t.n);
        QSet<int> all(t.picture.begin(), t.picture.end());
        all.unite(QSet<int>(t.sentence.begin(), t.sentence.end()));
        // The picture row and the sentence row together hold five different numbers.
        QCOMPARE(all.size(), 5);
        // Exactly one picture has its sentence on screen.
        int pairs = 0;
        for (int p : t.picture)
            pairs += int(std::count(t.sentence.begin(), t.sentence.end(), p));
        QCOMPARE(pairs, 1);
        // The right picture and its sentence may stand at different places; at least one of the
        // 300 draws must show that.
        apart = apart || t.loesung != t.satzLoesung;
    }
    QVERIFY(apart);
}

void DrawTest::pictureForSentenceAlikePictures_data()
{
    QTest::addColumn<int>("streich");
    QTest::addColumn<bool>("apart");
    QTest::newRow("first episode") << 0 << true;
    QTest::newRow("second episode") << 1 << false;
}

void DrawTest::pictureForSentenceAlikePictures()
{
    QFETCH(int, streich);
    QFETCH(bool, apart);
    History h;
    const Rnd rnd = seeded(41);
    bool together = false;
    int seen = 0;
    for (int i = 0; i < 3000; ++i) {
        const PictureForSentence t = drawPictureForSentence(h, 14, streich, rnd);
        QCOMPARE(t.picture[size_t(t.loesung)], t.n);
        QCOMPARE(QSet<int>(t.picture.begin(), t.picture.end()).size(), 4);
        // Only draws whose right number is 2 or 12 count here; together records whether the other
        // of the two was ever among the four pictures.
        if (t.n == 2 || t.n == 12) {
            ++seen;
            const int other = t.n == 2 ? 12 : 2;
            together = together || std::count(t.picture.begin(), t.picture.end(), other) > 0;
        }
    }
    // More than 50 such draws out of 3000 keep the together check from passing for lack of
    // samples.
    QVERIFY(seen > 50);
    // In episode 0 the pair must never appear together; in episode 1 it must appear together at
    // least once.
    QCOMPARE(together, !apart);
}

void DrawTest::drawOrderOfSentenceForPicture()
{
    // Right number 0.5 -> 6, place 0.25 -> 1, then boxes 0, 2, 3: 0.5 is 6
    // again and redrawn, 0.0 -> 1, 0.0 taken, 0.1 -> 2, 0.95 -> 10.
    History h;
    const SentenceForPicture t = drawSentenceForPicture(h, 10, queued({0.5f, 0.25f, 0.5f, 0.0f, 0.0f, 0.1f, 0.95f}));
    QCOMPARE(t.n, 6);
    QCOMPARE(t.loesung, 1);
    QCOMPARE(t.box, (std::array<int, 4>{1, 6, 2, 10}));
}

QTEST_MAIN(DrawTest)
#include "tst_draw.moc"
