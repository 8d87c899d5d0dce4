/*
 * Checks how the selection window starts an exercise: Label2_Click chooses a slot and
 * Command1_Click starts it. The tests cover which dot row refuses a start, which run values a
 * start resets, and how content files become G().Textzeilen through loadContentLines. They also
 * cover how broken content is reported to the teacher without leaving anything stuck, which window
 * opens, and when a chosen exercise's window is prepared or released. Launch writes small pictures
 * and list files under env.programDir, gives Form2 a background image, opens every dot and selects
 * episode index 1, whose files carry the number 2.
 */
#include "extras/form18.h"
#include "extras/form22.h"
#include "matching/form11.h"
#include "reading/form4.h"
#include "reading/form5.h"
#include "selection/form2.h"
#include "selection/launcher.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "support/testenv.h"
#include "voice/form14.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Builds stem1 to stemN; numbered("Seite ", 2) gives "Seite 1" and "Seite 2".
QStringList numbered(const QString& stem, int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << stem + QString::number(i);
    return l;
}

struct Launch {
    TestEnv env;
    Form2* f = nullptr;
    Launch()
    {
        env.makeDataFolder();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
        G().SeitenProStreich = kSeitenProStreich;
        // Pictures for episode files 1, 2 and 4 plus the first colouring miniature.
        picture("Bilder/1streich-1.jpg");
        picture("Bilder/2streich-1.jpg");
        picture("Bilder/4streich-1.jpg");
        picture("Bilder/Ausmalbilder/Mini/Streich_1.jpg");
        // Episode index 1 reads the lists named "streich 2"; the suffixes O, SLL and Fr give
        // separate files whose first lines can be told apart.
        list("Listen/streich 2.txt", numbered("Seite ", 30));
        list("Listen/streich 2 O.txt", numbered("Original ", 30));
        list("Listen/streich 2 SLL.txt", numbered("Leicht ", 30));
        // Twelve picture sentences closed by the Ende marker.
        list("Listen/streich 2 Fr.txt", numbered("Satz ", 12) << "Ende");
        list("Listen/GRLebenslauf.txt", {"Geboren", "", "Gestorben"});
        list("Listen/Gedicht.txt", {"Ein Vers"});
        f = &Forms::get<Form2>();
        // This is Form2's background; a started window must show the same pixmap at Form2's size.
        QImage bg(16, 12, QImage::Format_RGB32);
        bg.fill(Qt::cyan);
        f->Image3->setPicture(QPixmap::fromImage(bg));
        // The starting state with every dot of every row set to 1, so any slot can start until a
        // test turns one red.
        G().Spielstand = Ausgangszustand();
        for (auto& row : G().Spielstand)
            for (auto& slot : row)
                slot[0] = 1;
        G().Streich = 1;
    }
    void picture(const QString& rel)
    {
        QDir().mkpath(QFileInfo(env.programDir + "/" + rel).path());
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        // QVERIFY inside a helper only returns from the helper, but a failed save still fails the
        // test.
        QVERIFY(img.save(env.programDir + "/" + rel, "JPG"));
    }
    void list(const QString& rel, const QStringList& lines) { TestEnv::writeFile(env.programDir + "/" + rel, lines); }
    // These are the two steps a child takes: choose the slot, then press start.
    void start(int slot)
    {
        f->Label2_Click(slot);
        f->Command1_Click();
    }
    bool messageShown() const { return Forms::isLoaded<Meldung>() && Forms::get<Meldung>().isVisible(); }
    // Counts the visible forms other than Form2 and the Meldung window, which are the exercise
    // windows that opened.
    int visibleExerciseWindows() const
    {
        int n = 0;
        for (Form* w : Forms::all())
            if (w->isVisible() && w != f && w->objectName() != "Meldung")
                ++n;
        return n;
    }
};
} // namespace

class LauncherTest : public QObject {
    Q_OBJECT
private slots:
    void redDotRefused_data();
    void redDotRefused();
    void startResetsTheRun();
    void pictureSentencesEnde_data();
    void pictureSentencesEnde();
    void lineLimit();
    void brokenContentStaysHere_data();
    void brokenContentStaysHere();
    void bildnummerKeptBySlots_data();
    void bildnummerKeptBySlots();
    void easyAndOriginalText();
    void authorPageFilledOnce();
    void colouringAndClassmates();
    void secondPressStartsNothing();
    void chosenWindowIsMadeReady();
};

