// The picture-and-sentence windows: the task on screen, answer clicks and
// their counters, the move timers, the next button, sounds and leaving.

#include "matching/form11.h"
#include "matching/form12.h"
#include "matching/form19.h"
#include "shared/state.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {

// Fixture for the picture-and-sentence window tests: it installs fake audio, counts calls of the
// grading hook, and fills the shared state with numbered sentences and JPG pictures. Each test
// builds its own fixture, opens a window the way the launcher does, then calls click handlers and
// timer ticks directly or sends real mouse events. The results are read back from the global
// counters Fehlversuche, RichtigeLoesungen and BetrachteteSeiten, from widget visibility and
// positions, and from the task number. A right answer becomes final only after the window's timer
// tick: that tick sets the found flag and lets the next button work.
struct Sentences {
    // Tests read its programDir, which holds the pictures and sounds, its queue of random values
    // and the messages it collected.
    TestEnv env;
    FakeAudio audio;
    // Tests compare it with 0 or 1 to tell whether leaving a window graded the work.
    int graded = 0;
    // Both counts default to 12; Sentences(4) gives a list too short for a task, and Sentences(12,
    // 0) gives sentences but no picture files.
    explicit Sentences(int count = 12, int pictures = 12)
    {
        audio.install();
        // The hook captures this, so the destructor clears it again and the hook never reaches a
        // fixture that is gone.
        matching::setGradingHook([this] { ++graded; });
        G().Streich = 1;
        // The sounds test expects this folder name in the played paths, as in "S2/qxa-7.mp3".
        G().Tonordner = "S2";
        // The folder has to exist before the images can be saved into it.
        QDir().mkpath(env.programDir + "/Bilder");
        for (int k = 1; k <= pictures; ++k) {
            QImage img(40 + k, 30, QImage::Format_RGB32); // each picture its own width
            // Hues step by 25 degrees, so k = 12 gives 300 and no two pictures share a colour.
            img.fill(QColor::fromHsv(k * 25 % 360, 200, 200));
            // The number after the last dash is what number(const PictureBox*) reads back.
            img.save(env.programDir + QString("/Bilder/2streich-%1.jpg").arg(k), "JPG");
        }
        // Textzeilen is filled from index 1, and "Satz k" ends in k, so number(const RichTextBox*)
        // gives the sentence's task number.
        for (int k = 1; k <= count; ++k)
            G().Textzeilen[size_t(k)] = QString("Satz %1").arg(k);
        // Zeilenzahl is the length of the list that tasks are drawn from.
        G().Zeilenzahl = int16_t(count);
    }
    ~Sentences() { matching::setGradingHook({}); }
    // As the launcher opens the window: a task, then the modal show.
    void open(SentenceWindow& w)
    {
        // Both steps draw a task, so the opening adds two entries to the history, as
        // openingDrawsTwice checks.
        w.Aufgabe();
        w.ShowModal();
    }
    // The picture number a box shows, from its file name.
    static int number(const PictureBox* p)
    {
        // "2streich-7.jpg": section('-', -1) gives "7.jpg" and section('.', 0, 0) gives "7", so
        // the result is 7; a name without a number gives 0.
        return p->pictureFile().section('-', -1).section('.', 0, 0).toInt();
    }
    // "Satz 7" gives 7, the last part after a space.
    static int number(const RichTextBox* b) { return b->Text().section(' ', -1).toInt(); }
};

} // namespace

// Each slot builds its own Sentences, so the shared state and the grading hook are set up afresh
// for every test.
class SentenceWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void timers();
    void openingDrawsTwice();
    void sentenceForPictureTask();
    void sentenceForPictureClicks();
    void clickOnTheBoxReachesTheWindow();
    void nextOnlyWhenFound_data();
    void nextOnlyWhenFound();
    void foundItemClickedAgainCountsAgain();
    void doubleClickOnTheRightItemCountsOnce_data();
    void doubleClickOnTheRightItemCountsOnce();
    void matchingPairBothHalves();
    void matchingPairSentenceFirst();
    void pictureForSentence();
    void sounds_data();
    void sounds();
    void backGradesAndKeepsNext();
    void shortListSendsTheChildBack();
    void shortListAfterWorkIsGraded();
    void missingPictureKeepsTheTaskUsable();
};

void SentenceWindowsTest::timers()
{
    Sentences s;
    QCOMPARE(Forms::get<Form12>().Timer1->interval(), 600);
    QCOMPARE(Forms::get<Form19>().Timer1->interval(), 400);
    QCOMPARE(Forms::get<Form19>().Timer2->interval(), 400);
    QCOMPARE(Forms::get<Form11>().Timer1->interval(), 500);
    // Form12's timer starts only after a right answer, as sentenceForPictureClicks shows.
    QVERIFY(!Forms::get<Form12>().Timer1->isActive());
}

