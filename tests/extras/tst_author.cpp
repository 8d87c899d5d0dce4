// The author's page: filled from its two content files, laid out beside
// each other under the picture, the poem centred, the beetle's hint.

#include "extras/form18.h"
#include "selection/launcher.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QTextBlock>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class AuthorTest : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void page();
    void hintAndBack();
};

void AuthorTest::layout()
{
    const AuthorLayout l = authorLayout(15360, 11520, 3825, 4380, 345);
    QCOMPARE(l.imageTop, 300.0);
    QCOMPARE(l.lifeLeft, 1152.0);
    QCOMPARE(l.lifeLeft + l.lifeWidth, 7296.0);
    QCOMPARE(l.poemLeft, 8064.0);
    QCOMPARE(l.poemLeft + l.poemWidth, 14208.0);
    QCOMPARE(l.lifeTop, 5080.0);
    QCOMPARE(l.poemTop, 5080.0);
    QCOMPARE(l.lifeTop + l.lifeHeight, 11020.0);
    QCOMPARE(l.poemTop + l.poemHeight, 11020.0);
    // The picture's right edge lines up with the poem's.
    QCOMPARE(l.imageLeft + 3825, 14208.0);
    QCOMPARE(l.beetleTop, 5080.0 - 345);
}

void AuthorTest::page()
{
    TestEnv env;
    // The life story's last line has no line end; the poem has empty lines.
    TestEnv::writeBytes(env.programDir + "/Listen/GRLebenslauf.txt", "Geboren 1832\r\nGestorben 1908");
    TestEnv::writeBytes(env.programDir + "/Listen/Gedicht.txt", "Erste Zeile\r\nZweite Zeile\r\n\r\nDritte Zeile\r\n");
    const auto life = loadBoxText(env.programDir + "/Listen/GRLebenslauf.txt", nullptr);
    const auto poem = loadBoxText(env.programDir + "/Listen/Gedicht.txt", nullptr);
    QVERIFY(life && poem);
    Form18& w = Forms::get<Form18>();
    QVERIFY(w.RichTextBox1->isHidden());
    w.RichTextBox1->setText(*life);
    w.RichTextBox2->setText(*poem);
    w.ShowModal();
    QCOMPARE(w.RichTextBox1->Text(), QStringLiteral("Geboren 1832\r\nGestorben 1908\r\n"));
    QCOMPARE(w.RichTextBox2->Text(), QStringLiteral("Erste Zeile\r\nZweite Zeile\r\n\r\nDritte Zeile\r\n"));
    QVERIFY(w.Image1->isVisible() && w.RichTextBox1->isVisible() && w.RichTextBox2->isVisible());

    // Every line of the poem centred, empty ones included; the life story not.
    for (QTextBlock b = w.RichTextBox2->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.blockFormat().alignment() & Qt::AlignHCenter);
    QVERIFY(!(w.RichTextBox1->document()->begin().blockFormat().alignment() & Qt::AlignHCenter));
    QCOMPARE(w.RichTextBox2->SelStart(), 0);
    QCOMPARE(w.RichTextBox2->SelLength(), 0);

    const AuthorLayout l = authorLayout(w.ScaleWidth(), w.ScaleHeight(), twWidth(w.Image1), twHeight(w.Image1), twHeight(w.Kaefer));
    QCOMPARE(w.RichTextBox1->geometry(), QRect(toPixels(l.lifeLeft), toPixels(l.lifeTop), toPixels(l.lifeWidth), toPixels(l.lifeHeight)));
    QCOMPARE(w.RichTextBox2->x(), toPixels(l.poemLeft));
    QCOMPARE(w.Image1->pos(), QPoint(toPixels(l.imageLeft), 20));
    QCOMPARE(w.Image1->size(), QSize(255, 292));
    QCOMPARE(w.Command6->pos(), QPoint(toPixels(200), toPixels(200)));
    // The beetle sits on the life story's top edge at its design place.
    QCOMPARE(w.Kaefer->x(), toPixels(4200));
    QCOMPARE(w.Kaefer->geometry().bottom() + 1, w.RichTextBox1->y());
}

void AuthorTest::hintAndBack()
{
    TestEnv env;
    test::FakeAudio audio;
    audio.install();
    Form18& w = Forms::get<Form18>();
    w.ShowModal();
    env.random.queue = {0.0f, 0.999f};
    w.Kaefer_Click();
    QCOMPARE(w.Kaefer->x(), w.RichTextBox1->x());
    w.Kaefer_Click();
    QVERIFY(w.Kaefer->geometry().right() <= w.RichTextBox1->geometry().right() + 1);
    QCOMPARE(audio.played, QStringList({env.programDir + "/Toene/LT/E1.mp3", env.programDir + "/Toene/LT/E1.mp3"}));
    QCOMPARE(G().Tonlaeuft, True);
    w.Command6_Click();
    QVERIFY(w.isHidden());
    QVERIFY(audio.current()->stopped);
    QCOMPARE(G().Tonlaeuft, False);
}

QTEST_MAIN(AuthorTest)
#include "tst_author.moc"