// Which row's dot guards a slot: graded slot 3 uses its episode's row, extra slot 17 uses row 0
// only, and presentation slot 20 uses its episode's row only.
void LauncherTest::redDotRefused_data()
{
    QTest::addColumn<int>("streich");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("redRow");
    QTest::addColumn<bool>("refused");
    QTest::newRow("graded slot, its episode red") << 2 << 3 << 2 << true;
    QTest::newRow("extra read from the first row") << 3 << 17 << 0 << true;
    QTest::newRow("extra: the episode's own row does not count") << 3 << 17 << 3 << false;
    QTest::newRow("presentation from the episode's row") << 3 << 20 << 3 << true;
    QTest::newRow("presentation: first row does not count") << 3 << 20 << 0 << false;
}

void LauncherTest::redDotRefused()
{
    QFETCH(int, streich);
    QFETCH(int, slot);
    QFETCH(int, redRow);
    QFETCH(bool, refused);
    Launch l;
    G().Streich = int16_t(streich);
    // Only this one cell is red; every other dot stays 1.
    G().Spielstand[redRow][slot][0] = 0;
    // These are values that a refused start must leave untouched.
    G().Tonordner = "S7";
    G().Bildnummer = 5;
    G().BetrachteteSeiten = 3;
    G().Startzeit = 12.0f;
    l.start(slot);
    QCOMPARE(l.messageShown(), refused);
    if (!refused) {
        // A start that goes ahead sets Bildnummer to 1 for these slots.
        QCOMPARE(G().Bildnummer, int16_t(1));
        return;
    }
    QCOMPARE(Forms::get<Meldung>().Meldungstext->Text(),
             QString::fromUtf8("Diese Übung hat noch den roten Punkt.\r\nSie ist noch nicht frei.\r\nProbiere etwas anderes."));
    // The message window spoke the red-dot phrase (and cleared the flag).
    QVERIFY(G().Tondatei.endsWith("Toene/LT/R1.mp3"));
    QCOMPARE(G().RoterPunkt, False);
    QCOMPARE(G().Meldungston1.toInt(), 0);
    QCOMPARE(G().Meldungston2.toInt(), 100);
    // The start button is hidden after a refusal.
    QVERIFY(!l.f->Command1->isVisible());
    // The choice of slot is still recorded.
    QCOMPARE(G().Uebung, int16_t(slot));
    QCOMPARE(G().Tonordner, QString("S7"));
    QCOMPARE(G().Bildnummer, int16_t(5));
    QCOMPARE(G().BetrachteteSeiten, int16_t(3));
    QCOMPARE(G().Startzeit.toFloat(), 12.0f);
    // No exercise window opened.
    QCOMPARE(l.visibleExerciseWindows(), 0);
}

void LauncherTest::startResetsTheRun()
{
    // Run values left from an earlier exercise, each of which a start must replace.
    Launch l;
    G().Tonordner = "S7";
    G().Verweilzeit = 77;
    G().BetrachteteSeiten = 4;
    G().RichtigeLoesungen = 5;
    G().Fehlversuche = 6;
    G().Bildnummer = 9;
    // The start takes its Startzeit from this clock.
    l.env.clock.now = 4321.5f;
    l.start(1);
    Form4& w = Forms::get<Form4>();
    QVERIFY(w.isVisible());
    // Episode index 1 gives sound folder S2 and the title of the second episode.
    QCOMPARE(G().Tonordner, QString("S2"));
    QCOMPARE(G().Streichtitel, QString("Zweiter Streich"));
    QCOMPARE(G().Verweilzeit, 0);
    QCOMPARE(G().BetrachteteSeiten, int16_t(0));
    QCOMPARE(G().RichtigeLoesungen, int16_t(0));
    QCOMPARE(G().Fehlversuche, int16_t(0));
    QCOMPARE(G().Startzeit.toFloat(), 4321.5f);
    QCOMPARE(G().Bildnummer, int16_t(1));
    // 30 lines were read; Textzeilen is 1-based, so index 0 stays empty.
    QCOMPARE(G().Zeilenzahl, int16_t(30));
    QCOMPARE(G().Textzeilen[1], QString("Seite 1"));
    QVERIFY(G().Textzeilen[0].isEmpty());
    QVERIFY(w.Image1->pictureFile().endsWith("Bilder/2streich-1.jpg"));
    // The window shows the same pixmap as Form2's background, sized to Form2.
    QCOMPARE(w.Image3->picture().cacheKey(), l.f->Image3->picture().cacheKey());
    QCOMPARE(w.Image3->size(), l.f->size());
    // A clean start tells the teacher nothing.
    QVERIFY(l.env.messages.isEmpty());
}

// Each file has 23 sentences plus a last line. Only the exact line "Ende" is a marker, and it
// removes itself and the line before it, so 24 - 2 = 22; other spellings count as sentences.
void LauncherTest::pictureSentencesEnde_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("count");
    QTest::newRow("Ende drops itself and the line before") << "Ende" << 22;
    QTest::newRow("ende is a sentence") << "ende" << 24;
    QTest::newRow("Ende with a blank is a sentence") << "Ende " << 24;
}

