#include "fakes.h"
#include "reading/fixture.h"
#include "selection/form2.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"
#include "voice/form6.h"
#include "voice/frmvolume.h"
#include "voice/layout.h"
#include "voice/recordings.h"

#include <QtTest>

using namespace zpb;
using namespace zpb::test;

class Form6Test : public QObject {
    Q_OBJECT
private slots:
    void recordingPath_data();
    void recordingPath();
    void takeCycle();
    void takeLimit();
    void pageTurnLosesTake();
    void leavingDuringTake();
    void takeDeletesOnlyThatPage();
    void takeWithUnsafeName();
    void playback();
    void paging();
    void singlePicture();
    void layout_data();
    void layout();
    void volumeButton();
};

namespace {
struct Recording {
    TestEnv env;
    FakeRecorderHub rec;
    FakeAudio audio;
    Recording(int pages = 3)
    {
        env.makeDataFolder();
        rec.install();
        audio.install();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
        G().Streich = 1;
        G().Tonordner = "S2";
        G().Spielstand = Ausgangszustand();
        makeStory(env, 2, range(1, pages));
    }
    // The windows go before the fakes they may still call.
    ~Recording() { Forms::unloadAll(true); }
    Form6& open()
    {
        Form6& w = Forms::get<Form6>();
        w.Image1->LoadPicture(env.programDir + "/Bilder/2streich-1.jpg");
        G().Bildnummer = 1;
        w.ShowModal();
        return w;
    }
    QString page(int n) const { return env.dataDir + QString("/Sound/S2/Klasse 1_Jeppo_ES%1.WAV").arg(n); }
};
} // namespace

void Form6Test::recordingPath_data()
{
    QTest::addColumn<QString>("klasse");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("path");
    QTest::newRow("page 7") << "3b" << "Mira" << "S1" << 7 << "/Sound/S1/3b_Mira_ES7.WAV";
    QTest::newRow("blanks and underscore") << "Klasse 1" << "Ole_K" << "S7" << 15 << "/Sound/S7/Klasse 1_Ole_K_ES15.WAV";
    QTest::newRow("a name with a separator") << "Klasse 1" << "../x" << "S1" << 1 << "";
    QTest::newRow("a group with a separator") << "a/b" << "Mira" << "S1" << 1 << "";
}

void Form6Test::recordingPath()
{
    QFETCH(QString, klasse);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(int, page);
    QFETCH(QString, path);
    TestEnv env;
    G().Speicherpfad = env.dataDir;
    G().Klasse = klasse;
    G().Spielername = name;
    G().Tonordner = folder;
    G().Bildnummer = int16_t(page);
    Form6& w = Forms::get<Form6>();
    w.Timer1_Timer();
    QCOMPARE(G().Tondatei, path.isEmpty() ? QString() : env.dataDir + path);
    QVERIFY(!w.Command2->isEnabled());
}

void Form6Test::takeCycle()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "old take");
    Form6& w = t.open();
    w.Timer1_Timer();
    QVERIFY(w.Command2->isEnabled());

    w.Command4_Click(); // start
    QCOMPARE(w.Command4->property("Tag").toString(), QString("1"));
    QCOMPARE(w.Command4->toolTip(), QString("STOPP und speichern"));
    QVERIFY(w.Timer2->isActive());
    QCOMPARE(w.Timer2->interval(), 30000);
    QVERIFY(!QFile::exists(t.page(1))); // the old take is gone at once
    QCOMPARE(t.rec.commands(), (QStringList{"stop", "close", "open", "record"}));
    QCOMPARE(t.rec.log[2], "open " + t.page(1));
    QCOMPARE(G().Tondatei, t.page(1));
    w.Timer1_Timer();
    QVERIFY(!w.Command2->isEnabled());

    t.rec.log.clear();
    w.Command4_Click(); // stop and save
    QCOMPARE(t.rec.commands(), (QStringList{"stop", "save", "close"}));
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QCOMPARE(w.Command4->toolTip(), QString("Aufnahme starten"));
    QVERIFY(!w.Timer2->isActive());
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("RIFF take"));
    w.Timer1_Timer();
    QVERIFY(w.Command2->isEnabled());
    QCOMPARE(G().RichtigeLoesungen, int16_t(1));
}

void Form6Test::takeLimit()
{
    Recording t;
    Form6& w = t.open();
    w.Command4_Click();
    t.rec.log.clear();
    w.Timer2_Timer(); // 30 s after the take began
    QCOMPARE(t.rec.commands(), (QStringList{"stop", "save", "close"}));
    QVERIFY(!w.Timer2->isActive());
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QCOMPARE(w.Command4->toolTip(), QString("Aufnahme starten"));
    QVERIFY(QFile::exists(t.page(1)));
    QCOMPARE(G().RichtigeLoesungen, int16_t(1)); // counted once, at its start
}

void Form6Test::pageTurnLosesTake()
{
    Recording t;
    Form6& w = t.open();
    w.Command4_Click();
    w.Command3_Click(); // the arrow closes the device: the take is lost
    QCOMPARE(G().Bildnummer, int16_t(2));
    QVERIFY(!QFile::exists(t.page(1)));
    QCOMPARE(w.Command4->property("Tag").toString(), QString("1")); // still "STOPP"
    QVERIFY(w.Timer2->isActive());
    t.rec.log.clear();
    w.Command4_Click(); // back to the microphone, nothing saved
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QVERIFY(!QFile::exists(t.page(1)));
    QVERIFY(!QFile::exists(t.page(2)));
    QVERIFY(!t.rec.commands().contains("record"));
    w.Command4_Click(); // the next click records page 2
    QVERIFY(t.rec.log.contains("open " + t.page(2)));
    QCOMPARE(t.rec.commands().last(), QString("record"));
}

