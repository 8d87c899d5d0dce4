// The rhyme and answer windows: dealing, clicks, counters, buttons, paging
// with its recovery, sounds and leaving.

#include "matching/form12.h"
#include "matching/form7.h"
#include "matching/form8.h"
#include "shared/platform/beep.h"
#include "shared/platform/pictures.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {

// Section j has tasks[j - 1] tasks; the words name their task: "T3-richtig".
QStringList gapList(const QList<int>& tasks)
{
    // The list opens with two empty lines before the first task; Textzeilen gets them too, since
    // open() copies every line.
    QStringList l{"", ""};
    // n counts tasks across all sections, so for sections {2, 1, 1} the first section holds T1 and
    // T2, the second T3 and the third T4.
    int n = 0;
    for (int count : tasks) {
        for (int t = 0; t < count; ++t) {
            const QString name = QString("T%1").arg(++n);
            // Each task is nine lines: two text lines, the right word, five wrong words and one
            // empty line. Consecutive tasks therefore start nine lines apart, which is the offset
            // 9 that openingButtons expects after one step to the next task.
            l << name + " eins" << name + " zwei ___" << name + "-richtig";
            // Wrong words are numbered 2 to 6, the same numbers the tags A2 to A6 carry, while A1
            // marks the right word.
            for (int w = 2; w <= 6; ++w)
                l << name + "-falsch" + QString::number(w);
            l << "";
        }
        // A section's last task is followed by this second empty line, so two empty lines in a row
        // close a section.
        l << "";
    }
    // "Ende" follows the last section's closing empty lines and ends the list.
    l << "Ende";
    return l;
}

// Writes count JPEG files named "<episode>streich-<k>.jpg", for k from 1, into Bilder under the
// program folder. Each file gets its own hue (k * 30 mod 360), so the pictures differ from one
// another.
void makePictures(const TestEnv& env, int episode, int count)
{
    // mkpath creates Bilder if it is missing and leaves an existing folder alone.
    QDir().mkpath(env.programDir + "/Bilder");
    for (int k = 1; k <= count; ++k) {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(k * 30 % 360, 200, 200));
        img.save(env.programDir + QString("/Bilder/%1streich-%2.jpg").arg(episode).arg(k), "JPG");
    }
}

// Returns Form8 only for "Form8"; any other name, including a misspelt one, yields Form7.
GapWindow& window(const QString& name)
{
    if (name == "Form8")
        return Forms::get<Form8>();
    return Forms::get<Form7>();
}

// Test fixture: it installs the fake audio, counts beeps and grading calls, and sets Streich to 1
// and the sound folder to "S2", which is the folder the expected "/Toene/S2/" paths name.
struct Gap {
    TestEnv env;
    FakeAudio audio;
    int beeps = 0;
    int graded = 0;
    Gap()
    {
        audio.install();
        setBeepHandler([this] { ++beeps; });
        matching::setGradingHook([this] { ++graded; });
        G().Streich = 1;
        G().Tonordner = "S2";
    }
    // Both handler lambdas capture this. Clearing them here keeps a later beep or grading from
    // calling into a fixture that no longer exists.
    ~Gap()
    {
        setBeepHandler({});
        matching::setGradingHook({});
    }
    // As the launcher opens the window: picture 1, the list, Textanzeige, show.
    void open(GapWindow& w, const QStringList& lines)
    {
        // The first picture always comes from episode 2's file, whatever Streich says. That is why
        // the second open() always makes episode 2's pictures.
        w.Image1->LoadPicture(env.programDir + "/Bilder/2streich-1.jpg");
        G().Bildnummer = 1;
        // Textzeilen is filled from index 1, so list line i lands at index i + 1, and Zeilenzahl
        // holds the line count.
        for (int i = 0; i < lines.size(); ++i)
            G().Textzeilen[size_t(i + 1)] = lines[i];
        G().Zeilenzahl = int16_t(lines.size());
        // Textanzeige runs before ShowModal, so the window is shown with its task already dealt.
        w.Textanzeige();
        w.ShowModal();
    }
    // Pictures 1..pictures of episode 2, and the window opened on a list
    // with these sections.
    GapWindow& open(const QString& name, const QList<int>& sections = {2, 1, 1}, int pictures = 3)
    {
        // Pictures are written before the window opens, so the picture probes made while paging
        // find them.
        makePictures(env, 2, pictures);
        GapWindow& w = window(name);
        open(w, gapList(sections));
        return w;
    }
    // The label holding answer r (1 right, 2..6 wrong).
    static int labelOf(const GapWindow& w, int r)
    {
        // Searches the three tags for "A<r>" and returns -1 if no label holds answer r.
        for (int i = 0; i < 3; ++i)
            if (w.ImgSndTag[size_t(i)] == QString("A%1").arg(r))
                return i;
        return -1;
    }
    // Takes the label after the right one, wrapping around: RichtigeStelle 2 gives 0. It never
    // equals RichtigeStelle, so it always holds a wrong word.
    static int wrongLabel(const GapWindow& w) { return (G().RichtigeStelle + 1) % 3; }
};

} // namespace

