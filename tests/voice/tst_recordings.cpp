/*
 * Checks how the voice forms decide whether takes exist for an episode and which classmates have
 * enough of them. Each test builds a fresh data folder through Child, writes small dummy take
 * files under Sound/S<episode+1>, sets fields of G(), then calls a form method and compares the
 * fields and list boxes it fills. The tests pin the page thresholds and the strict file-name rule,
 * Form14's classmate list, Form6's polling timer, how the classmates window behaves when nobody is
 * listed, and how often one Form17 Logik pass reads each episode folder.
 */
#include "admin/form17.h"
#include "selection/form2.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "support/testenv.h"
#include "voice/form13.h"
#include "voice/form14.h"
#include "voice/form6.h"
#include "voice/recordings.h"

#include "shared/textfile.h"
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Each test takes a fresh Child, so folders and the class, player name and page table in G() never
// carry over. env is built before the constructor body runs, so the data folder exists when the
// names are set.
struct Child {
    TestEnv env;
    Child()
    {
        env.makeDataFolder();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
        G().SeitenProStreich = kSeitenProStreich;
    }
    // The episode is zero-based and the page is written in plain decimal: record(0, "X", {3})
    // writes Sound/S1/Klasse 1_X_ES3.WAV. The four bytes "RIFF" are all the file holds.
    void record(int episode, const QString& name, const QList<int>& pages, const QString& ending = ".WAV")
    {
        for (int p : pages)
            TestEnv::writeBytes(env.dataDir + QString("/Sound/S%1/Klasse 1_%2_ES%3%4").arg(episode + 1).arg(name).arg(p).arg(ending), "RIFF");
    }
};
// Both ends are included, so range(1, 13) gives 13 pages, and a from greater than to gives an
// empty list.
QList<int> range(int from, int to)
{
    QList<int> l;
    for (int i = from; i <= to; ++i)
        l << i;
    return l;
}
} // namespace

class RecordingsTest : public QObject {
    Q_OBJECT
private slots:
    void ownRecordings_data();
    void ownRecordings();
    void onlyTakesOfTheChildCount_data();
    void onlyTakesOfTheChildCount();
    void classmates();
    void recordingTimer();
    void caseOnlyDifferentName();
    void onePassOneListing();
    void classmatesWindowLeaving();
    void noClassmateMessageOnceWhenModal();
};

// Each row gives the zero-based episode, the child's pages, the ending and whether HatAufnahmen
// must end as True.
void RecordingsTest::ownRecordings_data()
{
    QTest::addColumn<int>("streich");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("has");
    // Episode 1 has 14 pages: pages 1..15 count, 13 are enough.
    QTest::newRow("13 of 14") << 0 << range(1, 13) << ".WAV" << true;
    QTest::newRow("12 of 14") << 0 << range(1, 12) << ".WAV" << false;
    // Twelve pages plus page 15 make 13 counted takes, while twelve plus page 16 leave 12, so this
    // pair pins the highest page that still counts in the first episode.
    QTest::newRow("page 15 counts too") << 0 << (range(1, 12) << 15) << ".WAV" << true;
    QTest::newRow("page 16 does not") << 0 << (range(1, 12) << 16) << ".WAV" << false;
    QTest::newRow("lower-case ending") << 0 << range(1, 13) << ".wav" << true;
    QTest::newRow("episode 6, 17 of 18") << 5 << range(2, 18) << ".WAV" << true;
    QTest::newRow("none") << 2 << QList<int>{} << ".WAV" << false;
}

// Tonordner starts as "S7", so the last check proves that Aufnahmenvorhanden rewrites it to the
// episode's own folder rather than keeping the old one.
void RecordingsTest::ownRecordings()
{
    QFETCH(int, streich);
    QFETCH(QList<int>, pages);
    QFETCH(QString, ending);
    QFETCH(bool, has);
    Child c;
    c.record(streich, "Jeppo", pages, ending);
    c.record(streich, "Mira", range(1, 20)); // somebody else's do not count
    G().Streich = int16_t(streich);
    G().Tonordner = "S7";
    Forms::get<Form13>().Aufnahmenvorhanden();
    QCOMPARE(G().HatAufnahmen, has ? True : False);
    QCOMPARE(G().Tonordner, episodeFolder(streich));
}