void SentenceWindowsTest::openingDrawsTwice()
{
    Sentences s;
    // Values are handed out in order; the checks below rely only on the first draw giving task 1.
    s.env.random.queue = {0.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.0f, 0.05f, 0.5f};
    Form12& w = Forms::get<Form12>();
    // The history holds four entries, and each draw pushes one in at the end: after two draws {7,
    // 8, 9, 10} becomes {9, 10, 1, n}.
    w.Zuletzt.last = {7, 8, 9, 10};
    s.open(w);
    // The launcher's task and the one drawn on showing both enter the history.
    QCOMPARE(w.Zuletzt.last[0], 9);
    QCOMPARE(w.Zuletzt.last[1], 10);
    QCOMPARE(w.Zuletzt.last[2], 1);
    // The second draw must not repeat the first.
    QVERIFY(w.Zuletzt.last[3] != 1);
    QCOMPARE(w.AufgabeNr, w.Zuletzt.last[3]);
}

void SentenceWindowsTest::sentenceForPictureTask()
{
    Sentences s;
    Form12& w = Forms::get<Form12>();
    s.open(w);
    QSet<int> shown;
    for (int i = 0; i < 4; ++i) {
        const int n = Sentences::number(w.RichTextBox1[size_t(i)]);
        shown << n;
        // The sound icon's tag holds the same number that is used for its sound path in sounds().
        QCOMPARE(w.ImgSndTag[size_t(i)], QString::number(n));
        QVERIFY(w.RichTextBox1[size_t(i)]->isVisible());
        QVERIFY(w.ImgSnd[size_t(i)]->isVisible());
        // Stacked upward from the button row, icons beside the boxes.
        QCOMPARE(w.ImgSnd[size_t(i)]->y(), w.RichTextBox1[size_t(i)]->y());
        if (i > 0)
            QVERIFY(w.RichTextBox1[size_t(i)]->y() < w.RichTextBox1[size_t(i - 1)]->y());
    }
    // The four boxes show four different sentences.
    QCOMPARE(shown.size(), 4);
    // Loesung is the index of the box that holds the task's sentence.
    QCOMPARE(Sentences::number(w.RichTextBox1[size_t(w.Loesung)]), w.AufgabeNr);
    QCOMPARE(Sentences::number(w.Image1), w.AufgabeNr);
    QVERIFY(w.Image1->isVisible());
    QVERIFY(w.Kaefer->isVisible());
    QVERIFY(w.Command1->isHidden());
    QVERIFY(w.Command2->isHidden());
}

void SentenceWindowsTest::sentenceForPictureClicks()
{
    Sentences s;
    Form12& w = Forms::get<Form12>();
    s.open(w);
    const int L = w.Loesung;
    // L lies in 0..3, so (L + 1) % 4 is always another box; for example L = 3 gives 0.
    const int wrong = (L + 1) % 4;
    w.RichTextBox1_Click(wrong);
    QCOMPARE(int(G().Fehlversuche), 1);
    QVERIFY(w.RichTextBox1[size_t(wrong)]->isHidden());
    QVERIFY(w.ImgSnd[size_t(wrong)]->isHidden());
    // After the right click only the right box stays visible, every sound icon goes and the timer
    // starts, but Gefunden is not set yet.
    w.RichTextBox1_Click(L);
    QCOMPARE(int(G().RichtigeLoesungen), 1);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.RichTextBox1[size_t(i)]->isVisible(), i == L);
        QVERIFY(w.ImgSnd[size_t(i)]->isHidden());
    }
    QVERIFY(w.Timer1->isActive());
    QVERIFY(!w.Gefunden);
    // The tick is called directly: it stops the timer, sets Gefunden and moves the box below the
    // picture.
    w.Timer1_Timer();
    QVERIFY(!w.Timer1->isActive());
    QVERIFY(w.Gefunden);
    // The box ends up toPixels(200) below the picture's bottom edge.
    QCOMPARE(w.RichTextBox1[size_t(L)]->y(), w.Image1->y() + w.Image1->height() + toPixels(200));
}