// Each _data slot fills rows for the slot of the same name. Most of them run every check once for
// Form8 and once for Form7.
class GapWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void labelsHoldTheTask_data();
    void labelsHoldTheTask();
    void openingButtons_data();
    void openingButtons();
    void wrongClicksBeepAndCount_data();
    void wrongClicksBeepAndCount();
    void doubleClickOnAWrongWordCountsOnce_data();
    void doubleClickOnAWrongWordCountsOnce();
    void rightClickFillsTheGap_data();
    void rightClickFillsTheGap();
    void goingOnNeedsNoAnswer_data();
    void goingOnNeedsNoAnswer();
    void lastTaskOfTheList_data();
    void lastTaskOfTheList();
    void pagingOnFindsItsPicturesDecoded_data();
    void pagingOnFindsItsPicturesDecoded();
    void pagingOntoTheLastPicture_data();
    void pagingOntoTheLastPicture();
    void moreSectionsThanPictures();
    void previousPictureToTheFirst_data();
    void previousPictureToTheFirst();
    void backStartsAgainAtTheFirstTask_data();
    void backStartsAgainAtTheFirstTask();
    void sounds_data();
    void sounds();
    void missingSoundKeepsTheWindowUsable();
    void damagedListSendsTheChildBack_data();
    void damagedListSendsTheChildBack();
    void answerLabelsShowTheSentencePointer();
    void beetleOnItsEdge_data();
    void beetleOnItsEdge();
};

void GapWindowsTest::labelsHoldTheTask_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Form8") << "Form8";
    QTest::newRow("Form7") << "Form7";
}

void GapWindowsTest::labelsHoldTheTask()
{
    QFETCH(QString, name);
    Gap g;
    // The queued random numbers are used up in order while the task is dealt. With these five, the
    // right word lands at position 1.
    g.env.random.queue = {0.1f, 0.9f, 0.5f, 0.0f, 0.9f};
    GapWindow& w = g.open(name);
    QCOMPARE(int(G().RichtigeStelle), 1);
    // Captions are padded with three spaces on each side of the word.
    QCOMPARE(w.Label1[1]->Caption(), QString("   T1-richtig   "));
    QCOMPARE(w.ImgSndTag[1], QString("A1"));
    QCOMPARE(w.Label1[0]->Caption(), QString("   T1-falsch2   "));
    QCOMPARE(w.ImgSndTag[0], QString("A2"));
    QCOMPARE(w.Label1[2]->Caption(), QString("   T1-falsch6   "));
    QCOMPARE(w.ImgSndTag[2], QString("A6"));
    // Form8 joins the two text lines with one line break, while Form7 puts an empty line between
    // them.
    const QString text = name == "Form8" ? "T1 eins\r\nT1 zwei ___" : "T1 eins\r\n\r\nT1 zwei ___";
    QCOMPARE(w.RichTextBox1->Text(), text);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(w.Label1[size_t(i)]->isVisible());
        QVERIFY(w.ImgSnd[size_t(i)]->isVisible());
    }
    QVERIFY(w.Image1->isVisible());
    QVERIFY(w.RichTextBox1->isVisible());
}

void GapWindowsTest::openingButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("next");       // Command3 visible
    QTest::addColumn<bool>("nextEnabled");
    // Form8 shows Command3 but greys it out; Form7 hides it and leaves it enabled.
    QTest::newRow("Form8 shows next picture greyed") << "Form8" << true << false;
    QTest::newRow("Form7 hides next picture") << "Form7" << false << true;
}

