/*
 * Tests the recording window Form6 against a fake recorder and fake audio. It checks where a
 * take's file goes, the start, stop and save cycle, saves that fail on a small tmpfs share, a
 * process killed mid-take, the 30 s limit, page turns and leaving during a take, polling only
 * while shown, paging, picture layout and the volume button. Most tests build a Recording fixture
 * that makes a data folder, installs the fakes and sets the globals for child Jeppo of "Klasse 1"
 * with episode folder S2. killedDuringTake reruns this executable with kChildMode set, so main
 * hands control to runTakingChild instead of the test runner.
 */
#include "fakes.h"
#include "reading/fixture.h"
#include "selection/form2.h"
#include "support/fakeplayback.h"
#include "startup/meldung.h"
#include "support/testenv.h"
#include "support/tmpfs.h"
#include "voice/form6.h"
#include "voice/frmvolume.h"
#include "voice/layout.h"
#include "voice/recordings.h"

#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <csignal>
#include <cstdio>

using namespace zpb;
using namespace zpb::test;

class Form6Test : public QObject {
    Q_OBJECT
private slots:
    void recordingPath_data();
    void recordingPath();
    void takeCycle();
    void takeNotSaved_data();
    void takeNotSaved();
    void killedDuringTake();
    void takeLimit();
    void pageTurnLosesTake();
    void leavingDuringTake();
    void takeStartTouchesNoFile();
    void takeWithUnsafeName();
    void pollsOnlyWhileShown();
    void playback();
    void paging();
    void singlePicture();
    void layout_data();
    void layout();
    void volumeButton();
};

namespace {
// Name of the environment variable that switches main into the taking child; its value carries the
// parent's data folder, which the child uses as Speicherpfad.
const char* const kChildMode = "ZPB_TAKING_CHILD";

// Members are destroyed after the destructor body, so the windows are unloaded while env, rec and
// audio still exist.
struct Recording {
    TestEnv env;
    FakeRecorderHub rec;
    FakeAudio audio;
    // pages sets the story's page count; the story gets pictures 1..pages through range.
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
    // Loads the first picture and sets Bildnummer to 1 before ShowModal, so every test starts on
    // page 1.
    Form6& open()
    {
        Form6& w = Forms::get<Form6>();
        w.Image1->LoadPicture(env.programDir + "/Bilder/2streich-1.jpg");
        G().Bildnummer = 1;
        w.ShowModal();
        return w;
    }
    // Expected take path for page n; for example, page(3) is the data folder plus
    // "/Sound/S2/Klasse 1_Jeppo_ES3.WAV".
    QString page(int n) const { return env.dataDir + QString("/Sound/S2/Klasse 1_Jeppo_ES%1.WAV").arg(n); }
};
} // namespace

// Each row gives group, name, folder and page, plus the path expected after the data folder; an
// empty path means no file name is formed, because a name part holds a path separator.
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
    // One tick, without showing the window, forms Tondatei from the globals; with no file at that
    // path, the play button stays disabled.
    w.Timer1_Timer();
    // An empty expected path is compared with a null QString.
    QCOMPARE(G().Tondatei, path.isEmpty() ? QString() : env.dataDir + path);
    QVERIFY(!w.Command2->isEnabled());
}

void Form6Test::takeCycle()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "old take");
    Form6& w = t.open();
    QVERIFY(w.Command2->isEnabled());

    w.Command4_Click(); // start
    QCOMPARE(w.Command4->property("Tag").toString(), QString("1"));
    QCOMPARE(w.Command4->toolTip(), QString("STOPP und speichern"));
    QVERIFY(w.Timer2->isActive());
    // 30000 ms is the take limit that takeLimit fires by hand.
    QCOMPARE(w.Timer2->interval(), 30000);
    // Starting first stops and closes the device, then opens the page's file and records; Tag "1"
    // and the tooltip turn the button into the stop button.
    QCOMPARE(t.rec.commands(), (QStringList{"stop", "close", "open", "record"}));
    QCOMPARE(t.rec.log[2], "open " + t.page(1));
    QCOMPARE(G().Tondatei, t.page(1));
    // During the take the page keeps its old recording: it plays here and a
    // classmate still finds and hears it.
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("old take"));
    QCOMPARE(countRecordings(t.env.dataDir, "S2", "Klasse 1", "Jeppo", 12), 1);
    w.Timer1_Timer();
    QVERIFY(w.Command2->isEnabled());

    t.rec.log.clear();
    w.Command4_Click(); // stop and save
    QCOMPARE(t.rec.commands(), (QStringList{"stop", "save", "close"}));
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QCOMPARE(w.Command4->toolTip(), QString("Aufnahme starten"));
    QVERIFY(!w.Timer2->isActive());
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("RIFF take"));
    QCOMPARE(QDir(t.env.dataDir + "/Sound/S2").entryList(QDir::Files | QDir::Hidden), QStringList{"Klasse 1_Jeppo_ES1.WAV"});
    w.Timer1_Timer();
    QVERIFY(w.Command2->isEnabled());
    // One take counts one correct solution.
    QCOMPARE(G().RichtigeLoesungen, int16_t(1));
    QVERIFY(t.env.messages.isEmpty());
    QVERIFY(!Forms::isLoaded<Meldung>() || Forms::get<Meldung>().isHidden());
}

