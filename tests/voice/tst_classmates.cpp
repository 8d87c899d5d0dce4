#include "reading/fixture.h"
#include "selection/form2.h"
#include "startup/mp3player.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"
#include "voice/form13.h"
#include "voice/form14.h"
#include "voice/layout.h"

#include <QtTest>

using namespace zpb;
using namespace zpb::test;

class ClassmatesTest : public QObject {
    Q_OBJECT
private slots:
    void chainWithSilentPage();
    void arrowsAndStop();
    void playOnLastPage();
    void hiddenChainStops();
    void presentation();
    void pictureFits_data();
    void pictureFits();
};

namespace {
struct Story {
    TestEnv env;
    FakeAudio audio;
    Story(int pages)
    {
        env.makeDataFolder();
        audio.needFile = true; // a missing recording cannot be played
        audio.install();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
        G().Streich = 0;
        G().Tonordner = "S1";
        G().Streichtitel = "Erster Streich";
        G().Spielstand = Ausgangszustand();
        makeStory(env, 1, range(1, pages));
    }
    // The windows go before the fakes they may still call.
    ~Story() { Forms::unloadAll(true); }
    QString take(const QString& name, int page) const
    {
        return env.dataDir + QString("/Sound/S1/Klasse 1_%1_ES%2.WAV").arg(name).arg(page);
    }
    void record(const QString& name, const QList<int>& pages)
    {
        for (int p : pages)
            TestEnv::writeBytes(take(name, p), "RIFF");
    }
    // The sound service notices that the current sound has ended.
    void soundEnds()
    {
        audio.complete();
        Forms::get<mp3player>().MusicTimer_Timer();
    }
    Form14& openClassmates()
    {
        Form14& w = Forms::get<Form14>();
        w.Image1->LoadPicture(env.programDir + "/Bilder/1streich-1.jpg");
        G().Bildnummer = 1;
        w.List2->Clear();
        w.List2->AddItem("Mira");
        w.ShowModal();
        return w;
    }
};
} // namespace

void ClassmatesTest::chainWithSilentPage()
{
    Story s(4);
    s.record("Mira", {1, 2, 4}); // page 3 has no recording
    Form14& w = s.openClassmates();
    QVERIFY(w.Command2->isHidden());
    w.List2->setListIndex(0);
    QCOMPARE(w.AndererName, QString("Mira"));
    QVERIFY(!w.Command2->isHidden());
    QVERIFY(w.Image1->isHidden()); // the list is still there
    QVERIFY(w.Command1->isHidden());
    QVERIFY(w.windowTitle().endsWith("Erster Streich - Jeppo hört Mira zu"));

    w.Command2_Click();
    QVERIFY(w.List2->isHidden());
    QVERIFY(w.Command6->isHidden());
    QVERIFY(!w.Image1->isHidden());
    QVERIFY(w.Timer1->isActive());
    w.Timer1_Timer(); // still playing: nothing
    QCOMPARE(G().Bildnummer, int16_t(1));
    for (int i = 0; i < 10 && w.Timer1->isActive(); ++i) {
        s.soundEnds();
        w.Timer1_Timer();
    }
    QVERIFY(!w.Timer1->isActive());
    QCOMPARE(s.audio.played, (QStringList{s.take("Mira", 1), s.take("Mira", 2), s.take("Mira", 4)}));
    QCOMPARE(G().Bildnummer, int16_t(4));
    QCOMPARE(G().BetrachteteSeiten, int16_t(4));
    QCOMPARE(G().Tonlaeuft, False);
}

void ClassmatesTest::arrowsAndStop()
{
    Story s(4);
    s.record("Mira", {1, 2, 3, 4});
    Form14& w = s.openClassmates();
    w.List2->setListIndex(0);
    w.Command2_Click();
    w.Command3_Click(); // next during the chain: sound and chain stop
    QVERIFY(!w.Timer1->isActive());
    QCOMPARE(G().Tonlaeuft, False);
    QCOMPARE(G().Bildnummer, int16_t(2));
    w.Command4_Click(); // back to the list
    QVERIFY(!w.List2->isHidden());
    QVERIFY(!w.Command6->isHidden());
    QVERIFY(w.Image1->isHidden());
    QVERIFY(!w.Command2->isHidden());
    w.Command2_Click(); // play goes on from the page where the child stopped
    QCOMPARE(s.audio.played.last(), s.take("Mira", 2));
    w.Command4_Click();
    G().Uebung = 14;
    G().Spielstand[0][14][0] = 1;
    w.Command6_Click();
    QVERIFY(w.isHidden());
    QVERIFY(w.Command2->isHidden());
    QCOMPARE(G().Spielstand[0][14][0], int16_t(2)); // graded: the list had a name
}