// The rows pin the name rule. Letter case anywhere is ignored. The page must be plain digits with
// no leading zero or sign and must fit a number. The ending must close the name, and the name part
// must match exactly with a single marker. Folders do not count.
void RecordingsTest::onlyTakesOfTheChildCount_data()
{
    QTest::addColumn<QString>("file"); // the 13th of 14 pages beside pages 1..12
    QTest::addColumn<bool>("counts");
    QTest::newRow("a take") << "Klasse 1_Jeppo_ES13.WAV" << true;
    QTest::newRow("another letter case") << "KLASSE 1_JEPPO_es13.wav" << true;
    QTest::newRow("leading zero") << "Klasse 1_Jeppo_ES013.WAV" << false;
    QTest::newRow("sign") << "Klasse 1_Jeppo_ES+13.WAV" << false;
    QTest::newRow("no page") << "Klasse 1_Jeppo_ES.WAV" << false;
    QTest::newRow("page beyond every number") << "Klasse 1_Jeppo_ES99999999999999.WAV" << false;
    QTest::newRow("another ending") << "Klasse 1_Jeppo_ES13.MP3" << false;
    QTest::newRow("something after the ending") << "Klasse 1_Jeppo_ES13.WAV.bak" << false;
    QTest::newRow("another child") << "Klasse 1_Jeppo2_ES13.WAV" << false;
    QTest::newRow("the marker twice") << "Klasse 1_Jeppo_ES_ES13.WAV" << false;
    QTest::newRow("a folder") << "Klasse 1_Jeppo_ES13.WAV/" << false;
}

// The same expectation is checked while the pass is alive and again after it has ended, so the two
// ways of reading the folder cannot disagree.
void RecordingsTest::onlyTakesOfTheChildCount()
{
    QFETCH(QString, file);
    QFETCH(bool, counts);
    Child c;
    c.record(0, "Jeppo", range(1, 12));
    const QString path = c.env.dataDir + "/Sound/S1/" + file;
    if (file.endsWith('/'))
        QVERIFY(QDir().mkpath(path));
    else
        TestEnv::writeBytes(path, "RIFF");
    G().Streich = 0;
    {
        RecordingPass pass; // with the folder's listing kept, as in the unlock pass, and without
        Forms::get<Form13>().Aufnahmenvorhanden();
        QCOMPARE(G().HatAufnahmen, counts ? True : False);
    }
    Forms::get<Form13>().Aufnahmenvorhanden();
    QCOMPARE(G().HatAufnahmen, counts ? True : False);
}

// Aufnahmeprüfung must replace Form14's List2, dropping the stale "alt" item, with the names from
// Form1's List2 that have enough takes in the current episode, leaving out the current child.
void RecordingsTest::classmates()
{
    Child c;
    ListBox* names = Forms::get<Form1>().List2;
    for (const char* n : {"Mira", "Jeppo", "Ole", "..", "Tobbelin"})
        names->AddItem(n);
    // Eleven pages suffice in this episode while ten do not, so the threshold follows this
    // episode's own page count rather than the first episode's.
    c.record(1, "Tobbelin", range(1, 11));
    c.record(1, "Jeppo", range(1, 13));     // the child itself is left out
    c.record(1, "Mira", range(1, 13), ".wav");
    c.record(1, "Ole", range(1, 10));       // one short
    c.record(2, "Ole", range(1, 15));       // another episode
    G().Streich = 1;
    G().Tonordner = "S2";
    Form14& w = Forms::get<Form14>();
    w.List2->AddItem("alt");
    w.Aufnahmeprüfung();
    QCOMPARE(w.List2->ListCount(), 2);
    QCOMPARE(w.List2->List(0), QString("Mira"));
    QCOMPARE(w.List2->List(1), QString("Tobbelin"));
    QCOMPARE(G().Streich, int16_t(1));
    QCOMPARE(G().Tonordner, QString("S2"));
}

// Form6 polls only while it is shown. Each Timer1 tick stores in Tondatei where the current take
// would be and enables Command2 only once that file exists.
void RecordingsTest::recordingTimer()
{
    Child c;
    G().Tonordner = "S3";
    G().Bildnummer = 4;
    Form6& w = Forms::get<Form6>();
    QVERIFY(!w.Timer1->isActive()); // hidden: it asks the data folder nothing
    w.ShowModal();
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(w.Timer1->interval(), 400);
    w.Timer1_Timer();
    QCOMPARE(G().Tondatei, recordingPath(c.env.dataDir, "S3", "Klasse 1", "Jeppo", 4));
    QVERIFY(!w.Command2->isEnabled());
    // Episode index 2 writes into S3, which matches Tonordner. Tondatei is then spoilt, so only a
    // later tick of the running timer can set the path again.
    c.record(2, "Jeppo", {4});
    G().Tondatei = "anderer Ton";
    QTRY_VERIFY_WITH_TIMEOUT(w.Command2->isEnabled(), 2000); // the running timer found it
    QVERIFY(G().Tondatei.endsWith("Sound/S3/Klasse 1_Jeppo_ES4.WAV"));
}

