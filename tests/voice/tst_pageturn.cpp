#include "reading/fixture.h"
#include "support/testenv.h"
#include "voice/parts.h"
#include "shared/platform/pictures.h"

#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {
// A story window's arrows and pictures on a bare window, episode 1 with
// these pictures, shown on page `from`.
struct Controls {
    TestEnv env;
    QWidget window;
    PictureBox* picture = new PictureBox(&window);
    PictureBox* probe = new PictureBox(&window);
    Button* previous = new Button(QString(), &window);
    Button* next = new Button(QString(), &window);
    Button* play = new Button(QString(), &window);

    Controls(const QList<int>& pictures, int from)
    {
        G().Streich = 0;
        makeStory(env, 1, pictures);
        window.show();
        picture->LoadPicture(voice::storyPicture(from));
        G().Bildnummer = int16_t(from);
    }
};
} // namespace

// The arrows of the story windows, on a bare set of controls.
class PageTurnTest : public QObject {
    Q_OBJECT
private slots:
    void turn_data();
    void turn();
    void pagingOnFindsItsPicturesDecoded();
};

void PageTurnTest::turn_data()
{
    QTest::addColumn<QList<int>>("pictures");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("d");
    QTest::addColumn<bool>("playEnabled");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("turned"); // the arrow towards the end stays
    QTest::addColumn<bool>("arrived"); // a new page came: the arrow back shows

    QTest::newRow("next, more follow") << range(1, 4) << 2 << +1 << true << 3 << true << true;
    QTest::newRow("previous, more before") << range(1, 4) << 3 << -1 << true << 2 << true << true;
    QTest::newRow("next onto the last") << range(1, 3) << 2 << +1 << true << 3 << false << true;
    QTest::newRow("previous onto the first") << range(1, 3) << 2 << -1 << true << 1 << false << true;
    // Choosing a classmate puts page 1 in place this way.
    QTest::newRow("previous from the first") << range(1, 3) << 1 << -1 << true << 1 << false << false;
    QTest::newRow("single picture") << QList<int>{1} << 1 << +1 << true << 1 << false << false;
    QTest::newRow("next before a gap") << QList<int>{1, 2, 4} << 1 << +1 << true << 2 << false << true;
    QTest::newRow("next into a gap") << QList<int>{1, 2, 4} << 2 << +1 << true << 2 << false << false;
    QTest::newRow("play disabled keeps no focus") << range(1, 3) << 2 << +1 << false << 3 << false << true;
}

void PageTurnTest::turn()
{
    QFETCH(QList<int>, pictures);
    QFETCH(int, from);
    QFETCH(int, d);
    QFETCH(bool, playEnabled);
    QFETCH(int, page);
    QFETCH(bool, turned);
    QFETCH(bool, arrived);

    Controls c(pictures, from);
    auto* other = new Button(QString(), &c.window);
    other->show();
    c.play->setEnabled(playEnabled);
    other->setFocus();
    PictureBox* picture = c.picture;
    Button *previous = c.previous, *next = c.next, *play = c.play;
    Button* towards = d > 0 ? next : previous;
    Button* away = d > 0 ? previous : next;
    away->hide();

    QStringList placed;
    const voice::PageTurn t{picture, c.probe, previous, next, play, [&] {
                                placed << picture->pictureFile();
                                picture->show();
                            }};
    QCOMPARE(voice::turnPage(t, d), turned);

    QCOMPARE(G().Bildnummer, int16_t(page));
    const QString shown = voice::storyPicture(page);
    QCOMPARE(picture->pictureFile(), shown);
    QVERIFY(!placed.isEmpty());
    QCOMPARE(placed.last(), shown); // laid out for the picture it shows
    QVERIFY(picture->isVisible());
    QCOMPARE(towards->isVisible(), turned);
    QCOMPARE(away->isVisible(), arrived);
    QCOMPARE(c.window.focusWidget() == play, !turned && playEnabled);
}

// A turn has the pages ahead decoded in the background, so the next turn's
// picture is not decoded by the paint; at the last page, those back.
void PageTurnTest::pagingOnFindsItsPicturesDecoded()
{
    Controls c(range(1, 6), 1);
    PictureBox* picture = c.picture;
    picture->picture();
    const voice::PageTurn t{picture, c.probe, c.previous, c.next, c.play, [&] { picture->show(); }};
    const auto shownFromCache = [&] {
        Pictures::settle();
        const int decodes = Pictures::decodeCount();
        picture->picture();
        return Pictures::decodeCount() == decodes;
    };

    QVERIFY(voice::turnPage(t, +1));
    QVERIFY(voice::turnPage(t, +1));
    QCOMPARE(int(G().Bildnummer), 3);
    QVERIFY(shownFromCache());
    QVERIFY(voice::turnPage(t, +1));
    QVERIFY(shownFromCache());
    QVERIFY(voice::turnPage(t, +1));
    QVERIFY(!voice::turnPage(t, +1));
    QCOMPARE(int(G().Bildnummer), 6);
    QVERIFY(shownFromCache());
    Pictures::clear();
    picture->picture();
    const int decodes = Pictures::decodeCount();
    QVERIFY(!voice::turnPage(t, +1)); // stays on the last page: the pages back are fetched
    Pictures::settle();
    QCOMPARE(Pictures::decodeCount(), decodes + 4); // the last page, loaded again, and three back
    QVERIFY(voice::turnPage(t, -1));
    QVERIFY(shownFromCache());
}

QTEST_MAIN(PageTurnTest)
#include "tst_pageturn.moc"