void SentenceWindowsTest::clickOnTheBoxReachesTheWindow()
{
    Sentences s;
    Form12& w = Forms::get<Form12>();
    s.open(w);
    const int wrong = (w.Loesung + 2) % 4;
    // A text box's mouse events arrive at its viewport, so this click takes the same path to
    // RichTextBox1_Click as a real one.
    QTest::mouseClick(w.RichTextBox1[size_t(wrong)]->viewport(), Qt::LeftButton);
    QCOMPARE(int(G().Fehlversuche), 1);
    QVERIFY(w.RichTextBox1[size_t(wrong)]->isHidden());
    // The boxes carry their own bitmap cursor, not a standard shape.
    QCOMPARE(w.RichTextBox1[0]->MouseIcon().shape(), Qt::BitmapCursor);
}

void SentenceWindowsTest::nextOnlyWhenFound_data()
{
    // Each row runs the same test on another window through the shared SentenceWindow interface.
    QTest::addColumn<int>("window"); // 11, 12, 19
    QTest::newRow("Form12") << 12;
    QTest::newRow("Form19") << 19;
    QTest::newRow("Form11") << 11;
}

void SentenceWindowsTest::nextOnlyWhenFound()
{
    QFETCH(int, window);
    Sentences s;
    SentenceWindow* w = window == 12 ? static_cast<SentenceWindow*>(&Forms::get<Form12>())
        : window == 19               ? static_cast<SentenceWindow*>(&Forms::get<Form19>())
                                     : static_cast<SentenceWindow*>(&Forms::get<Form11>());
    s.open(*w);
    const int first = w->AufgabeNr;
    // Before anything is found, the next button changes neither the task nor the page counter.
    w->Command3_Click();
    QCOMPARE(w->AufgabeNr, first);
    QCOMPARE(int(G().BetrachteteSeiten), 0);
    // The right answer, then the tick: now the next button works.
    if (window == 12) {
        auto& f = Forms::get<Form12>();
        f.RichTextBox1_Click(f.Loesung);
        f.Command3_Click(); // between the click and the tick
        // The answer counts, but the next button still waits for the tick.
        QCOMPARE(int(G().BetrachteteSeiten), 0);
        f.Timer1_Timer();
    } else if (window == 19) {
        auto& f = Forms::get<Form19>();
        // Form19 needs both halves: the picture with Timer1, then the sentence with Timer2.
        f.Image1_Click(f.Loesung);
        f.Timer1_Timer();
        f.RichTextBox1_Click(f.SatzLoesung);
        f.Timer2_Timer();
    } else {
        auto& f = Forms::get<Form11>();
        f.Image1_Click(f.Loesung);
        f.Command3_Click();
        QCOMPARE(int(G().BetrachteteSeiten), 0);
        f.Timer1_Timer();
    }
    QVERIFY(w->Command3->isVisible());
    w->Command3_Click();
    // A working next click counts one viewed page and draws a new task that is not solved yet,
    // with the beetle shown again.
    QCOMPARE(int(G().BetrachteteSeiten), 1);
    QVERIFY(w->AufgabeNr != first);
    QVERIFY(!w->solved());
    QVERIFY(w->Kaefer->isVisible());
}

void SentenceWindowsTest::foundItemClickedAgainCountsAgain()
{
    Sentences s;
    Form11& w = Forms::get<Form11>();
    s.open(w);
    w.Image1_Click(w.Loesung);
    w.Timer1_Timer();
    // The item is clicked again after the tick: this counts a second right answer and starts the
    // move once more.
    w.Image1_Click(w.Loesung);
    QCOMPARE(int(G().RichtigeLoesungen), 2);
    QVERIFY(w.Timer1->isActive());
    w.Timer1_Timer();
    PictureBox* p = w.Image1[size_t(w.Loesung)];
    // The picture ends up centred across and at 2/5 of the height; the tolerance of 1 allows for
    // integer halves, for example width 41 / 2 = 20.
    QVERIFY(std::abs(p->x() + p->width() / 2 - w.width() / 2) <= 1);
    QVERIFY(std::abs(p->y() + p->height() / 2 - w.height() * 2 / 5) <= 1);
}

void SentenceWindowsTest::doubleClickOnTheRightItemCountsOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("Form11 picture") << "Form11";
    QTest::newRow("Form12 sentence") << "Form12";
    QTest::newRow("Form19 picture") << "Form19";
}

