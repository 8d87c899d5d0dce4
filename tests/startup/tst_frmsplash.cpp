/*
 * Tests the splash window's start sequence. Loading it fetches the shared folder into the two path
 * windows. The first Timer3 tick settles the local and data folders, making a data folder on a
 * first run, and draws a start verse. Timer1 ticks, gated by Timer2 and the verse, then lead on to
 * the login window. Each test builds a Start fixture and drives the timers by calling their
 * handlers directly, so the order of calls stands in for elapsed time. The last test keeps a login
 * note while the data folder is made anew, and gives the lock back once the real folder returns.
 */
#include "shared/lock/filelock.h"
#include "shared/lock/notes.h"
#include "shared/platform/host.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/firstrun.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "startup/holepfad.h"
#include "startup/mp3player.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// Fixture for one test: it puts the fake player in place before any form loads, makes the data
// folder and profile, and empties both folder globals so that only the start step fills them.
struct Start {
    TestEnv env;
    FakeAudio audio;
    Start()
    {
        audio.install();
        env.makeDataFolder();
        env.makeProfile();
        G().Lokalordner.clear();
        G().Speicherpfad.clear();
    }
    // Loads the splash through Forms::get and shows it once; a second call, as from started(),
    // finds it visible and just returns it.
    frmSplash& splash()
    {
        frmSplash& s = Forms::get<frmSplash>();
        if (!s.isVisible())
            s.Show();
        return s;
    }
    // Runs Timer3's handler once, the start step that later checks of folders, verse or Timer1
    // depend on.
    frmSplash& started()
    {
        frmSplash& s = splash();
        s.Timer3_Timer();
        return s;
    }
    // Ends the fake verse and lets the player's music timer notice it, which is what lets the next
    // Timer1 tick go on to the login window.
    void endSound()
    {
        audio.complete();
        Forms::get<mp3player>().MusicTimer_Timer();
    }
};

} // namespace

class SplashTest : public QObject {
    Q_OBJECT
private slots:
    void loadFetchesSharedFolder();
    void dataPath_data();
    void dataPath();
    void firstRunCreatesDataFolder();
    void existingDataFolderIsLeftAlone();
    void startVerseDraw_data();
    void startVerseDraw();
    void startupStepShowsVersionAndStartsAutoContinue();
    void continuesAtSeventhSilentTick();
    void longVerseDelaysContinue();
    void weiterAndSmallPictureStopTheVerse();
    void publisherPageOpens();
    void dataFolderMadeAnewKeepsTheNotes();
};

void SplashTest::loadFetchesSharedFolder()
{
    Start st;
    frmSplash& s = st.splash();
    QVERIFY(Forms::isLoaded<Holepfad>());
    QVERIFY(Forms::isLoaded<frmPfad>());
    QCOMPARE(Forms::get<Holepfad>().Text1->text(), st.env.sharedDir);
    QCOMPARE(Forms::get<frmPfad>().Text1->text(), st.env.sharedDir);
    QVERIFY(!Forms::get<Holepfad>().isVisible());
    // Loading alone arms Timer3 at 200 ms and Timer2 but not Timer1, and leaves Command1 off for a
    // later step to enable.
    QVERIFY(s.Timer3->isActive());
    QCOMPARE(s.Timer3->interval(), 200);
    QVERIFY(s.Timer2->isActive());
    QVERIFY(!s.Timer1->isActive());
    QVERIFY(!s.Command1->isEnabled());
    for (PictureBox* p : {s.imgLogo, s.Image1, s.Image2, s.Image3})
        QVERIFY(p->hasPicture());
    // The NUL and the three blanks after it are dropped, leaving C:\ProgramData.
    QCOMPARE(frmPfad::OhneNull(QString("C:\\ProgramData") + QChar(0) + "   "), QString("C:\\ProgramData"));
    // Unloading the one unloads the other.
    Forms::unload("Holepfad");
    QVERIFY(!Forms::isLoaded<frmPfad>());
}

void SplashTest::dataPath_data()
{
    QTest::addColumn<QByteArray>("zpbnet"); // "-" for no file
    QTest::addColumn<QString>("expected");  // "LOCAL" for Lokalordner/Daten
    QTest::newRow("no file") << QByteArray("-") << "LOCAL";
    // Only the first line counts; what follows it is ignored.
    QTest::newRow("UNC path and a further line") << QByteArray("\\\\server\\share\\Daten\r\nmehr\r\n") << "\\\\server\\share\\Daten";
    QTest::newRow("path taken verbatim") << QByteArray(" /mnt/schule/Daten \r\n") << " /mnt/schule/Daten ";
    // An empty first line gives an empty path rather than the local default, unlike an empty file,
    // which falls back like a missing one.
    QTest::newRow("empty first line") << QByteArray("\r\n/x\r\n") << "";
    QTest::newRow("empty file") << QByteArray("") << "LOCAL";
}