// Rows: whether the share fills up or turns read-only, and the reason the teacher's note must
// name.
void Form6Test::takeNotSaved_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("reason");
    QTest::newRow("data folder full") << true << "Auf dem Datenträger ist kein Platz mehr";
    QTest::newRow("data folder read-only") << false << "Der Datenträger ist schreibgeschützt";
}

void Form6Test::takeNotSaved()
{
    QFETCH(bool, full);
    QFETCH(QString, reason);
    Recording t;
    Tmpfs share;
    // A 256 KiB tmpfs is mounted over the episode folder before the old take is written, so the
    // old take lives on the share that fails.
    ZPB_MOUNT_TMPFS(share, t.env.dataDir + "/Sound/S2", 256 * 1024);
    TestEnv::writeBytes(t.page(1), "old take");
    Form6& w = t.open();
    w.Command4_Click();
    // The share fills up or turns read-only while the child speaks.
    if (full)
        share.fill();
    else
        QVERIFY(share.remountReadOnly());
    w.Command4_Click();

    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("old take"));
    // No file named like the take with a further suffix is left on the share after the failed
    // save.
    QVERIFY(!QDir(share.folder()).entryList(QDir::Files | QDir::Hidden).join(' ').contains("ES1.WAV."));
    // A take that was not saved leaves the count at 0.
    QCOMPARE(G().RichtigeLoesungen, int16_t(0));
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    // One message: the child's sentence, below it the file and the reason
    // for the teacher in smaller type.
    QVERIFY(t.env.messages.isEmpty());
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    const QString child = "Deine Aufnahme konnte leider nicht gespeichert werden.\r\n"
                          "Sag bitte deiner Lehrerin oder deinem Lehrer Bescheid.\r\n";
    const QString text = m.Meldungstext->Text();
    QVERIFY2(text.startsWith(child + "\r\n"), qPrintable(text));
    // The note starts after the child's two lines and the blank line; the + 2 skips that extra
    // "\r\n".
    const QString note = text.mid(child.size() + 2);
    QVERIFY2(note.contains("Die Aufnahme konnte nicht gespeichert werden.\r\n" + t.page(1) + ": " + reason), qPrintable(note));
    QTextCursor last(m.Meldungstext->document());
    last.movePosition(QTextCursor::End);
    // The end of the text carries an explicit point size smaller than the box's font, which is how
    // the teacher's part is set in smaller type.
    QVERIFY(last.charFormat().fontPointSize() > 0);
    QVERIFY(last.charFormat().fontPointSize() < m.Meldungstext->font().pointSizeF());
    // Both fit the box: nothing to scroll to.
    QVERIFY(m.Meldungstext->document()->size().height() <= m.Meldungstext->viewport()->height());
    // Closes the message before the share recovers.
    m.Command1_Click();

    // Once the share takes files again, the next take replaces the old one.
    if (full)
        share.unfill();
    else
        QVERIFY(share.remountWritable());
    // Two clicks: start, then stop and save.
    w.Command4_Click();
    w.Command4_Click();
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("RIFF take"));
    QCOMPARE(G().RichtigeLoesungen, int16_t(1));
    QVERIFY(t.env.messages.isEmpty());
}