void GapWindowsTest::openingButtons()
{
    QFETCH(QString, name);
    QFETCH(bool, next);
    QFETCH(bool, nextEnabled);
    Gap g;
    GapWindow& w = g.open(name);
    QVERIFY(w.Command1->isHidden());
    QVERIFY(w.Command2->isVisible());
    QVERIFY(w.Command4->isVisible());
    QCOMPARE(w.Command3->isVisible(), next);
    QCOMPARE(w.Command3->isEnabled(), nextEnabled);
    QVERIFY(w.Command6->isVisible());

    // The second and last task of the picture: next picture, no next task.
    w.Command4_Click();
    // One step moves the offset by one task's nine lines, reaching task 2.
    QCOMPARE(G().Aufgabenversatz, int16_t(9));
    QCOMPARE(int(G().Aufgabennummer), 2);
    // With sections {2, 1, 1}, task 2 is the last task of the first section. So the next picture
    // becomes available and the next-task button goes away.
    QVERIFY(w.Command3->isVisible());
    QVERIFY(w.Command3->isEnabled());
    QVERIFY(w.Command4->isHidden());
}

void GapWindowsTest::wrongClicksBeepAndCount_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::wrongClicksBeepAndCount()
{
    QFETCH(QString, name);
    Gap g;
    GapWindow& w = g.open(name);
    const int wrong = Gap::wrongLabel(w);
    // Clicking the same wrong label three times counts and beeps three times. The labels stay and
    // the gap stays unfilled.
    for (int i = 0; i < 3; ++i)
        w.Label1_Click(wrong);
    QCOMPARE(int(G().Fehlversuche), 3);
    QCOMPARE(g.beeps, 3);
    QCOMPARE(int(G().RichtigeLoesungen), 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(w.Label1[size_t(i)]->isVisible());
    QVERIFY(w.RichTextBox1->Text().endsWith("___"));
}

void GapWindowsTest::doubleClickOnAWrongWordCountsOnce_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::doubleClickOnAWrongWordCountsOnce()
{
    QFETCH(QString, name);
    Gap g;
    GapWindow& w = g.open(name);
    // A double click reaches a widget as press, release, double click, release.
    QLabel* wrong = w.Label1[size_t(Gap::wrongLabel(w))];
    QTest::mouseClick(wrong, Qt::LeftButton);
    QTest::mouseDClick(wrong, Qt::LeftButton);
    QTest::mouseRelease(wrong, Qt::LeftButton);
    // A click followed by a double click still counts one error and one beep in all.
    QCOMPARE(int(G().Fehlversuche), 1);
    QCOMPARE(g.beeps, 1);
}

void GapWindowsTest::rightClickFillsTheGap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listenStays");
    QTest::addColumn<QStringList>("sounds");
    QTest::newRow("Form8") << "Form8" << false << QStringList{};
    // After the right answer, Form7 keeps the listen button and plays the verse; Form8 hides it
    // and plays nothing.
    QTest::newRow("Form7 speaks the verse") << "Form7" << true << QStringList{"/Toene/S2/qxpr-1.mp3"};
}