void SplashTest::dataPath()
{
    QFETCH(QByteArray, zpbnet);
    QFETCH(QString, expected);
    Start st;
    if (zpbnet != "-")
        TestEnv::writeBytes(st.env.dataDir + "/ZpbNet.dat", zpbnet);
    frmSplash& s = st.started();
    // After the start step Timer3 is off, so its tick happens once.
    QVERIFY(!s.Timer3->isActive());
    QCOMPARE(G().Lokalordner, st.env.localDir);
    // LOCAL stands for env.dataDir, the Daten folder under the local folder.
    QCOMPARE(G().Speicherpfad, expected == "LOCAL" ? st.env.dataDir : expected);
}

void SplashTest::firstRunCreatesDataFolder()
{
    Start st;
    // Without the local folder, the start step must make it and the whole data folder: Memo,
    // Sound/S1 to S7 and one group, Klasse 1, holding Jeppo.
    QVERIFY(QDir(st.env.localDir).removeRecursively());
    st.started();
    const QString d = st.env.dataDir;
    QCOMPARE(G().Speicherpfad, d);
    QVERIFY(QFileInfo(d + "/Memo").isDir());
    for (int i = 1; i <= 7; ++i)
        QVERIFY(QFileInfo(d + QString("/Sound/S%1").arg(i)).isDir());
    QCOMPARE(TestEnv::readBytes(d + "/Gruppen.lst"), QByteArray("Klasse 1\r\n"));
    QCOMPARE(TestEnv::readBytes(d + "/Klasse 1.txt"), QByteArray("Jeppo\r\n"));
    QCOMPARE(TestEnv::readBytes(d + "/Anmeldung.dat"), QByteArray(" 1 \r\n"));
    // Nothing is left beside Daten, so building it leaves no work folder behind.
    QCOMPARE(QDir(st.env.localDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Daten"});
    // The login window finds it.
    Forms::get<Form1>();
    QVERIFY(st.env.messages.isEmpty());
    QCOMPARE(Forms::get<Form1>().List2->List(0), QString("Jeppo"));
}

void SplashTest::existingDataFolderIsLeftAlone()
{
    Start st;
    const QString d = st.env.dataDir;
    QVERIFY(QDir(d).removeRecursively());
    QVERIFY(QDir().mkpath(d));
    // An existing folder, even an empty one, counts as present: ensureDataFolder succeeds and adds
    // nothing.
    QVERIFY(ensureDataFolder(d));
    QVERIFY(QDir(d).isEmpty());
}

void SplashTest::startVerseDraw_data()
{
    QTest::addColumn<float>("fraction");
    QTest::addColumn<QString>("file");
    // The fractions run from 0 to just under 1, so both the lowest and the highest draw are
    // covered.
    QTest::newRow("r 1") << 0.0f << "/Toene/S1/qxpr-8.mp3";
    QTest::newRow("r 8") << 0.26f << "/Toene/S2/qxpr-22.mp3";
    QTest::newRow("r 15") << 0.5f << "/Toene/S4/qxpr-3.mp3";
    QTest::newRow("r 21") << 0.72f << "/Toene/S6/qxpr-4.mp3";
    QTest::newRow("r 28") << 0.9999f << "/Toene/S7/qxpr-8.mp3";
}

void SplashTest::startVerseDraw()
{
    QFETCH(float, fraction);
    QFETCH(QString, file);
    Start st;
    // One queued fraction: the start seeds the random source once and takes this value for the
    // verse.
    st.env.random.queue = {fraction};
    st.started();
    QCOMPARE(st.env.random.seeds, 1);
    QCOMPARE(G().Tondatei, st.env.programDir + file);
    QCOMPARE(st.audio.played, QStringList{st.env.programDir + file});
    // The verse is both stored as Tondatei and handed to the player, and the sound counts as
    // running.
    QCOMPARE(G().Tonlaeuft, True);
}

void SplashTest::startupStepShowsVersionAndStartsAutoContinue()
{
    Start st;
    frmSplash& s = st.started();
    QCOMPARE(s.lblVersion->text(), QString("Version 1.0.5"));
    QCOMPARE(s.lblProductName->text(), QString("Zappelbuben"));
    QVERIFY(s.Timer1->isActive());
    QCOMPARE(s.Timer1->interval(), 1000);
}

void SplashTest::continuesAtSeventhSilentTick()
{
    Start st;
    st.audio.needFile = true; // the verse is missing
    frmSplash& s = st.started();
    // With the verse missing no sound runs, so only Timer1's count delays the step on.
    QCOMPARE(G().Tonlaeuft, False);
    // Ticks one to six already enable Command1 but keep the splash up; tick seven hides it, stops
    // Timer1 and makes Form1 the screen.
    for (int tick = 1; tick <= 6; ++tick) {
        s.Timer1_Timer();
        QVERIFY(s.Command1->isEnabled());
        QVERIFY2(s.isVisible(), qPrintable(QString("continued at tick %1").arg(tick)));
    }
    s.Timer1_Timer();
    QVERIFY(!s.isVisible());
    QVERIFY(!s.Timer1->isActive());
    QVERIFY(Forms::get<Form1>().isVisible());
    QCOMPARE(Forms::screen(), &Forms::get<Form1>());
}

void SplashTest::longVerseDelaysContinue()
{
    Start st;
    frmSplash& s = st.started();
    // Nine ticks while the verse plays leave Command1 off; here only Timer2 enables it.
    for (int tick = 1; tick <= 9; ++tick)
        s.Timer1_Timer();
    QVERIFY(!s.Command1->isEnabled());
    QVERIFY(s.isVisible());
    s.Timer2_Timer(); // ten seconds
    QVERIFY(s.Command1->isEnabled());
    QVERIFY(!s.Timer2->isActive());
    // Even with Command1 on, a tick keeps the splash while the verse plays; only after endSound
    // does the next tick go on to Form1.
    s.Timer1_Timer();
    QVERIFY(s.isVisible());
    st.endSound();
    s.Timer1_Timer();
    QVERIFY(!s.isVisible());
    QVERIFY(Forms::get<Form1>().isVisible());
}

void SplashTest::weiterAndSmallPictureStopTheVerse()
{
    {
        Start st;
        frmSplash& s = st.started();
        // Clicking the small picture stops the verse, after which a single tick enables Command1
        // yet keeps the splash shown.
        s.Image3_Click();
        QCOMPARE(G().Tonlaeuft, False);
        QVERIFY(st.audio.sounds[0]->stopped);
        s.Timer1_Timer();
        QVERIFY(s.Command1->isEnabled());
        QVERIFY(s.isVisible());
    }
    {
        Start st;
        frmSplash& s = st.started();
        // Timer2 enables Command1 first; clicking it then stops the verse and goes on to Form1 at
        // once, without waiting for ticks.
        s.Timer2_Timer();
        s.Command1_Click();
        QVERIFY(st.audio.sounds[0]->stopped);
        QVERIFY(!s.isVisible());
        QVERIFY(!s.Timer1->isActive());
        QVERIFY(Forms::get<Form1>().isVisible());
    }
}

void SplashTest::publisherPageOpens()
{
    Start st;
    frmSplash& s = st.splash();
    // With no ini entry, the company label opens a built-in https page.
    s.lblCompanyProduct_Click();
    QCOMPARE(st.env.shell.opened.size(), 1);
    QVERIFY(st.env.shell.opened[0].startsWith("https://"));
    {
        // The block closes the QSettings, so the entry is written before the clicks read the ini.
        QSettings ini(st.env.programDir + "/zappelbuben.ini", QSettings::IniFormat);
        ini.setValue("Verlag/Webseite", "https://schule.example/verlag");
    }
    s.Image1_Click();
    s.Image2_Click();
    QCOMPARE(st.env.shell.opened.mid(1), (QStringList{"https://schule.example/verlag", "https://schule.example/verlag"}));
    st.env.shell.result = false; // no browser: nothing happens
    s.lblCompanyProduct_Click();
    QVERIFY(st.env.messages.isEmpty());
}

// A killed run's login lock lies in the local data folder, which is away at
// the next start (renamed, say): the start makes a fresh one, which holds
// none of the old locks, so the note stays until the real folder is back.
void SplashTest::dataFolderMadeAnewKeepsTheNotes()
{
    Start st;
    const QString data = st.env.dataDir;
    const QString lock = data + "/Memo/Klasse 1_Jeppo.ply";
    const QByteArray token(32, 'b');
    Workstation& here = workstation();
    // A process of this machine that is gone.
    const QByteArray gone =
        lockContent(QDate::currentDate(), here.hostName(), 2147480000LL, here.machineId(), here.bootId(), token, 12345);
    TestEnv::writeBytes(lock, gone);
    const QString note = st.env.localDir + "/Spielerkontrollen/" + token + ".dat";
    // The note holds the lock's path, percent-encoded with slashes kept, then a CRLF, then the
    // same bytes as the lock.
    TestEnv::writeBytes(note, lock.toUtf8().toPercentEncoding("/") + "\r\n" + gone);
    // With the data folder renamed away, the start step builds a fresh one that holds no lock to
    // give back.
    QVERIFY(QDir().rename(data, data + ".weg"));
    st.started();
    QVERIFY(QFileInfo(data + "/Memo").isDir());
    // Once the left-lock work is done, the note is still there because the lock it names is
    // missing.
    waitForLeftLoginLocks();
    QVERIFY(QFile::exists(note));
    // The real folder back, the next chance of this run gives the lock back.
    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(QDir().rename(data + ".weg", data));
    // With the old folder back, a retry finds the lock and removes both it and the note.
    retryLeftLoginNotes();
    waitForLeftLoginLocks();
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(note));
}

QTEST_MAIN(SplashTest)
#include "tst_frmsplash.moc"