// With no classmate listed, showing Form14 must raise the message once, and leaving by Command6
// must keep the score cell at 1. With a name listed, the message stays away and leaving raises the
// cell to 2.
void RecordingsTest::classmatesWindowLeaving()
{
    Child c;
    G().Spielstand = Ausgangszustand();
    G().Streich = 0;
    G().Uebung = 14;
    G().Spielstand[0][14][0] = 1;
    Form14& w = Forms::get<Form14>();
    w.List2->Clear();
    w.ShowModal();
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QVERIFY(m.Meldungstext->Text().startsWith("Leider hat noch kein anderes Kind"));
    m.Command1_Click(); // activates the window again: no second message
    QVERIFY(!m.isVisible());
    w.Command6_Click(); // nobody to listen to: no grading
    QCOMPARE(G().Spielstand[0][14][0], int16_t(1));
    QVERIFY(w.isHidden());

    w.List2->AddItem("Mira");
    w.ShowModal();
    QVERIFY(!m.isVisible());
    w.Command6_Click();
    QCOMPARE(G().Spielstand[0][14][0], int16_t(2));
}

// ShowModal blocks here, so the hook drives the dialogs from inside their loops: each Meldung is
// closed and the window is left by queued clicks. After a third message the counter sets
// MeldungGezeigt, which breaks a loop of messages, so a regression fails the count instead of
// hanging.
void RecordingsTest::noClassmateMessageOnceWhenModal()
{
    // As in the program: the window and the message wait until they are
    // closed, and the window is activated again while its message closes.
    Child c;
    G().Streich = 0;
    Form14& w = Forms::get<Form14>();
    w.List2->Clear();
    int messages = 0;
    Forms::setModalBlocking(true);
    Forms::setModalHook([&](Form& f) {
        if (f.objectName() == "Meldung") {
            if (++messages > 3)
                w.MeldungGezeigt = true; // ends the loop the child would be caught in
            QTimer::singleShot(0, &f, [&f] { static_cast<Meldung&>(f).Command1_Click(); });
        } else if (&f == &w) {
            QTimer::singleShot(0, &w, [&w] { w.Command6_Click(); });
        }
    });
    w.ShowModal();
    // Hook and blocking are reset before any check, because a failing QCOMPARE returns at once and
    // would leave them set for the later tests.
    Forms::setModalHook({});
    Forms::setModalBlocking(false);
    QCOMPARE(messages, 1);
    QVERIFY(w.isHidden());
}

// Leaving out the current child compares names exactly, so a name that differs only in letter case
// counts as another child and is still listed.
void RecordingsTest::caseOnlyDifferentName()
{
    Child c;
    ListBox* names = Forms::get<Form1>().List2;
    names->AddItem("jeppo"); // another child: only the exact name is left out
    names->AddItem("Jeppo");
    c.record(0, "jeppo", range(1, 13));
    G().Streich = 0;
    G().Tonordner = "S1";
    Form14& w = Forms::get<Form14>();
    w.Aufnahmeprüfung();
    // On a case-blind share both names reach the same files; here "jeppo" has them.
    QCOMPARE(w.List2->ListCount(), 1);
    QCOMPARE(w.List2->List(0), QString("jeppo"));
}

// recordingListings is a running count, so the test compares the difference it shows around one
// Logik pass.
void RecordingsTest::onePassOneListing()
{
    Child c;
    ListBox* names = Forms::get<Form1>().List2;
    for (int i = 0; i < 30; ++i) {
        const QString n = QString("Kind%1").arg(i);
        names->AddItem(n);
        for (int e = 0; e < kEpisodes; ++e)
            c.record(e, n, range(1, kSeitenProStreich[e]));
    }
    G().Spielername = "Kind3";
    G().LogikStreich = 2;
    G().Streich = 4;
    G().Spielstand = Ausgangszustand();
    const long long before = recordingListings();
    Forms::get<Form17>().Logik();
    QCOMPARE(recordingListings() - before, 7LL); // one per episode folder

    // Its folder spelt otherwise on the share: searched for once in the pass.
    QVERIFY(QDir(c.env.dataDir).rename("Sound", "SOUND"));
    const long long searches = caseSearchListings();
    Forms::get<Form17>().Logik();
    QVERIFY(caseSearchListings() - searches <= 3);
    QCOMPARE(Forms::get<Form14>().List2->ListCount(), 29);
    QVERIFY(QDir(c.env.dataDir).rename("SOUND", "Sound"));
    QCOMPARE(Forms::get<Form14>().List2->ListCount(), 29);
    QCOMPARE(G().Streich, int16_t(4));
    for (int e = 0; e < kEpisodes; ++e)
        QCOMPARE(G().Spielstand[e][20][0], int16_t(1));

    // The next pass sees what changed since.
    QFile::remove(c.env.dataDir + "/Sound/S3/Klasse 1_Kind0_ES1.WAV");
    QFile::remove(c.env.dataDir + "/Sound/S3/Klasse 1_Kind0_ES2.WAV");
    Forms::get<Form17>().Logik();
    QCOMPARE(Forms::get<Form14>().List2->ListCount(), 28);
}

QTEST_MAIN(RecordingsTest)
#include "tst_recordings.moc"
