/*
 * Tests the message window Meldung when showMessage speaks through the faked player. Each call
 * takes two tone values. The first phrase is prefix + "1" + the first value and plays at once.
 * Timer1 then waits for that sound to end, through mp3player's MusicTimer, before playing prefix +
 * "2" + the second value. Tests cover silence, the red-dot sound, a first phrase that cannot play,
 * and the one-argument form, which shows text modally.
 */
#include "shared/state.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

struct Setup {
    TestEnv env;
    FakeAudio audio;
    Setup() { audio.install(); }
    // The full path of a spoken phrase under the program's Toene/LT folder.
    QString lt(const QString& f) const { return env.programDir + "/Toene/LT/" + f; }
    // The sound that plays now ends.
    void endSound()
    {
        // Marks the running sound done. mp3player only notices this on its MusicTimer tick, which
        // is called by hand here.
        audio.complete();
        Forms::get<mp3player>().MusicTimer_Timer();
    }
};

} // namespace

class MeldungTest : public QObject {
    Q_OBJECT
private slots:
    void activationSpeaksFirstPhrase_data();
    void activationSpeaksFirstPhrase();
    void secondPhraseFollowsTheFirst_data();
    void secondPhraseFollowsTheFirst();
    void silentMessageLeavesPlayingSoundAlone();
    void redDotThenPraise();
    void failedFirstPhraseStillLeadsToSecond();
    void requestShowsTextModally();
};

void MeldungTest::activationSpeaksFirstPhrase_data()
{
    QTest::addColumn<QVariant>("ton1");
    QTest::addColumn<QVariant>("ton2");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("roterPunkt");
    QTest::addColumn<QString>("played"); // empty: nothing
    QTest::addColumn<bool>("timer");

    // Worked example: prefix QXL with first value 3 gives QXL + "1" + "3" = QXL13.mp3, and Timer1
    // then waits to play QXL27.mp3.
    QTest::newRow("praise 3,7") << QVariant(3) << QVariant(7) << "QXL" << false << "QXL13.mp3" << true;
    QTest::newRow("reproach 0,9") << QVariant(0) << QVariant(9) << "QXT" << false << "QXT10.mp3" << true;
    // 100 means no phrase. "100 then 5" shows that a silent first value also drops the second
    // phrase: nothing plays and no timer starts.
    QTest::newRow("silent") << QVariant(100) << QVariant(100) << "QXL" << false << "" << false;
    QTest::newRow("100 then 5") << QVariant(100) << QVariant(5) << "QXL" << false << "" << false;
    // With the red dot set and first value 0, R1.mp3 plays instead, no second phrase is queued,
    // and RoterPunkt is cleared.
    QTest::newRow("red dot") << QVariant(0) << QVariant(100) << "QXL" << true << "R1.mp3" << false;
    // An empty value is not treated as 100. It adds nothing to the name, so QXL + "1" gives
    // QXL1.mp3.
    QTest::newRow("empty is not 100") << QVariant() << QVariant(100) << "QXL" << false << "QXL1.mp3" << true;
}

void MeldungTest::activationSpeaksFirstPhrase()
{
    QFETCH(QVariant, ton1);
    QFETCH(QVariant, ton2);
    QFETCH(QString, prefix);
    QFETCH(bool, roterPunkt);
    QFETCH(QString, played);
    QFETCH(bool, timer);
    Setup s;
    G().Meldungspraefix = prefix;
    G().RoterPunkt = roterPunkt ? True : False;
    showMessage("Toll gemacht!", ton1, ton2);
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(s.audio.played, played.isEmpty() ? QStringList{} : QStringList{s.lt(played)});
    QCOMPARE(m.Timer1->isActive(), timer);
    // Every row leaves RoterPunkt False, whether it was set or not.
    QCOMPARE(G().RoterPunkt, False);
}

void MeldungTest::secondPhraseFollowsTheFirst_data()
{
    QTest::addColumn<bool>("weiterDuringFirst");
    QTest::newRow("window open") << false;
    QTest::newRow("weiter during the first phrase") << true;
}