void Form6Test::leavingDuringTake()
{
    Recording t;
    G().Uebung = 10;
    G().Spielstand[1][10][0] = 1;
    Form6& w = t.open();
    w.Command4_Click();
    t.rec.log.clear();
    w.Command6_Click();
    QVERIFY(w.isHidden());
    QCOMPARE(t.rec.commands(), QStringList{"close"});
    QVERIFY(w.Timer2->isActive()); // left alone
    t.open();
    QCOMPARE(w.Command4->property("Tag").toString(), QString("1"));
    w.Timer2_Timer(); // 30 s after the take began
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QVERIFY(!QFile::exists(t.page(1)));
}

void Form6Test::takeDeletesOnlyThatPage()
{
    Recording t;
    const QString dir = t.env.dataDir + "/Sound/S2/";
    for (const char* f : {"Klasse 1_Jeppo_ES1.wav", "klasse 1_jeppo_es1.WAV", "Klasse 1_Jeppo_ES11.WAV",
                          "Klasse 1_Jeppo_ES1.WAV.bak", "Klasse 1_Mira_ES1.WAV"})
        TestEnv::writeBytes(dir + f, "x");
    Form6& w = t.open();
    w.Command4_Click();
    const QStringList left = QDir(dir).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, (QStringList{"Klasse 1_Jeppo_ES1.WAV.bak", "Klasse 1_Jeppo_ES11.WAV", "Klasse 1_Mira_ES1.WAV"}));
}

void Form6Test::takeWithUnsafeName()
{
    Recording t;
    G().Spielername = "../Jeppo";
    TestEnv::writeBytes(t.env.dataDir + "/Sound/Jeppo_ES1.WAV", "x");
    Form6& w = t.open();
    w.Command4_Click();
    QVERIFY(QFile::exists(t.env.dataDir + "/Sound/Jeppo_ES1.WAV"));
    w.Command4_Click();
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
}

void Form6Test::playback()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "take");
    Form6& w = t.open();
    G().Tonlaeuft = True; // a sound of the sound service is not stopped
    w.Command2_Click();
    QCOMPARE(t.rec.commands(), (QStringList{"stop", "close", "open", "play"}));
    QCOMPARE(G().RichtigeLoesungen, int16_t(1));
    QCOMPARE(G().Tonlaeuft, True);
    G().Tonlaeuft = False;
}

void Form6Test::paging()
{
    Recording t(3);
    Form6& w = t.open();
    QVERIFY(w.Command1->isHidden());
    w.Command3_Click();
    QCOMPARE(G().Bildnummer, int16_t(2));
    QVERIFY(!w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
    w.Command3_Click();
    QCOMPARE(G().Bildnummer, int16_t(3));
    QVERIFY(w.Command3->isHidden()); // the last page hides the arrow at once
    QCOMPARE(G().BetrachteteSeiten, int16_t(2));
    QVERIFY(w.Image1->pictureFile().endsWith("2streich-3.jpg"));
    w.Command1_Click();
    w.Command1_Click();
    QCOMPARE(G().Bildnummer, int16_t(1));
    QVERIFY(w.Command1->isHidden());
    QCOMPARE(G().BetrachteteSeiten, int16_t(2)); // back counts nothing
    w.Command6_Click();
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
}

void Form6Test::singlePicture()
{
    Recording t(1);
    Form6& w = t.open();
    w.Command3_Click();
    QCOMPARE(G().Bildnummer, int16_t(1));
    QVERIFY(w.Command3->isHidden());
    QCOMPARE(G().BetrachteteSeiten, int16_t(1));
}

void Form6Test::layout_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("height");
    // The button row's top at 14000: the picture's bottom may reach 13600.
    QTest::newRow("tall picture: L - 200") << 9000.0 << 15000.0 << 28800.0 << 16200.0 << 13400.0;
    QTest::newRow("fits and clear of zurück") << 6000.0 << 4000.0 << 28800.0 << 16200.0 << 4000.0;
    // Wide: too close to "zurück" (right edge 1775), shrunk in 200-twip steps from L.
    QTest::newRow("wide picture shrinks in steps") << 27000.0 << 6000.0 << 28800.0 << 16200.0 << 5400.0;
    // No height would clear it: the steps end instead of running forever.
    QTest::newRow("window too narrow ends") << 9000.0 << 3000.0 << 3000.0 << 16200.0 << 200.0;
    QTest::newRow("window lower than the buttons") << 9000.0 << 3000.0 << 3000.0 << 300.0 << 0.0;
}

void Form6Test::layout()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(double, height);
    const double buttonTop = H == 300.0 ? 100 : 14000;
    const voice::Box b = voice::recordingPicture(w, h, W, H, buttonTop, 1775);
    QCOMPARE(b.height, height);
    if (b.height > 0)
        QVERIFY(std::abs(b.width / b.height - w / h) < 1e-9);
    QCOMPARE(b.left, W / 2 - b.width / 2);
    if (H != 300.0) {
        QCOMPARE(b.top, (H / 20 + 13600) / 2 - b.height / 2);
        if (W > 20000)
            QVERIFY(b.left > 1775 + 150);
    }
}

void Form6Test::volumeButton()
{
    Recording t;
    Form6& w = t.open();
    w.Command5_Click();
    QVERIFY(Forms::get<frmVolume>().isVisible());
    QVERIFY(Forms::get<frmVolume>().isModalOpen());
    QCOMPARE(t.env.messages.value(0).text, QString("Es wurde kein Sound-Mixer gefunden!"));
}

QTEST_MAIN(Form6Test)
#include "tst_form6.moc"