void GapWindowsTest::rightClickFillsTheGap()
{
    QFETCH(QString, name);
    QFETCH(bool, listenStays);
    QFETCH(QStringList, sounds);
    Gap g;
    GapWindow& w = g.open(name);
    w.Label1_Click(G().RichtigeStelle);
    QCOMPARE(int(G().RichtigeLoesungen), 1);
    // The right word replaces the "___" gap in the second text line.
    QVERIFY(w.RichTextBox1->Text().endsWith("T1 zwei T1-richtig"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(w.Label1[size_t(i)]->isHidden());
        QVERIFY(w.ImgSnd[size_t(i)]->isHidden());
    }
    QCOMPARE(w.Command2->isVisible(), listenStays);
    QStringList played;
    // Stripping the program folder prefix leaves relative paths that can be compared with the data
    // row.
    for (const QString& p : g.audio.played)
        played << p.mid(g.env.programDir.size());
    QCOMPARE(played, sounds);
    QCOMPARE(g.beeps, 0);
}

void GapWindowsTest::goingOnNeedsNoAnswer_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::goingOnNeedsNoAnswer()
{
    QFETCH(QString, name);
    Gap g;
    GapWindow& w = g.open(name);
    // Going on without answering still counts pages: Command4 counts 1, and Command3 counts 2 and
    // turns to picture 2. There the offset resets to 0 and task 3 opens as the first task of
    // section 2, while both answer counters stay at 0.
    w.Command4_Click();
    QCOMPARE(int(G().BetrachteteSeiten), 1);
    w.Command3_Click();
    QCOMPARE(int(G().BetrachteteSeiten), 2);
    QCOMPARE(int(G().Bildnummer), 2);
    QCOMPARE(int(G().Aufgabenversatz), 0);
    QCOMPARE(int(G().Aufgabennummer), 3);
    QCOMPARE(w.RichTextBox1->Text().left(7), QString("T3 eins"));
    QVERIFY(w.Command1->isVisible());
    QVERIFY(w.Image1->pictureFile().endsWith("2streich-2.jpg"));
    QCOMPARE(int(G().RichtigeLoesungen), 0);
    QCOMPARE(int(G().Fehlversuche), 0);
}

void GapWindowsTest::pagingOnFindsItsPicturesDecoded_data() { labelsHoldTheTask_data(); }

// The pictures ahead are decoded in the background from the opening on, so
// a turn's picture is not decoded by the paint.
void GapWindowsTest::pagingOnFindsItsPicturesDecoded()
{
    QFETCH(QString, name);
    Gap g;
    // Five one-task sections and five pictures allow three turns, to pictures 2, 3 and 4.
    GapWindow& w = g.open(name, {1, 1, 1, 1, 1}, 5);
    for (int picture = 2; picture <= 4; ++picture) {
        w.Command3_Click();
        QCOMPARE(int(G().Bildnummer), picture);
        // settle waits for the background decoding to finish. Reading the picture afterwards must
        // leave the decode count unchanged.
        Pictures::settle();
        const int decodes = Pictures::decodeCount();
        QVERIFY(!w.Image1->picture().isNull());
        QCOMPARE(Pictures::decodeCount(), decodes);
    }
}

void GapWindowsTest::lastTaskOfTheList_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::lastTaskOfTheList()
{
    QFETCH(QString, name);
    Gap g;
    // Two sections and two pictures: on picture 2 there is neither a next picture nor a next task,
    // but previous and back stay.
    GapWindow& w = g.open(name, {1, 1}, 2);
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QVERIFY(w.Command3->isHidden());
    QVERIFY(w.Command4->isHidden());
    QVERIFY(w.Command1->isVisible());
    QVERIFY(w.Command6->isVisible());
}

void GapWindowsTest::pagingOntoTheLastPicture_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::pagingOntoTheLastPicture()
{
    QFETCH(QString, name);
    Gap g;
    GapWindow& w = g.open(name, {1, 1, 1}, 2); // the list has sections for three pictures
    w.Command3_Click();
    // The probe for picture 3 fails: picture 2 again, its first task dealt anew.
    QCOMPARE(int(G().Bildnummer), 2);
    // Only the turn from picture 1 to 2 is counted; the failed probe adds no page.
    QCOMPARE(int(G().BetrachteteSeiten), 1);
    QVERIFY(w.Command3->isHidden());
    QVERIFY(w.Command1->isVisible());
    QCOMPARE(w.RichTextBox1->Text().left(7), QString("T2 eins"));
    QVERIFY(w.Image1->isVisible());
    QVERIFY(w.Image1->pictureFile().endsWith("2streich-2.jpg"));
}

void GapWindowsTest::moreSectionsThanPictures()
{
    Gap g;
    // Sections {1, 1, 2, 1}: picture 1 holds T1, picture 2 holds T2, picture 3 holds T3 and T4,
    // and the fourth section (T5) has no picture.
    GapWindow& w = g.open("Form8", {1, 1, 2, 1}); // four sections, three pictures
    w.Command3_Click();
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 3);
    QVERIFY(w.Command3->isHidden()); // the probe found no picture 4
    // Command4 steps from T3 to T4, the second task of picture 3.
    w.Command4_Click();
    QCOMPARE(w.RichTextBox1->Text().left(7), QString("T4 eins"));
    // The last task of the picture offers the next picture again ...
    QVERIFY(w.Command3->isVisible());
    const int before = G().BetrachteteSeiten;
    // This failed turn counts a page, unlike the failed probe after a successful turn in
    // pagingOntoTheLastPicture.
    w.Command3_Click();
    // ... which is not there: back to this picture's first task.
    QCOMPARE(int(G().Bildnummer), 3);
    QCOMPARE(int(G().BetrachteteSeiten), before + 1);
    QCOMPARE(w.RichTextBox1->Text().left(7), QString("T3 eins"));
    QVERIFY(w.Command3->isHidden());
    QVERIFY(w.Image1->isVisible());
    QVERIFY(w.Image1->pictureFile().endsWith("2streich-3.jpg"));
}