void MeldungTest::secondPhraseFollowsTheFirst()
{
    QFETCH(bool, weiterDuringFirst);
    Setup s;
    G().Meldungspraefix = "QXL";
    showMessage("Prima!", 3, 7);
    Meldung& m = Forms::get<Meldung>();
    if (weiterDuringFirst) {
        // Closing the window with Weiter during the first phrase does not cancel the second
        // phrase.
        m.Command1_Click();
        QVERIFY(!m.isVisible());
    }
    // While the first sound runs, a tick only waits: the timer stays on and nothing new plays.
    m.Timer1_Timer(); // first phrase still plays
    QVERIFY(m.Timer1->isActive());
    QCOMPARE(s.audio.played.size(), 1);
    s.endSound();
    m.Timer1_Timer();
    QVERIFY(!m.Timer1->isActive());
    QCOMPARE(s.audio.played, (QStringList{s.lt("QXL13.mp3"), s.lt("QXL27.mp3")}));
    // After the second phrase starts, Timer1 stops and the second sound is the one playing.
    QCOMPARE(G().Tonlaeuft, True);
}

void MeldungTest::silentMessageLeavesPlayingSoundAlone()
{
    Setup s;
    playSound("/verse.mp3");
    showMessage("Leise", 100, 100);
    // A silent message leaves the sound that was already playing running.
    QVERIFY(s.audio.sounds[0]->running);
    QCOMPARE(G().Tonlaeuft, True);
}

void MeldungTest::redDotThenPraise()
{
    Setup s;
    Meldung& m = Forms::get<Meldung>();
    showMessage("Leise", 100, 100);
    m.Command1_Click();
    G().RoterPunkt = True;
    // After an earlier silent message was closed, the red dot still gives R1 only, with no
    // follow-up timer.
    showMessage("Roter Punkt", 0, 100);
    QCOMPARE(s.audio.played, QStringList{s.lt("R1.mp3")});
    QVERIFY(!m.Timer1->isActive());
    QCOMPARE(G().RoterPunkt, False);
    m.Command1_Click();

    G().Meldungspraefix = "QXL";
    // The red-dot message leaves nothing behind that blocks the next one: a normal two-phrase
    // chain follows, QXL12 then QXL24.
    showMessage("Super", 2, 4);
    QCOMPARE(s.audio.played.last(), s.lt("QXL12.mp3"));
    s.endSound();
    m.Timer1_Timer();
    QCOMPARE(s.audio.played.last(), s.lt("QXL24.mp3"));
}

void MeldungTest::failedFirstPhraseStillLeadsToSecond()
{
    Setup s;
    // QXT15.mp3 cannot play. It never appears in played, and Tonlaeuft stays False.
    s.audio.unplayable << s.lt("QXT15.mp3");
    G().Meldungspraefix = "QXT";
    showMessage("Schade", 5, 6);
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(G().Tonlaeuft, False);
    // Timer1 is still on, so the next tick goes straight to the second phrase, QXT26.mp3.
    QVERIFY(m.Timer1->isActive());
    m.Timer1_Timer();
    QCOMPARE(s.audio.played, QStringList{s.lt("QXT26.mp3")});
}

void MeldungTest::requestShowsTextModally()
{
    Setup s;
    const QString text = "Spielerkontrolle:\r\nJeppo ist bereits im Spiel.";
    showMessage(text);
    Meldung& m = Forms::get<Meldung>();
    QCOMPARE(m.Meldungstext->Text(), text);
    for (PictureBox* beetle : m.Image1)
        QVERIFY(beetle->hasPicture());
    QVERIFY(m.isModalOpen());
    // The modal window sits at the top of the form stack until Command1 closes it.
    QCOMPARE(Forms::top(), &m);
    m.Command1_Click();
    QVERIFY(!m.isVisible());
    QVERIFY(!m.isModalOpen());
}

QTEST_MAIN(MeldungTest)
#include "tst_meldung.moc"