void Form6Test::killedDuringTake()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "old take");
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The child writes into this test's data folder, so the parent can check the file after the
    // kill.
    e.insert(kChildMode, t.env.dataDir);
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray out;
    // Reads the child's output until it reports its take has begun; each wait may take up to 60 s.
    while (!out.contains("taking")) {
        QVERIFY2(child.waitForReadyRead(60000), "the child did not start its take");
        out += child.readAllStandardOutput();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("old take"));
}
void Form6Test::takeLimit()
{
    Recording t;
    Form6& w = t.open();
    w.Command4_Click();
    t.rec.log.clear();
    // Calling the limit timer's slot directly stands in for the 30 s passing.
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
    TestEnv::writeBytes(t.page(1), "old take");
    Form6& w = t.open();
    w.Command4_Click();
    // The take is lost, but the button keeps its stop state and Timer2 keeps running until the
    // next click resets them.
    w.Command3_Click(); // the arrow closes the device: the take is lost
    QCOMPARE(G().Bildnummer, int16_t(2));
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("old take"));
    QCOMPARE(w.Command4->property("Tag").toString(), QString("1")); // still "STOPP"
    QVERIFY(w.Timer2->isActive());
    t.rec.log.clear();
    w.Command4_Click(); // back to the microphone, nothing saved
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("old take"));
    QVERIFY(!QFile::exists(t.page(2)));
    // The reset click records nothing and writes no file for page 2.
    QVERIFY(!t.rec.commands().contains("record"));
    // A lost take is neither told nor counted.
    QVERIFY(t.env.messages.isEmpty());
    QCOMPARE(G().RichtigeLoesungen, int16_t(0));
    // Only this further click opens page 2's file and records.
    w.Command4_Click(); // the next click records page 2
    QVERIFY(t.rec.log.contains("open " + t.page(2)));
    QCOMPARE(t.rec.commands().last(), QString("record"));
}

void Form6Test::leavingDuringTake()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "old take");
    G().Uebung = 10;
    G().Spielstand[1][10][0] = 1;
    Form6& w = t.open();
    w.Command4_Click();
    t.rec.log.clear();
    // Leaving only closes the device; the button state and Timer2 survive into the next opening,
    // where the limit resets the button without saving.
    w.Command6_Click();
    QVERIFY(w.isHidden());
    QCOMPARE(t.rec.commands(), QStringList{"close"});
    QVERIFY(w.Timer2->isActive()); // left alone
    t.open();
    QCOMPARE(w.Command4->property("Tag").toString(), QString("1"));
    w.Timer2_Timer(); // 30 s after the take began
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
    QCOMPARE(TestEnv::readBytes(t.page(1)), QByteArray("old take"));
}

void Form6Test::takeStartTouchesNoFile()
{
    Recording t;
    const QString dir = t.env.dataDir + "/Sound/S2/";
    // Names close to the take's (a backup suffix, page 11, another child, lower case) are listed
    // in QDir::Name order, so each comparison proves all four remain untouched.
    const QStringList files{"Klasse 1_Jeppo_ES1.WAV.bak", "Klasse 1_Jeppo_ES11.WAV", "Klasse 1_Mira_ES1.WAV", "klasse 1_jeppo_es1.wav"};
    for (const QString& f : files)
        TestEnv::writeBytes(dir + f, "x");
    Form6& w = t.open();
    w.Command4_Click();
    QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), files);
    w.Command3_Click(); // the take is lost: still nothing gone
    QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), files);
}

void Form6Test::takeWithUnsafeName()
{
    Recording t;
    // With "../" the take would land at Sound/Jeppo_ES1.WAV; that file must survive, and the
    // button still returns to its start state.
    G().Spielername = "../Jeppo";
    TestEnv::writeBytes(t.env.dataDir + "/Sound/Jeppo_ES1.WAV", "x");
    Form6& w = t.open();
    w.Command4_Click();
    QVERIFY(QFile::exists(t.env.dataDir + "/Sound/Jeppo_ES1.WAV"));
    w.Command4_Click();
    QCOMPARE(w.Command4->property("Tag").toString(), QString("0"));
}

void Form6Test::pollsOnlyWhileShown()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "take");
    // Loading without showing must not start the poll; 900 ms covers two 400 ms intervals.
    Form6& w = Forms::get<Form6>(); // loaded hidden, as the selection window does
    QVERIFY(!w.Timer1->isActive());
    QTest::qWait(900); // two intervals: a hidden window asks nothing
    QCOMPARE(G().Tondatei, QString());

    // Disabling play first proves that showing the window enables it at once.
    w.Command2->setEnabled(false);
    t.open();
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(w.Timer1->interval(), 400);
    QVERIFY(w.Command2->isEnabled()); // at once, not a tick later
    QFile::remove(t.page(1));
    // After the file is removed, a later poll disables play within 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(!w.Command2->isEnabled(), 2000);

    w.Command6_Click();
    QVERIFY(w.isHidden());
    QVERIFY(!w.Timer1->isActive());
    // Tondatei is cleared after hiding, so any tick from the hidden window would refill it.
    G().Tondatei.clear();
    QTest::qWait(900);
    QCOMPARE(G().Tondatei, QString());
}

