// The walk through a gap-task list, the tests on the lines after a task,
// the task sounds and the dealing of the answers.

#include "matching/gaptasks.h"
#include "shared/textfile.h"

#include <QtTest>
#include <random>

using namespace zpb;
using namespace zpb::gap;

namespace {

// Picture 1 has two tasks, picture 2 one; then the closing empty line and "Ende".
QStringList exampleList()
{
    // Two empty lines open the first section. The line counts in the comments below start at 1.
    QStringList l{"", ""};
    // Each task takes nine lines: two text lines, the right word, five wrong words numbered 2 to
    // 6, and a closing empty line.
    auto task = [&l](const QString& name) {
        l << name + " eins" << name + " zwei ___" << name + "-richtig";
        for (int w = 2; w <= 6; ++w)
            l << name + "-falsch" + QString::number(w);
        l << "";
    };
    task("A"); // lines 3..11
    task("B"); // lines 12..20
    l << "";   // 21
    task("C"); // lines 22..30
    l << "" << "Ende"; // 31, 32
    return l;
}

// A generator with a fixed sequence, for the dealing statistics.
Rnd seeded(unsigned seed)
{
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*engine) * 0.9999f; };
}

Rnd queued(QList<float> values)
{
    auto q = std::make_shared<QList<float>>(std::move(values));
    // Once the scripted values are used up, every draw returns 0.0.
    return [q] { return q->isEmpty() ? 0.0f : q->takeFirst(); };
}

} // namespace

class GapTasksTest : public QObject {
    Q_OBJECT
private slots:
    void walkOnTheExample_data();
    void walkOnTheExample();
    void joinOfTheTwoWindows();
    void endMarkerIsExact_data();
    void endMarkerIsExact();
    void pictureBeyondTheList();
    void listCutShortReadsNoOldLines();
    void sounds_data();
    void sounds();
    void rhymeWordSoundFoundWhateverItsCase();
    void dealAlwaysRightPlusTwoDifferentWrong();
    void dealReachesEveryPlaceAndWord();
    void dealFollowsTheDraws();
    void dealEndsWithAStuckGenerator();
    void gapFilledByTheWord();
};

void GapTasksTest::walkOnTheExample_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("lastWrong");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("follows");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("first");

    QTest::newRow("picture 1, first task") << 1 << 0 << "A eins\r\nA zwei ___" << "A-richtig" << "A-falsch6" << 1 << 1
                                           << true << false << true;
    QTest::newRow("picture 1, second task") << 1 << 9 << "B eins\r\nB zwei ___" << "B-richtig" << "B-falsch6" << 1
                                            << 2 << false << false << true;
    QTest::newRow("picture 2") << 2 << 0 << "C eins\r\nC zwei ___" << "C-richtig" << "C-falsch6" << 20 << 3 << false
                               << true << false;
}

void GapTasksTest::walkOnTheExample()
{
    QFETCH(int, picture);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QFETCH(QString, right);
    QFETCH(QString, lastWrong);
    QFETCH(int, start);
    QFETCH(int, number);
    QFETCH(bool, follows);
    QFETCH(bool, ends);
    QFETCH(bool, first);

    const ListLines lines(exampleList());
    const Task t = walk(lines, picture, offset, Join::LineBreak);
    QVERIFY(t.found);
    QVERIFY(t.complete);
    QCOMPARE(t.text, text);
    // answers[1] holds the right word, and answers[2] to answers[6] hold the wrong ones in list
    // order.
    QCOMPARE(t.answers[1], right);
    QCOMPARE(t.answers[6], lastWrong);
    QCOMPARE(t.sectionStart, start);
    QCOMPARE(t.number, number);
    // These tests take the walked section start and the task's offset, not a raw line index.
    QCOMPARE(taskFollows(lines, t.sectionStart, offset), follows);
    QCOMPARE(listEnds(lines, t.sectionStart, offset), ends);
    QCOMPARE(firstSection(t.sectionStart), first);
    QVERIFY(hasFirstTextLine(lines, t.sectionStart, offset));
}

