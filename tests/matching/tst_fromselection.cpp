// The matching windows opened by the selection window's start button and
// graded on "zurück", and the platform beep.

#include "matching/form12.h"
#include "matching/form8.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/platform/beep.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/meldung.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QImage>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {
// Sets up a logged-in child in episode 0, with pictures, a gap-task list, a sentence list and the
// selection window ready.
struct Child {
    TestEnv env;
    FakeAudio audio;
    Form2* f = nullptr;
    Child()
    {
        // The fake audio goes in before any window is made, so every sound they ask for lands in
        // audio.played.
        audio.install();
        env.makeDataFolder();
        G().SeitenProStreich = kSeitenProStreich;
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
        QDir().mkpath(env.programDir + "/Bilder");
        for (int k = 1; k <= 3; ++k) {
            QImage img(32, 24, QImage::Format_RGB32);
            img.fill(Qt::yellow);
            img.save(env.programDir + QString("/Bilder/1streich-%1.jpg").arg(k), "JPG");
        }
        // Two empty lines open the list. Each of the three tasks has a question, an answer line
        // with the gap, the right word, five wrong words and two empty lines. "Ende" closes the
        // list.
        QStringList gap{"", ""};
        for (int t = 1; t <= 3; ++t)
            gap << QString("Frage %1").arg(t) << "Antwort ___" << "richtig" << "a" << "b" << "c" << "d" << "e" << ""
                << "";
        gap << "Ende";
        TestEnv::writeFile(env.programDir + "/Listen/streich 1 FrAn.txt", gap);
        QStringList sentences;
        for (int k = 1; k <= 3; ++k)
            sentences << QString("Satz %1").arg(k);
        // Five sentences, then an empty line and "Ende".
        sentences << "Satz 4" << "Satz 5" << "" << "Ende";
        TestEnv::writeFile(env.programDir + "/Listen/streich 1 Fr.txt", sentences);
        f = &Forms::get<Form2>();
        // SpielstandLaden runs before the assignments below, which then set the play state the
        // tests start from.
        SpielstandLaden(); // the login's read
        G().Spielstand = Ausgangszustand();
        // Slots 8 and 12 start at {1, 1, 1}; finishing a task must turn the first value into 2.
        for (int slot : {8, 12})
            G().Spielstand[0][slot] = {1, 1, 1};
        // One right answer and one task gone through earn the dot.
        for (int slot : {8, 12})
            G().Anforderungsprofil[0][slot] = {0, 1, 1};
        G().Streich = 0;
    }
    void start(int slot)
    {
        // The label picks the slot, and only then does the start button open the matching window
        // for it.
        f->Label2_Click(slot);
        f->Command1_Click();
    }
};
} // namespace

class FromSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void answersEarnTheDot();
    void sentenceForPictureEarnsTheDot();
    void beepPlaysTheProgramsSound();
};

void FromSelectionTest::answersEarnTheDot()
{
    Child c;
    c.start(12);
    Form8& w = Forms::get<Form8>();
    QVERIFY(w.isVisible());
    QCOMPARE(w.RichTextBox1->Text(), QString("Frage 1\r\nAntwort ___"));
    // Clicking at RichtigeStelle gives the right answer. Command3 moves on, raising Bildnummer
    // from 1 to 2.
    w.Label1_Click(G().RichtigeStelle);
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    // Command6 leaves the window. The message window appears first, and grading follows only once
    // it is confirmed.
    w.Command6_Click();
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(G().Meldungspraefix.toString(), QString("QXL"));
    // Confirming hides the window and writes the dot: slot 12's first value becomes 2, and
    // env.messages stays empty.
    m.Command1_Click();
    QVERIFY(w.isHidden());
    QCOMPARE(G().Spielstand[0][12][0], int16_t(2));
    QVERIFY(c.env.messages.isEmpty());
}

void FromSelectionTest::sentenceForPictureEarnsTheDot()
{
    Child c;
    c.start(8);
    Form12& w = Forms::get<Form12>();
    QVERIFY(w.isVisible());
    w.RichTextBox1_Click(w.Loesung);
    // The timer handler is called directly instead of waiting for the timer to fire.
    w.Timer1_Timer();
    w.Command3_Click();
    w.Command6_Click();
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    m.Command1_Click();
    QCOMPARE(G().Spielstand[0][8][0], int16_t(2));
    QVERIFY(w.isHidden());
}

void FromSelectionTest::beepPlaysTheProgramsSound()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    Beep();
    // Beep plays the program's own Toene/beep.wav.
    QCOMPARE(audio.played, QStringList{env.programDir + "/Toene/beep.wav"});
    // It plays beside the sound service, which keeps its own sound.
    QCOMPARE(G().Tonlaeuft, False);
    // Without a playable file the system bell stands in; nothing fails.
    audio.unplayable << env.programDir + "/Toene/beep.wav";
    // The second Beep adds nothing to played, because its file is marked unplayable.
    Beep();
    QCOMPARE(audio.played.size(), 1);
}

QTEST_MAIN(FromSelectionTest)
#include "tst_fromselection.moc"