void LauncherTest::pictureSentencesEnde()
{
    QFETCH(QString, last);
    QFETCH(int, count);
    TestEnv env;
    const QString path = env.programDir + "/Listen/streich 1 Fr.txt";
    TestEnv::writeFile(path, numbered("Satz ", 23) << last);
    // The second argument marks the file as picture sentences.
    auto lines = loadContentLines(path, true, nullptr);
    QVERIFY(lines);
    QCOMPARE(lines->size(), count);
    // Only the picture sentences follow the rule.
    QCOMPARE(loadContentLines(path, false, nullptr)->size(), 24);
}

// 400 lines are within the limit and are kept whole.
void LauncherTest::lineLimit()
{
    Launch l;
    l.list("Listen/streich 2.txt", numbered("Lang ", 400));
    l.start(6);
    QCOMPARE(G().Zeilenzahl, int16_t(400));
    QCOMPARE(G().Textzeilen[400], QString("Lang 400"));
    Forms::get<Form2>().Command1->show();
    Forms::get<Form4>().Hide();

    // A shorter file leaves the old lines above its own count; lines are kept untrimmed.
    l.list("Listen/streich 2.txt", {"  ", "kurz"});
    l.start(6);
    QCOMPARE(G().Zeilenzahl, int16_t(2));
    QCOMPARE(G().Textzeilen[1], QString("  "));
    QCOMPARE(G().Textzeilen[3], QString("Lang 3"));
    QVERIFY(l.env.messages.isEmpty());
}

// Each row breaks one file of the slot's content and names a word that the teacher's message must
// contain; an empty list means the file is absent.
void LauncherTest::brokenContentStaysHere_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines"); // empty: the file is missing
    QTest::addColumn<QString>("said");
    QTest::newRow("missing picture") << 0 << "Bilder/2streich-1.jpg" << QStringList{} << "Bild";
    QTest::newRow("missing list") << 1 << "Listen/streich 2.txt" << QStringList{} << "fehlt";
    QTest::newRow("empty list") << 2 << "Listen/streich 2 O.txt" << QStringList{""} << "leer";
    // 401 lines is one more than the 400 that lineLimit accepts.
    QTest::newRow("401 lines") << 3 << "Listen/streich 2 SLL.txt" << numbered("x", 401) << "400";
    // Five sentences plus Ende leave four once the marker drops one, and slot 7 rejects that.
    QTest::newRow("four sentences") << 7 << "Listen/streich 2 Fr.txt" << (numbered("Satz ", 5) << "Ende") << "5";
    QTest::newRow("missing poem") << 15 << "Listen/Gedicht.txt" << QStringList{} << "fehlt";
}

void LauncherTest::brokenContentStaysHere()
{
    QFETCH(int, slot);
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(QString, said);
    Launch l;
    const QString path = l.env.programDir + "/" + file;
    QFile::remove(path);
    // QStringList{""} selects a zero-byte file rather than a written list.
    if (lines == QStringList{""})
        TestEnv::writeBytes(path, QByteArray());
    else if (!lines.isEmpty())
        l.list(file, lines);
    l.start(slot);
    QCOMPARE(l.env.messages.size(), 1);
    QVERIFY(l.env.messages[0].text.contains(said));
    // The message names the file by the last part of its path.
    QVERIFY(l.env.messages[0].text.contains(file.section('/', -1)));
    QCOMPARE(l.visibleExerciseWindows(), 0);
    // The child's message window stays closed; only the teacher is told.
    QVERIFY(!l.messageShown());
    // Nothing is stuck: with the content mended the same start works.
    l.env.messages.clear();
    // The fix is a picture, or twelve sentence lines, which satisfies every list row.
    if (file.endsWith(".jpg"))
        l.picture(file);
    else
        l.list(file, numbered("Satz ", 12));
    l.start(slot);
    QVERIFY(l.env.messages.isEmpty());
    // The same start now opens exactly one window and sends no message.
    QCOMPARE(l.visibleExerciseWindows(), 1);
}

// Slots 7, 8, 13 and 15 keep the picture number the start finds; slots 0, 10, 14, 17 and 20 reset
// it to 1.
void LauncherTest::bildnummerKeptBySlots_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("bild");
    for (int s : {7, 8, 13, 15})
        QTest::newRow(qPrintable(QString("slot %1").arg(s))) << s << 6;
    for (int s : {0, 10, 14, 17, 20})
        QTest::newRow(qPrintable(QString("slot %1").arg(s))) << s << 1;
}

void LauncherTest::bildnummerKeptBySlots()
{
    QFETCH(int, slot);
    QFETCH(int, bild);
    Launch l;
    G().Bildnummer = 6;
    l.start(slot);
    QVERIFY(l.env.messages.isEmpty());
    QCOMPARE(l.visibleExerciseWindows(), 1);
    QCOMPARE(G().Bildnummer, int16_t(bild));
}

