#include "fixture.h"

#include "shared/platform/controls.h"

#include <QFile>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

class PagingTest : public QObject {
    Q_OBJECT
private slots:
    void init() { PageWindow::setGradingHook([] {}); }
    void cleanup()
    {
        PageWindow::setGradingHook({});
        Pictures::holdDecodes(false);
    }
    void nextToTheLastPage_data();
    void nextToTheLastPage();
    void previousBackToTheFirstPage();
    void secondStoryUsesItsOwnPictures();
    void pageStepStopsTheSound();
    void probeGoesIntoStoryViewerAndIsDecodedAhead();
    void pictureDecodedAtShownSize();
    void turnShowsThePageBeforeUntilDecoded();
    void passedPagesAreNotDecoded();
    void removedPageEndsPaging_data();
    void removedPageEndsPaging();
    void pageTextFollowsThePage();
    void reopeningStartsAtPageOne();
    void vanishedPictureDuringUndoKeepsWindowUsable();
    void storyViewerRefusesUnload();
};

void PagingTest::nextToTheLastPage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<int>>("pictures");
    QTest::addColumn<QString>("broken");   // an existing file that is no picture
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("lastPage");

    QTest::newRow("14 pages") << "Form4" << range(1, 14) << "" << 13 << 14;
    QTest::newRow("story viewer") << "Form3" << range(1, 14) << "" << 13 << 14;
    QTest::newRow("gap after 5") << "Form9" << (range(1, 5) + range(7, 14)) << "" << 4 << 5;
    QTest::newRow("undecodable 4") << "Form15" << range(1, 14) << "2streich-4.jpg" << 2 << 3;
    QTest::newRow("single picture") << "Form10" << QList<int>{1} << "" << 1 << 1;
}

// Next until the arrow hides: it hides exactly on the press that reaches the
// last page, every press counts, and the window stays on the last page.
void PagingTest::nextToTheLastPage()
{
    QFETCH(QString, window);
    QFETCH(QList<int>, pictures);
    QFETCH(QString, broken);
    QFETCH(int, presses);
    QFETCH(int, lastPage);

    TestEnv env;
    G().Streich = 1;
    makeStory(env, 2, pictures);
    if (!broken.isEmpty())
        TestEnv::writeBytes(env.programDir + "/Bilder/" + broken, "no picture here");
    PageWindow& w = pageWindow(window);
    openWindow(w);
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());

    for (int i = 1; i <= presses; ++i) {
        QVERIFY2(!w.Command3->isHidden(), qPrintable(QString("next hidden before press %1").arg(i)));
        w.Command3_Click();
    }
    QVERIFY(w.Command3->isHidden());
    QCOMPARE(int(G().Bildnummer), lastPage);
    QCOMPARE(int(G().BetrachteteSeiten), presses);
    QVERIFY(w.Image1->pictureFile().endsWith(QString("2streich-%1.jpg").arg(lastPage)));
    QVERIFY(!w.Image1->isHidden());
    QCOMPARE(w.Command1->isHidden(), lastPage == 1);
}

void PagingTest::previousBackToTheFirstPage()
{
    TestEnv env;
    makeStory(env, 1, range(1, 4));
    Form5& w = Forms::get<Form5>();
    openWindow(w);
    w.Command3_Click();
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 3);
    QVERIFY(!w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());

    w.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QVERIFY(!w.Command1->isHidden());
    w.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 1);
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    QVERIFY(w.Image1->pictureFile().endsWith("1streich-1.jpg"));
    // Previous never counts.
    QCOMPARE(int(G().BetrachteteSeiten), 2);
}

void PagingTest::secondStoryUsesItsOwnPictures()
{
    TestEnv env;
    G().Streich = 3;
    for (int n = 1; n <= 3; ++n)
        makePicture(env, QString("p%1.jpg").arg(n));
    makeStory(env, 4, range(1, 6)); // the episode's pictures must not matter
    Form23& w = Forms::get<Form23>();
    openWindow(w);
    for (int i = 0; i < 3; ++i)
        w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 3);
    QVERIFY(w.Command3->isHidden());
    QVERIFY(w.Image1->pictureFile().endsWith("/p3.jpg"));
    w.Command1_Click();
    w.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 1);
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    QVERIFY(w.Image1->pictureFile().endsWith("/p1.jpg"));
}