void Form6Test::playback()
{
    Recording t;
    TestEnv::writeBytes(t.page(1), "take");
    Form6& w = t.open();
    G().Tonlaeuft = True; // a sound of the sound service is not stopped
    w.Command2_Click();
    // Playback stops and closes the device, then opens and plays the page's take; listening also
    // counts one solution.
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
    // BetrachteteSeiten counts pages reached going forward: reaching page 3 gives 2.
    QCOMPARE(G().BetrachteteSeiten, int16_t(2));
    QVERIFY(w.Image1->pictureFile().endsWith("2streich-3.jpg"));
    w.Command1_Click();
    w.Command1_Click();
    QCOMPARE(G().Bildnummer, int16_t(1));
    QVERIFY(w.Command1->isHidden());
    QCOMPARE(G().BetrachteteSeiten, int16_t(2)); // back counts nothing
    // Leaving resets the arrows for the next opening: back hidden, next shown.
    w.Command6_Click();
    QVERIFY(w.Command1->isHidden());
    QVERIFY(!w.Command3->isHidden());
}

void Form6Test::singlePicture()
{
    // With one picture, next stays on page 1, hides itself and counts that page as viewed.
    Recording t(1);
    Form6& w = t.open();
    w.Command3_Click();
    QCOMPARE(G().Bildnummer, int16_t(1));
    QVERIFY(w.Command3->isHidden());
    QCOMPARE(G().BetrachteteSeiten, int16_t(1));
}

void Form6Test::layout_data()
{
    // Sizes in twips: picture w and h, window W and H, and the picture height expected.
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
    // The 300-high window gets its buttons at 100; all other rows use 14000.
    const double buttonTop = H == 300.0 ? 100 : 14000;
    const voice::Box b = voice::recordingPicture(w, h, W, H, buttonTop, 1775);
    QCOMPARE(b.height, height);
    if (b.height > 0)
        QVERIFY(std::abs(b.width / b.height - w / h) < 1e-9);
    QCOMPARE(b.left, W / 2 - b.width / 2);
    // Wide row: at height 5400 the width is 24300 and left is 14400 - 12150 = 2250, above 1775 +
    // 150 = 1925; at 5600 left would be 1800, so the steps stop at 5400.
    if (H != 300.0) {
        // The picture is centred between H / 20 and 13600; for the tall row, (810 + 13600) / 2 -
        // 6700 = 505.
        QCOMPARE(b.top, (H / 20 + 13600) / 2 - b.height / 2);
        if (W > 20000)
            QVERIFY(b.left > 1775 + 150);
    }
}

void Form6Test::volumeButton()
{
    Recording t;
    Form6& w = t.open();
    // The test environment has no mixer, so a message names that, and the volume window still
    // opens modal.
    w.Command5_Click();
    QVERIFY(Forms::get<frmVolume>().isVisible());
    QVERIFY(Forms::get<frmVolume>().isModalOpen());
    QCOMPARE(t.env.messages.value(0).text, QString("Es wurde kein Sound-Mixer gefunden!"));
}

namespace {
// A program that starts a take on page 1 and waits to be killed.
int runTakingChild(int argc, char** argv)
{
    // The child builds its own application and fake recorder and starts a take on page 1 of a
    // two-page story.
    QApplication app(argc, argv);
    TestEnv env;
    G().Speicherpfad = qEnvironmentVariable(kChildMode);
    FakeRecorderHub rec;
    rec.install();
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";
    G().Streich = 1;
    G().Tonordner = "S2";
    makeStory(env, 2, {1, 2});
    Form6& w = Forms::get<Form6>();
    G().Bildnummer = 1;
    w.ShowModal();
    w.Command4_Click();
    // Flushing makes "taking" reach the parent's pipe before the event loop blocks until the kill.
    std::printf("taking\n");
    std::fflush(stdout);
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    // A child process started by killedDuringTake runs the take instead of the tests.
    if (qEnvironmentVariableIsSet(kChildMode))
        return runTakingChild(argc, argv);
    QApplication app(argc, argv);
    Form6Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_form6.moc"