// Slot 9 reads the O list and sets Originaltext; slot 5 reads the SLL list and clears it.
void LauncherTest::easyAndOriginalText()
{
    Launch l;
    l.start(9);
    QCOMPARE(G().Originaltext, True);
    QCOMPARE(G().Textzeilen[1], QString("Original 1"));
    Forms::get<Form5>().Hide();
    l.start(5);
    QCOMPARE(G().Originaltext, False);
    QCOMPARE(G().Textzeilen[1], QString("Leicht 1"));
}

// Slot 15 opens the author page. After Command6_Click and a second start, each text box holds its
// file exactly once with CRLF after every line, so nothing was appended twice.
void LauncherTest::authorPageFilledOnce()
{
    Launch l;
    l.start(15);
    Form18& page = Forms::get<Form18>();
    page.Command6_Click();
    l.start(15);
    QCOMPARE(page.RichTextBox1->Text(), QString("Geboren\r\n\r\nGestorben\r\n"));
    QCOMPARE(page.RichTextBox2->Text(), QString("Ein Vers\r\n"));
    QVERIFY(page.isVisible());
}

void LauncherTest::colouringAndClassmates()
{
    Launch l;
    // Row 0 gets ten green and five open dots; the colouring window then shows Command4 and hides
    // Label1.
    for (int k = 0; k < 10; ++k)
        G().Spielstand[0][k][0] = 2;
    for (int k = 10; k < 15; ++k)
        G().Spielstand[0][k][0] = 1;
    l.start(17);
    Form22& colouring = Forms::get<Form22>();
    QVERIFY(colouring.isVisible());
    QVERIFY(colouring.Image1->pictureFile().endsWith("Ausmalbilder/Mini/Streich_1.jpg"));
    QVERIFY(!colouring.Command4->isHidden());
    QVERIFY(colouring.Label1->isHidden());
    colouring.Command6_Click();

    // A classmate with recordings ES1 to ES11 in the S2 folder.
    Forms::get<Form1>().List2->AddItem("Mira");
    for (int p = 1; p <= 11; ++p)
        TestEnv::writeBytes(l.env.dataDir + QString("/Sound/S2/Klasse 1_Mira_ES%1.wav").arg(p), "RIFF");
    // S7 is set first and the start switches to the episode's S2, so finding Mira shows that the
    // listing follows the folder the start set.
    G().Tonordner = "S7";
    l.start(14);
    QCOMPARE(Forms::get<Form14>().List2->ListCount(), 1);
}

void LauncherTest::secondPressStartsNothing()
{
    Launch l;
    int shows = 0;
    // The hook is called with each window being shown; while Form4 is showing, start is pressed
    // again and must not begin a second exercise.
    Forms::setModalHook([&](Form& w) {
        if (w.objectName() != "Form4")
            return;
        ++shows;
        l.f->Command1_Click(); // pressed again while the first start is still running
    });
    l.start(1);
    // The nested press started nothing.
    QCOMPARE(shows, 1);
    Forms::get<Form4>().Hide();
    // Without choosing again, the kept selection starts once more after the window is hidden.
    l.f->Command1_Click(); // and afterwards it starts again
    QCOMPARE(shows, 2);
}

void LauncherTest::chosenWindowIsMadeReady()
{
    Launch l;
    l.start(1);
    Form4& reading = Forms::get<Form4>();
    QVERIFY(reading.isVisible());
    reading.Hide();
    // The window is released first, so the checks below can see whether choosing a slot rebuilds
    // it.
    reading.releaseScreenBuffer();
    QVERIFY(reading.screenBufferReleased());

    // Chosen again: its window is made before the start button is pressed.
    l.f->Label2_Click(1);
    QVERIFY(!reading.screenBufferReleased());
    QVERIFY(reading.windowHandle());
    // The window is made ready but not shown.
    QVERIFY(!reading.isVisible());
    // Another exercise chosen: the first gives its window back at once.
    l.f->Label2_Click(14);
    QVERIFY(reading.screenBufferReleased());
    // A slot not open yet makes nothing.
    G().Spielstand[G().Streich][1][0] = 0;
    l.f->Label2_Click(1);
    QVERIFY(reading.screenBufferReleased());
    // The pointer on the start button of a chosen exercise makes it too.
    G().Spielstand[G().Streich][1][0] = 1;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(l.f->Command1, &enter);
    QVERIFY(!reading.screenBufferReleased());
    // The start then shows the window that was prepared.
    l.f->Command1_Click();
    QVERIFY(reading.isVisible());
    QVERIFY(l.env.messages.isEmpty());
}

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