void SentenceWindowsTest::doubleClickOnTheRightItemCountsOnce()
{
    QFETCH(QString, window);
    Sentences s;
    QWidget* right = nullptr;
    if (window == "Form11") {
        Form11& w = Forms::get<Form11>();
        s.open(w);
        right = w.Image1[size_t(w.Loesung)];
    } else if (window == "Form12") {
        Form12& w = Forms::get<Form12>();
        s.open(w);
        right = w.RichTextBox1[size_t(w.Loesung)]->viewport();
    } else {
        Form19& w = Forms::get<Form19>();
        s.open(w);
        right = w.Image1[size_t(w.Loesung)];
    }
    // A double click reaches a widget as press, release, double click,
    // release; the found item stays where it is until the move.
    QTest::mouseClick(right, Qt::LeftButton);
    QTest::mouseDClick(right, Qt::LeftButton);
    QTest::mouseRelease(right, Qt::LeftButton);
    // Presses that arrive before the tick must add nothing, unlike the click after the tick in
    // foundItemClickedAgainCountsAgain.
    QCOMPARE(int(G().RichtigeLoesungen), 1);
    QCOMPARE(int(G().Fehlversuche), 0);
}

void SentenceWindowsTest::matchingPairBothHalves()
{
    // With five of each, the three pictures and three sentences use all five numbers; the task's
    // number appears in both rows, so the set has five members.
    Sentences s(5, 5);
    Form19& w = Forms::get<Form19>();
    s.open(w);
    QSet<int> numbers;
    for (int i = 0; i < 3; ++i) {
        numbers << Sentences::number(w.Image1[size_t(i)]);
        numbers << Sentences::number(w.RichTextBox1[size_t(i)]);
    }
    QCOMPARE(numbers.size(), 5);
    QCOMPARE(Sentences::number(w.Image1[size_t(w.Loesung)]), w.AufgabeNr);
    // Loesung and SatzLoesung index the two rows separately.
    QCOMPARE(Sentences::number(w.RichTextBox1[size_t(w.SatzLoesung)]), w.AufgabeNr);

    // (Loesung + 1) % 3 is always a wrong picture.
    w.Image1_Click((w.Loesung + 1) % 3);
    QCOMPARE(int(G().Fehlversuche), 1);
    w.Image1_Click(w.Loesung);
    w.Timer1_Timer();
    QVERIFY(w.BildGefunden);
    QVERIFY(w.Command3->isHidden()); // the sentence is still open
    QVERIFY(w.Kaefer->isVisible());
    w.RichTextBox1_Click(w.SatzLoesung);
    // Clicking a sentence hides the beetle.
    QVERIFY(w.Kaefer->isHidden());
    w.Timer2_Timer();
    QVERIFY(w.Command3->isVisible());
    const auto* b = w.RichTextBox1[size_t(w.SatzLoesung)];
    // The found sentence moves to 2/5 of the window's height.
    QVERIFY(std::abs(b->y() + b->height() / 2 - w.height() * 2 / 5) <= 1);
    QCOMPARE(int(G().RichtigeLoesungen), 2);
}

void SentenceWindowsTest::matchingPairSentenceFirst()
{
    Sentences s;
    Form19& w = Forms::get<Form19>();
    s.open(w);
    w.RichTextBox1_Click((w.SatzLoesung + 1) % 3); // wrong, and the beetle goes
    QVERIFY(w.Kaefer->isHidden());
    w.RichTextBox1_Click(w.SatzLoesung);
    w.Timer2_Timer();
    // With only the sentence found, the next button stays hidden.
    QVERIFY(w.Command3->isHidden());
    w.Command3_Click(); // nothing: the picture is not found
    QCOMPARE(int(G().BetrachteteSeiten), 0);
    w.Image1_Click(w.Loesung);
    w.Timer1_Timer();
    QVERIFY(w.Command3->isVisible());
}

void SentenceWindowsTest::pictureForSentence()
{
    Sentences s;
    Form11& w = Forms::get<Form11>();
    s.open(w);
    QSet<int> shown;
    for (auto* p : w.Image1)
        shown << Sentences::number(p);
    QCOMPARE(shown.size(), 4);
    QCOMPARE(Sentences::number(w.Image1[size_t(w.Loesung)]), w.AufgabeNr);
    QCOMPARE(w.RichTextBox1->Text(), QString("Satz %1").arg(w.AufgabeNr));
    // Command2Tag holds the task number that the listen button plays in sounds().
    QCOMPARE(w.Command2Tag, QString::number(w.AufgabeNr));
    // The listen button stands where the hidden previous button stands.
    QVERIFY(w.Command2->isVisible());
    QCOMPARE(w.Command2->pos(), w.Command1->pos());
    // The sentence sits toPixels(200) to the right of the listen button.
    QCOMPARE(w.RichTextBox1->x(), w.Command2->x() + w.Command2->width() + toPixels(200));
    // Lower row below upper row.
    QVERIFY(w.Image1[0]->y() > w.Image1[2]->y());
    // Picture 1 stands to the right of picture 0 in the lower row.
    QVERIFY(w.Image1[1]->x() > w.Image1[0]->x());
    // (Loesung + 3) % 4 is always a wrong picture.
    const int wrong = (w.Loesung + 3) % 4;
    w.Image1_Click(wrong);
    QVERIFY(w.Image1[size_t(wrong)]->isHidden());
    w.Image1_Click(w.Loesung);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.Image1[size_t(i)]->isVisible(), i == w.Loesung);
}