void GapTasksTest::joinOfTheTwoWindows()
{
    const ListLines lines(exampleList());
    QCOMPARE(walk(lines, 1, 0, Join::LineBreak).text, QString("A eins\r\nA zwei ___"));
    // Join::EmptyLine puts an empty line between the two text lines, while Join::LineBreak puts a
    // single CRLF.
    QCOMPARE(walk(lines, 1, 0, Join::EmptyLine).text, QString("A eins\r\n\r\nA zwei ___"));
}

void GapTasksTest::endMarkerIsExact_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Ende") << "Ende" << true;
    QTest::newRow("ende") << "ende" << false;
    QTest::newRow("trailing blank") << "Ende " << false;
    QTest::newRow("leading blank") << " Ende" << false;
}

void GapTasksTest::endMarkerIsExact()
{
    QFETCH(QString, marker);
    QFETCH(bool, ends);
    QStringList l = exampleList();
    // Only "Ende" is replaced. listEnds after picture 2's task (start 20, offset 0) must match the
    // marker exactly, in case and without blanks.
    l.last() = marker;
    QCOMPARE(listEnds(ListLines(l), 20, 0), ends);
}

void GapTasksTest::pictureBeyondTheList()
{
    const ListLines lines(exampleList());
    // One past the last section: the pair before "Ende" opens a section with no task.
    const Task past = walk(lines, 3, 0, Join::LineBreak);
    QVERIFY(past.found);
    QVERIFY(!past.complete);
    QCOMPARE(past.sectionStart, 30);
    // Further on there is no section at all; the count covers every empty
    // line followed by text: the three tasks and "Ende".
    const Task none = walk(lines, 4, 0, Join::LineBreak);
    QVERIFY(!none.found);
    QVERIFY(!none.complete);
    QCOMPARE(none.number, 5);
    // No first text line after the last task of a section.
    QVERIFY(!hasFirstTextLine(lines, 1, 18));
}

void GapTasksTest::listCutShortReadsNoOldLines()
{
    // The list stops inside its first task: the missing lines read as empty.
    const ListLines lines(QStringList{"", "", "eins", "zwei ___", "richtig", "falsch"});
    const Task t = walk(lines, 1, 0, Join::LineBreak);
    QVERIFY(t.found);
    QVERIFY(!t.complete);
    QCOMPARE(t.answers[2], QString("falsch"));
    // Answers past the end of the list come back empty rather than holding text from elsewhere.
    QCOMPARE(t.answers[3], QString());
    QVERIFY(!taskFollows(lines, 1, 0));
    // Reading outside the list, at 0 or at 401, gives an empty string instead of failing.
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(401), QString());
    // A list without any pair of empty lines has no section.
    QVERIFY(!walk(ListLines(QStringList{"eins", "zwei"}), 1, 0, Join::LineBreak).found);
}

void GapTasksTest::sounds_data()
{
    QTest::addColumn<int>("exercise");
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("word");
    QTest::newRow("answers") << int(Exercise::Answers) << "/P/Toene/S3/qxf-12.mp3" << "/P/Toene/S3/qxf-12A4.mp3";
    // Task sounds use the lower-case prefixes qxf and qxor, while the rhyme word's sound is asked
    // for as QXOR. answerTag(4) yields the "A4" that follows the picture number.
    QTest::newRow("rhymes") << int(Exercise::Rhymes) << "/P/Toene/S3/qxor-12.mp3" << "/P/Toene/S3/QXOR-12A4.mp3";
}

void GapTasksTest::sounds()
{
    QFETCH(int, exercise);
    QFETCH(QString, task);
    QFETCH(QString, word);
    const auto ex = Exercise(exercise);
    QCOMPARE(taskSound("/P", "S3", ex, 12), task);
    QCOMPARE(answerSound("/P", "S3", ex, 12, answerTag(4)), word);
    QCOMPARE(verseSound("/P", "S3", 12), QString("/P/Toene/S3/qxpr-12.mp3"));
}