void ClassmatesTest::playOnLastPage()
{
    Story s(2);
    s.record("Mira", {1, 2});
    Form14& w = s.openClassmates();
    w.List2->setListIndex(0);
    w.Command3_Click();
    QVERIFY(w.Ende);
    w.Command2_Click();
    for (int i = 0; i < 5 && w.Timer1->isActive(); ++i) {
        s.soundEnds();
        w.Timer1_Timer();
    }
    QCOMPARE(s.audio.played, (QStringList{s.take("Mira", 2), s.take("Mira", 2)}));
    QVERIFY(!w.Timer1->isActive());
}

void ClassmatesTest::hiddenChainStops()
{
    Story s(3);
    s.record("Mira", {1, 2, 3});
    Form14& w = s.openClassmates();
    w.List2->setListIndex(0);
    w.Command2_Click();
    QVERIFY(w.Timer1->isActive());
    s.soundEnds();
    w.Hide(); // taken off the screen by another way than its own buttons
    QVERIFY(!w.Timer1->isActive());
    QTest::qWait(1300); // a hidden window plays nothing from the data folder
    QCOMPARE(s.audio.played, QStringList{s.take("Mira", 1)});
}

void ClassmatesTest::presentation()
{
    Story s(3);
    s.record("Jeppo", {1, 3});
    Form13& w = Forms::get<Form13>();
    w.Image1->LoadPicture(s.env.programDir + "/Bilder/1streich-1.jpg");
    G().Bildnummer = 1;
    w.ShowModal();
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    w.Command2_Click();
    w.Command2_Click(); // twice: the recording starts again
    QCOMPARE(s.audio.played, (QStringList{s.take("Jeppo", 1), s.take("Jeppo", 1)}));
    QVERIFY(s.audio.sounds[0]->stopped);
    w.Command3_Click();
    w.Command2_Click(); // page 2 has none: nothing plays, the window goes on
    QCOMPARE(s.audio.played.size(), 2);
    QCOMPARE(G().Tonlaeuft, False);
    w.Command3_Click();
    QVERIFY(w.Command3->isHidden());
    w.Command2_Click();
    QCOMPARE(s.audio.played.last(), s.take("Jeppo", 3));
    w.Command6_Click(); // leaving stops it, without grading
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(s.audio.current()->stopped);
    QVERIFY(w.isHidden());
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    QVERIFY(!w.Image3->hasPicture());
}

void ClassmatesTest::pictureFits_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("top");
    // H 16200: pictures up to 15000 high stay; "zurück" ends at 1295.
    QTest::newRow("fits") << 6000.0 << 4000.0 << 16200.0 << 4000.0 << 6000.0 << 8100 - 2000 - 1620.0;
    // Tall: cut to H - 1200 (divisor the height less 1200), then its top moved below "zurück".
    QTest::newRow("tall") << 6000.0 << 16200.0 << 16200.0 << 12485.0 << 4994.0 << 1495.0;
    // Small window: a tall picture is moved below "zurück" keeping its bottom.
    QTest::newRow("small window") << 3000.0 << 2000.0 << 3000.0 << 605.0 << 2268.75 << 1495.0;
    QTest::newRow("window lower than the margin") << 3000.0 << 1000.0 << 1000.0 << 0.0 << 0.0 << 1495.0;
}

void ClassmatesTest::pictureFits()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, H);
    QFETCH(double, height);
    QFETCH(double, width);
    QFETCH(double, top);
    const voice::Box b = voice::presentationPicture(w, h, 28800, H, 1295);
    QCOMPARE(b.top, top);
    QVERIFY(std::abs(b.height - height) < 1e-6);
    if (width > 0)
        QVERIFY(std::abs(b.width - width) < 1e-6);
    QVERIFY(std::isfinite(b.width));
}

QTEST_MAIN(ClassmatesTest)
#include "tst_classmates.moc"