void PagingTest::pageStepStopsTheSound()
{
    TestEnv env;
    makeStory(env, 1, range(1, 3));
    Form16& w = Forms::get<Form16>();
    openWindow(w);
    G().Tonlaeuft = True;
    w.Command3_Click();
    QCOMPARE(G().Tonlaeuft, False);
    G().Tonlaeuft = True;
    w.Command1_Click();
    QCOMPARE(G().Tonlaeuft, False);
}

// The probe loads the page beyond into Form3.Picture1 and leaves Bildnummer
// alone; its picture and the two after it are decoded in the background
// meanwhile, so the next step shows it without decoding again.
void PagingTest::probeGoesIntoStoryViewerAndIsDecodedAhead()
{
    TestEnv env;
    makeStory(env, 1, range(1, 6));
    Form4& w = Forms::get<Form4>();
    openWindow(w);
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    PictureBox* probe = Forms::get<Form3>().Picture1;
    QVERIFY(probe->isHidden());
    QVERIFY(probe->pictureFile().endsWith("1streich-3.jpg"));
    QCOMPARE(probe->naturalSize(), QSize(40, 30));
    w.Image1->picture();
    Pictures::settle();
    const int decodes = Pictures::decodeCount();
    w.Command3_Click();
    QVERIFY(w.Image1->pictureFile().endsWith("1streich-3.jpg"));
    QVERIFY(!w.Image1->picture().isNull());
    Pictures::settle();
    QCOMPARE(Pictures::decodeCount(), decodes + 1); // only page 6, the new one three ahead
    QVERIFY(probe->pictureFile().endsWith("1streich-4.jpg"));
}

// A step whose picture is still decoding returns at once; the box goes on
// showing the page before until the decode is done, then shows the new one.
void PagingTest::turnShowsThePageBeforeUntilDecoded()
{
    TestEnv env;
    makeStory(env, 1, range(1, 4));
    Form4& w = Forms::get<Form4>();
    openWindow(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Image1->repaint();
    QVERIFY(w.Image1->paintedFile().endsWith("1streich-1.jpg"));
    Pictures::clear(); // the pages ahead are not decoded yet

    Pictures::holdDecodes(true);
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QVERIFY(w.Image1->pictureFile().endsWith("1streich-2.jpg"));
    w.Image1->repaint();
    QVERIFY(w.Image1->paintedFile().endsWith("1streich-1.jpg"));

    Pictures::holdDecodes(false);
    QTRY_VERIFY(w.Image1->paintedFile().endsWith("1streich-2.jpg"));
    QCOMPARE(w.Image1->picture().size(), w.Image1->size());
}

// Paging on faster than the decoder: the pages passed by are not decoded,
// only the page reached and the three ahead of it.
void PagingTest::passedPagesAreNotDecoded()
{
    TestEnv env;
    makeStory(env, 1, range(1, 10));
    Form4& w = Forms::get<Form4>();
    Pictures::holdDecodes(true);
    openWindow(w);
    w.Image1->picture();
    const int decodes = Pictures::decodeCount();
    for (int i = 0; i < 3; ++i)
        w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 4);
    Pictures::holdDecodes(false);
    Pictures::settle();
    QCOMPARE(Pictures::decodeCount(), decodes + 4);
    w.Image1->picture();
    w.Command3_Click();
    w.Image1->picture();
    w.Command3_Click();
    w.Image1->picture();
    Pictures::settle();
    // Pages 5 to 7 were ready; only 8 and 9 came in as they got three ahead.
    QCOMPARE(Pictures::decodeCount(), decodes + 6);
}

// A large picture is decoded at the size of its box, not at its own.
void PagingTest::pictureDecodedAtShownSize()
{
    TestEnv env;
    makePicture(env, "1streich-1.jpg", 2000, 1500);
    makePicture(env, "1streich-2.jpg", 2000, 1500);
    Form4& w = Forms::get<Form4>();
    openWindow(w);
    QCOMPARE(w.Image1->naturalSize(), QSize(2000, 1500));
    const QSize shown = w.Image1->size();
    QVERIFY(shown.width() < 2000 && shown.height() < 1500);
    QCOMPARE(w.Image1->picture().size(), shown);
}