void SentenceWindowsTest::sounds_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("Form12") << 12;
    QTest::newRow("Form11") << 11;
    QTest::newRow("Form19") << 19;
}

void SentenceWindowsTest::sounds()
{
    QFETCH(int, window);
    Sentences s;
    // G().Tondatei holds the path of the last sound played; every expected path starts at the
    // program's Toene folder.
    const QString dir = s.env.programDir + "/Toene/";
    if (window == 12) {
        Form12& w = Forms::get<Form12>();
        s.open(w);
        for (int i = 0; i < 4; ++i) {
            w.ImgSnd_Click(i);
            QCOMPARE(G().Tondatei, dir + "S2/qxa-" + w.ImgSndTag[size_t(i)] + ".mp3");
        }
        w.Kaefer_Click();
        // Each window's beetle plays its own instruction: U4 here, U3 in Form11 and K4 in Form19.
        QCOMPARE(G().Tondatei, dir + "LT/U4.mp3");
    } else if (window == 11) {
        Form11& w = Forms::get<Form11>();
        s.open(w);
        w.Command2_Click();
        QCOMPARE(G().Tondatei, dir + QString("S2/qxa-%1.mp3").arg(w.AufgabeNr));
        w.Kaefer_Click();
        QCOMPARE(G().Tondatei, dir + "LT/U3.mp3");
    } else {
        Form19& w = Forms::get<Form19>();
        s.open(w);
        const int top = w.Kaefer->y();
        w.Kaefer_Click();
        QCOMPARE(G().Tondatei, dir + "LT/K4.mp3");
        // In Form19 the beetle does not move when clicked, and it sits just above the first
        // sentence box.
        QCOMPARE(w.Kaefer->y(), top);
        QCOMPARE(top + w.Kaefer->height(), w.RichTextBox1[0]->y());
    }
}

void SentenceWindowsTest::backGradesAndKeepsNext()
{
    Sentences s;
    Form19& w = Forms::get<Form19>();
    s.open(w);
    w.Image1_Click(w.Loesung);
    w.Timer1_Timer();
    QVERIFY(w.Command3->isHidden());
    // Leaving calls the grading hook once and hides the window; no page is counted, and the next
    // button is no longer marked hidden.
    w.Command6_Click();
    QCOMPARE(s.graded, 1);
    QVERIFY(w.isHidden());
    QVERIFY(!w.Command3->isHidden());
    QCOMPARE(int(G().RichtigeLoesungen), 1);
    QCOMPARE(int(G().BetrachteteSeiten), 0);
}

void SentenceWindowsTest::shortListSendsTheChildBack()
{
    // Four sentences are too few for a Form12 task: the window closes at once with a message
    // naming the list, and with nothing answered there is no grading.
    Sentences s(4);
    Form12& w = Forms::get<Form12>();
    s.open(w);
    QVERIFY(w.isHidden());
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.contains("streich 2 Fr.txt"));
    QCOMPARE(s.graded, 0);
}

void SentenceWindowsTest::shortListAfterWorkIsGraded()
{
    Sentences s(12);
    Form12& w = Forms::get<Form12>();
    s.open(w);
    w.RichTextBox1_Click(w.Loesung);
    w.Timer1_Timer();
    // The list is shortened only after an answer, so the next click meets the short list.
    G().Zeilenzahl = 4; // the list the next task is drawn from is too short
    w.Command3_Click();
    QVERIFY(w.isHidden());
    QCOMPARE(s.env.messages.size(), 1);
    QCOMPARE(s.graded, 1); // the answer given counts
    QVERIFY(!w.Command3->isHidden());
}

void SentenceWindowsTest::missingPictureKeepsTheTaskUsable()
{
    // Without picture files the window opens with no message; its boxes keep a width and the task
    // can still be solved.
    Sentences s(12, 0); // no pictures installed at all
    Form11& w = Forms::get<Form11>();
    s.open(w);
    QVERIFY(w.isVisible());
    QVERIFY(s.env.messages.isEmpty());
    for (auto* p : w.Image1)
        QVERIFY(p->isVisible() && p->width() > 0);
    w.Image1_Click(w.Loesung);
    w.Timer1_Timer();
    QVERIFY(w.Gefunden);
}

QTEST_MAIN(SentenceWindowsTest)
#include "tst_sentencewindows.moc"