void GapTasksTest::rhymeWordSoundFoundWhateverItsCase()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Toene/S1");
    QFile f(dir.path() + "/Toene/S1/qxor-3a2.mp3");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The name asked for is upper case, while the file on disk is lower case.
    const QString asked = answerSound(dir.path(), "S1", Exercise::Rhymes, 3, "A2");
    QVERIFY(asked.endsWith("/QXOR-3A2.mp3"));
    // resolvePath maps the asked name to the file that exists, whatever its case, which matters on
    // case-sensitive file systems.
    QCOMPARE(resolvePath(asked), f.fileName());
}

void GapTasksTest::dealAlwaysRightPlusTwoDifferentWrong()
{
    const Rnd rnd = seeded(7);
    for (int i = 0; i < 500; ++i) {
        // Each deal fills three places: answer 1, the right word, at place right, and two
        // different wrong words from 2 to 6 at the other two.
        const Deal d = deal(rnd);
        QVERIFY(d.right >= 0 && d.right <= 2);
        QCOMPARE(d.answer[size_t(d.right)], 1);
        QList<int> wrong;
        for (int p = 0; p < 3; ++p)
            if (p != d.right)
                wrong << d.answer[size_t(p)];
        QCOMPARE(wrong.size(), 2);
        QVERIFY(wrong[0] != wrong[1]);
        for (int w : wrong)
            QVERIFY(w >= 2 && w <= 6);
    }
}

void GapTasksTest::dealReachesEveryPlaceAndWord()
{
    const Rnd rnd = seeded(11);
    QSet<int> places, words;
    QSet<QPair<int, int>> wordAtPlace;
    // 600 deals must bring the right word to each place and every wrong word 2..6 into play. They
    // must also put each wrong word at each of the three places: 3 × 5 = 15 pairs.
    for (int i = 0; i < 600; ++i) {
        const Deal d = deal(rnd);
        places << d.right;
        for (int p = 0; p < 3; ++p)
            if (p != d.right) {
                words << d.answer[size_t(p)];
                wordAtPlace << qMakePair(p, d.answer[size_t(p)]);
            }
    }
    QCOMPARE(places.size(), 3);
    QCOMPARE(words, (QSet<int>{2, 3, 4, 5, 6}));
    QCOMPARE(wordAtPlace.size(), 15);
}

void GapTasksTest::dealFollowsTheDraws()
{
    // Wrong word 0.1 -> 2; 0.1 again is redrawn, 0.9 -> 6; right place 0.5 -> 1;
    // wrong word 2's place 0.5 -> 1 is taken, 0.0 -> 0; wrong word 6 at 0.0, 0.5 taken, 0.9 -> 2.
    const Deal d = deal(queued({0.1f, 0.1f, 0.9f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.9f}));
    QCOMPARE(d.right, 1);
    QCOMPARE(d.answer, (std::array<int, 3>{2, 1, 6}));
}

void GapTasksTest::dealEndsWithAStuckGenerator()
{
    // A generator stuck at 0.0 would never yield a new number by redrawing, yet deal still
    // returns: right at place 0, and wrong words 2 and 3 at places 1 and 2.
    const Deal d = deal([] { return 0.0f; });
    QCOMPARE(d.right, 0);
    QCOMPARE(d.answer, (std::array<int, 3>{1, 2, 3}));
}

void GapTasksTest::gapFilledByTheWord()
{
    // answerCaption pads the word with three blanks on each side. fillGap puts the word into the
    // gap without those blanks and keeps the empty line between the text lines.
    QCOMPARE(fillGap("Er lief nach ___", answerCaption("Haus")), QString("Er lief nach Haus"));
    QCOMPARE(fillGap("eins\r\n\r\nzwei ___", "   Maus   "), QString("eins\r\n\r\nzwei Maus"));
    QCOMPARE(answerCaption("Maus"), QString("   Maus   "));
}

QTEST_MAIN(GapTasksTest)
#include "tst_gaptasks.moc"