void PagingTest::removedPageEndsPaging_data()
{
    QTest::addColumn<QList<int>>("path");   // pages paged through before the removal (from 1)
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("stays");

    QTest::newRow("page beyond, probed") << QList<int>{2} << 3 << 2;
    QTest::newRow("page seen before") << QList<int>{2, 3, 4, 3, 2} << 3 << 2;
    QTest::newRow("last page seen before") << QList<int>{2, 3, 4, 3} << 4 << 3;
}

// A picture removed during the run is no page any more: paging stops before
// it, however often it was shown or decoded.
void PagingTest::removedPageEndsPaging()
{
    QFETCH(QList<int>, path);
    QFETCH(int, removed);
    QFETCH(int, stays);

    TestEnv env;
    makeStory(env, 1, range(1, 5));
    Form4& w = Forms::get<Form4>();
    openWindow(w);
    for (int page : path) {
        if (page > G().Bildnummer)
            w.Command3_Click();
        else
            w.Command1_Click();
        w.Image1->picture();
        QCOMPARE(int(G().Bildnummer), page);
    }
    Pictures::settle();
    QVERIFY(QFile::remove(env.programDir + QString("/Bilder/1streich-%1.jpg").arg(removed)));
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), stays);
    QVERIFY(w.Command3->isHidden());
    QVERIFY(w.Image1->pictureFile().endsWith(QString("1streich-%1.jpg").arg(stays)));
}

void PagingTest::pageTextFollowsThePage()
{
    TestEnv env;
    makeStory(env, 1, range(1, 3));
    Form4& w = Forms::get<Form4>();
    openWindow(w, {"eins", "", "zwei", "", "drei", ""});
    QCOMPARE(w.RichTextBox1->Text(), QString("eins"));
    w.Command3_Click();
    QCOMPARE(w.RichTextBox1->Text(), QString("zwei"));
    w.Command3_Click();
    w.Command3_Click(); // no page 4: stays on 3
    QCOMPARE(w.RichTextBox1->Text(), QString("drei"));
    w.Command1_Click();
    QCOMPARE(w.RichTextBox1->Text(), QString("zwei"));
}

void PagingTest::reopeningStartsAtPageOne()
{
    TestEnv env;
    makeStory(env, 1, range(1, 5));
    Form3& w = Forms::get<Form3>();
    openWindow(w);
    w.Command3_Click();
    w.Command3_Click();
    w.Command6_Click();
    QVERIFY(!w.isVisible());
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());

    openWindow(w);
    QCOMPARE(int(G().Bildnummer), 1);
    QVERIFY(w.Image1->pictureFile().endsWith("1streich-1.jpg"));
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
}

// Pictures 1 and 2 vanish while page 2 is shown: previous cannot load page 1
// and the undo cannot load page 2 again. The window keeps page 2 on screen,
// hides the dead arrow and goes on paging forward.
void PagingTest::vanishedPictureDuringUndoKeepsWindowUsable()
{
    TestEnv env;
    makeStory(env, 1, range(1, 3));
    Form4& w = Forms::get<Form4>();
    openWindow(w, {"eins", "", "zwei", "", "drei", ""});
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    const qint64 shown = w.Image1->picture().cacheKey();

    QFile::remove(env.programDir + "/Bilder/1streich-1.jpg");
    QFile::remove(env.programDir + "/Bilder/1streich-2.jpg");
    Pictures::clear();
    w.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QCOMPARE(w.Image1->picture().cacheKey(), shown);
    QVERIFY(!w.Image1->isHidden());
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    QCOMPARE(w.RichTextBox1->Text(), QString("zwei"));

    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 3);
    QVERIFY(w.Command3->isHidden());
    QCOMPARE(w.RichTextBox1->Text(), QString("drei"));
}

void PagingTest::storyViewerRefusesUnload()
{
    TestEnv env;
    Form3& w = Forms::get<Form3>();
    QVERIFY(!Forms::unload("Form3"));
    QCOMPARE(&Forms::get<Form3>(), &w);
    QVERIFY(w.Picture1 != nullptr);
}

QTEST_MAIN(PagingTest)
#include "tst_paging.moc"