void GapWindowsTest::previousPictureToTheFirst_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::previousPictureToTheFirst()
{
    QFETCH(QString, name);
    Gap g;
    GapWindow& w = g.open(name);
    w.Command4_Click();
    w.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    const int seen = G().BetrachteteSeiten;
    // Going back to picture 1 resets the offset to 0 and shows T1. Command1 hides on the first
    // picture, and Command4 shows because section 1 has two tasks.
    w.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 1);
    QCOMPARE(int(G().Aufgabenversatz), 0);
    QCOMPARE(w.RichTextBox1->Text().left(7), QString("T1 eins"));
    QVERIFY(w.Command1->isHidden());
    QVERIFY(w.Command4->isVisible());
    QCOMPARE(int(G().BetrachteteSeiten), seen); // going back counts nothing
}

void GapWindowsTest::backStartsAgainAtTheFirstTask_data() { labelsHoldTheTask_data(); }

void GapWindowsTest::backStartsAgainAtTheFirstTask()
{
    QFETCH(QString, name);
    Gap g;
    GapWindow& w = g.open(name);
    w.Command4_Click();
    w.Command3_Click();
    // Command6 grades once, hides the window and resets the section start and task offset to 0.
    w.Command6_Click();
    QCOMPARE(g.graded, 1);
    QVERIFY(w.isHidden());
    QCOMPARE(int(G().Abschnittsanfang), 0);
    QCOMPARE(int(G().Aufgabenversatz), 0);
    QVERIFY(w.Command1->isHidden());
    // Reopening with the same list starts again at task 1, not at the picture that was left.
    g.open(w, gapList({2, 1, 1}));
    QCOMPARE(int(G().Aufgabennummer), 1);
    QCOMPARE(w.RichTextBox1->Text().left(7), QString("T1 eins"));
    QVERIFY(w.Command1->isHidden());
}

void GapWindowsTest::sounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("hint");
    // The word path's %1 takes the answer number from the icon's tag. The two windows use
    // different file names for the task, the words and the hint.
    QTest::newRow("Form8") << "Form8" << "/Toene/S2/qxf-3.mp3" << "/Toene/S2/qxf-3A%1.mp3" << "/Toene/LT/K3.mp3";
    QTest::newRow("Form7") << "Form7" << "/Toene/S2/qxor-3.mp3" << "/Toene/S2/QXOR-3A%1.mp3" << "/Toene/LT/K2.mp3";
}

void GapWindowsTest::sounds()
{
    QFETCH(QString, name);
    QFETCH(QString, task);
    QFETCH(QString, word);
    QFETCH(QString, hint);
    Gap g;
    GapWindow& w = g.open(name);
    w.Command4_Click();
    w.Command3_Click(); // picture 2: task 3 of the list
    // Only the six requests below are kept: listen, three icons, the right answer's icon again and
    // the beetle.
    g.audio.played.clear();
    w.Command2_Click();
    QCOMPARE(G().Tondatei, g.env.programDir + task);
    for (int i = 0; i < 3; ++i) {
        w.ImgSnd_Click(i);
        // mid(1) drops the "A" of a tag such as "A4", leaving the answer number.
        QCOMPARE(G().Tondatei, g.env.programDir + word.arg(w.ImgSndTag[size_t(i)].mid(1)));
    }
    // The icon at the right position always plays answer 1.
    w.ImgSnd_Click(G().RichtigeStelle);
    QCOMPARE(G().Tondatei, g.env.programDir + word.arg(1));
    w.Kaefer_Click();
    QCOMPARE(G().Tondatei, g.env.programDir + hint);
    QCOMPARE(g.audio.played.size(), 6);
    // Every sound request stopped the one before.
    for (size_t i = 0; i + 1 < g.audio.sounds.size(); ++i)
        QVERIFY(g.audio.sounds[i]->stopped);
}

void GapWindowsTest::missingSoundKeepsTheWindowUsable()
{
    Gap g;
    // With needFile set, every sound request finds no file, because none was written.
    g.audio.needFile = true; // no sound files in this program folder
    GapWindow& w = g.open("Form7");
    w.Command2_Click();
    w.Label1_Click(G().RichtigeStelle);
    // After a failed sound, Tonlaeuft is False, the right answer still counts, the next task opens
    // and no message is shown.
    QCOMPARE(G().Tonlaeuft, False);
    QCOMPARE(int(G().RichtigeLoesungen), 1);
    w.Command4_Click();
    QCOMPARE(int(G().Aufgabennummer), 2);
    QVERIFY(w.isVisible());
    QVERIFY(g.env.messages.isEmpty());
}

void GapWindowsTest::damagedListSendsTheChildBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    // The first six lines are the two leading empty lines, the two text lines, the right word and
    // the first wrong word.
    QStringList cut = gapList({1});
    cut = cut.mid(0, 6);
    QTest::newRow("Form8, cut inside the first task") << "Form8" << cut;
    // These four lines have neither the leading empty lines nor any empty line closing a section.
    QTest::newRow("Form7, no section at all") << "Form7" << QStringList{"eins", "zwei ___", "x", "y"};
}

void GapWindowsTest::damagedListSendsTheChildBack()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    Gap g;
    makePictures(g.env, 2, 3);
    // An earlier, longer list left its lines behind.
    for (int i = 1; i <= 40; ++i)
        G().Textzeilen[size_t(i)] = QString("alt %1").arg(i);
    GapWindow& w = window(name);
    g.open(w, lines);
    // A damaged list hides the window and shows one message naming that window's list file. It
    // triggers no grading, and none of the older list's "alt" lines reach the text box.
    QVERIFY(w.isHidden());
    QCOMPARE(g.env.messages.size(), 1);
    QVERIFY(g.env.messages[0].text.contains(name == "Form8" ? "streich 2 FrAn.txt" : "streich 2 OReim.txt"));
    QCOMPARE(g.graded, 0);
    QVERIFY(!w.RichTextBox1->Text().contains("alt"));
}

void GapWindowsTest::answerLabelsShowTheSentencePointer()
{
    Gap g;
    GapWindow& w = Forms::get<Form8>();
    // Form12's first sentence box must carry a bitmap mouse icon. Every Form8 label must use the
    // same pixmap, compared by cache key.
    const QCursor c = Forms::get<Form12>().RichTextBox1[0]->MouseIcon();
    QCOMPARE(c.shape(), Qt::BitmapCursor);
    for (auto* l : w.Label1)
        QCOMPARE(l->cursor().pixmap().cacheKey(), c.pixmap().cacheKey());
}

void GapWindowsTest::beetleOnItsEdge_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onText");
    QTest::newRow("Form8 on the picture") << "Form8" << false;
    QTest::newRow("Form7 on the text") << "Form7" << true;
}

void GapWindowsTest::beetleOnItsEdge()
{
    QFETCH(QString, name);
    QFETCH(bool, onText);
    Gap g;
    GapWindow& w = g.open(name);
    // The beetle sits on Form7's text box and on Form8's picture.
    QWidget* ref = onText ? static_cast<QWidget*>(w.RichTextBox1) : w.Image1;
    // The beetle's bottom edge touches the top of its reference widget.
    QCOMPARE(w.Kaefer->y() + w.Kaefer->height(), ref->y());
    // A click moves it along the picture's edge; its height stays.
    const int top = w.Kaefer->y();
    // A random draw of 0 puts the beetle at the picture's left edge, allowing one pixel of
    // difference.
    g.env.random.queue = {0.0f};
    w.Kaefer_Click();
    QCOMPARE(w.Kaefer->y(), top);
    QVERIFY(std::abs(w.Kaefer->x() - w.Image1->x()) <= 1);
}

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(GapWindowsTest)
#include "tst_gapwindows.moc"
