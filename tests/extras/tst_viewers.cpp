// The three reward viewers as windows: paging with the probe, the gates on
// the screen, the print button's states, and prints on a recording printer.

#include "extras/fakeprinter.h"
#include "extras/viewers.h"
#include "reading/form3.h"
#include "shared/state.h"
#include "startup/meldung.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {

void picture(const QString& path, int w, int h, QColor colour = Qt::darkGreen)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(path, "JPG"));
}

// Sheets 1..count of a viewer, with their print pictures (and previews).
void sheets(const TestEnv& env, const QString& name, int count, int w = 40, int h = 60)
{
    RewardViewer& v = viewer(name);
    for (int n = 1; n <= count; ++n) {
        picture(v.sheetPath(n), w, h);
        picture(v.printPath(n), w * 2, h * 2, Qt::darkBlue);
        if (name == "Form21")
            picture(env.programDir + QStringLiteral("/Bilder/Poster/s%1wass.jpg").arg(n), w, h, Qt::lightGray);
    }
}

int sheetCount(const QString& name) { return name == "Form20" ? 9 : name == "Form21" ? 4 : 7; }

// Waits for the print thread's answer, then ticks until the button is back.
void finishPrint(RewardViewer& v)
{
    QTRY_VERIFY_WITH_TIMEOUT(!v.printPending(), 10000);
    for (int i = 0; i < 40; ++i)
        v.Timer1_Timer();
    QVERIFY(v.Command4->isEnabled());
}

// A print of Form20's one sheet that the printer holds until the test lets it go.
Form20& startHeldPrint(const TestEnv& env, PrinterLog& log)
{
    log.hold = true;
    log.install();
    allGreen();
    Form20& v = Forms::get<Form20>();
    sheets(env, "Form20", 1);
    openViewer(v);
    v.Timer1->stop();
    v.Command4_Click();
    return v;
}

const QStringList kViewers{"Form22", "Form20", "Form21"};

} // namespace

class ViewersTest : public QObject {
    Q_OBJECT
private slots:
    void paging_data();
    void paging();
    void missingSheetWhilePaging();
    void colouringGateOnScreen();
    void quartetLines();
    void posterPreviews();
    void tallSheetStretched();
    void beetle();
    void backAndSound_data();
    void backAndSound();
    void printButtonStates_data();
    void printButtonStates();
    void facesWhileHidden();
    void printGeometry_data();
    void printGeometry();
    void printProblems_data();
    void printProblems();
    void slowPrinter();
    void printerThatNeverAnswers();
};

void ViewersTest::paging_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& n : kViewers)
        QTest::newRow(qPrintable(n)) << n;
}

void ViewersTest::paging()
{
    QFETCH(QString, name);
    TestEnv env;
    RewardViewer& v = viewer(name);
    const int count = sheetCount(name);
    sheets(env, name, count);
    allGreen(); // no locked previews
    openViewer(v);
    QVERIFY(v.Command1->isHidden());
    QVERIFY(!v.Command3->isHidden());
    for (int n = 2; n <= count; ++n) {
        v.Command3_Click();
        QCOMPARE(int(G().Bildnummer), n);
        QCOMPARE(v.Image1->pictureFile(), v.sheetPath(n));
        QVERIFY(!v.Command1->isHidden());
        // The probe of the sheet after the last one fails at once.
        QCOMPARE(v.Command3->isHidden(), n == count);
    }
    v.Command1_Click();
    QCOMPARE(int(G().Bildnummer), count - 1);
    QVERIFY(!v.Command3->isHidden());
    for (int n = count - 2; n >= 1; --n)
        v.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 1);
    QVERIFY(v.Command1->isHidden());

    // Leaving on a later sheet: the next opening starts at sheet 1 again.
    v.Command3_Click();
    v.Command3_Click();
    v.Image3->setPicture(QPixmap(4, 4));
    v.Command6_Click();
    QVERIFY(v.isHidden());
    QVERIFY(!v.Image3->hasPicture());
    openViewer(v);
    QCOMPARE(int(G().Bildnummer), 1);
    QVERIFY(v.Command1->isHidden());
    QVERIFY(!v.Command3->isHidden());
}

void ViewersTest::missingSheetWhilePaging()
{
    // Sheet 3 vanished after sheet 2's probe found it: the window stays on
    // sheet 2 and hides the next arrow.
    TestEnv env;
    Form22& v = Forms::get<Form22>();
    sheets(env, "Form22", 7);
    openViewer(v);
    v.Command3_Click();
    QFile::remove(v.sheetPath(3));
    Pictures::clear();
    v.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QCOMPARE(v.Image1->pictureFile(), v.sheetPath(2));
    QVERIFY(v.Command3->isHidden());
    QVERIFY(v.Image1->isVisible());
}

void ViewersTest::colouringGateOnScreen()
{
    TestEnv env;
    Form22& v = Forms::get<Form22>();
    sheets(env, "Form22", 7);
    // Episode 3: 9 green, 6 yellow.
    for (int k = 0; k < kGradedSlots; ++k)
        G().Spielstand[2][k][0] = int16_t(k < 9 ? 2 : 1);
    G().Spielstand[2][17][0] = 2; // an extras dot counts for nothing
    openViewer(v);
    v.Command3_Click();
    v.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 3);
    QVERIFY(v.Command4->isHidden());
    QVERIFY(v.Label1->isVisible());
    QCOMPARE(v.Label1->text(), QString::fromUtf8("Du brauchst wenigstens 10 grüne Übungspunkte zum Drucken."));
    // Hint and button share one place under the picture.
    QCOMPARE(v.Label1->y(), v.Command4->y());
    // Over the button's middle, clear of both arrows.
    QVERIFY(v.Label1->geometry().left() <= v.Command4->geometry().center().x());
    QVERIFY(v.Label1->geometry().right() >= v.Command4->geometry().center().x());
    QVERIFY(!v.Label1->geometry().intersects(v.Command1->geometry()));
    QVERIFY(!v.Label1->geometry().intersects(v.Command3->geometry()));
    QVERIFY(v.Command4->y() > v.Image1->geometry().bottom());

    G().Spielstand[2][9][0] = 2;
    v.Form_Activate();
    QVERIFY(v.Command4->isVisible());
    QVERIFY(v.Label1->isHidden());
    v.Command1_Click(); // sheet 2: episode 2 has nothing
    QVERIFY(v.Command4->isHidden());
}

void ViewersTest::quartetLines()
{
    TestEnv env;
    Form20& v = Forms::get<Form20>();
    sheets(env, "Form20", 9);
    G().Spielstand[1][4][0] = 2;
    openViewer(v);
    QCOMPARE(v.Label2->text(), QString::fromUtf8("In Streich 1 hast du 0 grüne Punkte."));
    v.Command3_Click();
    QCOMPARE(v.Label2->text(), QString::fromUtf8("In Streich 2 hast du einen grünen Punkt."));
    QCOMPARE(v.Label1->text(), QString::fromUtf8("Ab 10 grünen Punkten."));
    QVERIFY(v.Label1->isVisible());
    // Above the beetle on the sheet's top edge, not over the sheet.
    QCOMPARE(v.Label2->x(), toPixels(2520));
    QVERIFY(v.Label2->y() >= 0);
    QVERIFY(v.Label2->geometry().bottom() < v.Kaefer->y());
    QVERIFY(v.Kaefer->geometry().bottom() < v.Image1->y());
    while (G().Bildnummer < 9)
        v.Command3_Click();
    QCOMPARE(v.Label2->text(), QString::fromUtf8("Für die Rückseiten der Quartettkarten."));
    QVERIFY(v.Command4->isVisible());
    QVERIFY(v.Label1->isHidden());
}

void ViewersTest::posterPreviews()
{
    TestEnv env;
    Form21& v = Forms::get<Form21>();
    sheets(env, "Form21", 4);
    // 44 green dots.
    int left = 44;
    for (auto& e : G().Spielstand)
        for (int k = 0; k < kGradedSlots && left > 0; ++k, --left)
            e[k][0] = 2;
    openViewer(v);
    const QString wass = env.programDir + QStringLiteral("/Bilder/Poster/s%1wass.jpg");
    for (int n = 1; n <= 4; ++n) {
        if (n > 1)
            v.Command3_Click();
        const bool printable = n <= 2;
        QCOMPARE(v.Label2->text(), QString::fromUtf8("Du hast schon 44 grüne Punkte."));
        QCOMPARE(v.Command4->isVisible(), printable);
        QCOMPARE(v.Image1->pictureFile(), printable ? v.sheetPath(n) : wass.arg(n));
        if (!printable)
            QCOMPARE(v.Label1->text(), QStringLiteral("Ab %1 grünen Punkten.").arg(15 * n));
    }
    // Back to a printable part: its own picture replaces the preview.
    v.Command1_Click();
    v.Command1_Click();
    QCOMPARE(int(G().Bildnummer), 2);
    QCOMPARE(v.Image1->pictureFile(), v.sheetPath(2));
    QVERIFY(v.Command4->isVisible());

    // A missing preview leaves the part's picture, still locked.
    QFile::remove(wass.arg(3));
    Pictures::clear();
    v.Command3_Click();
    QCOMPARE(v.Image1->pictureFile(), v.sheetPath(3));
    QVERIFY(v.Command4->isHidden());
}

void ViewersTest::tallSheetStretched()
{
    TestEnv env;
    Form22& v = Forms::get<Form22>();
    const double H = v.ScaleHeight();
    // Fits the room the sheet is given (H - 1200), and with the beetle above
    // and the print button below it on the screen, clear of its edge.
    const int fits = toPixels(H - 345 - 200 - 1215 - 200) - 2;
    picture(v.sheetPath(1), 100, fits);
    picture(v.sheetPath(2), 100, toPixels(H - 1200) + 60);
    openViewer(v);
    QVERIFY(!v.Image1->stretch());
    QCOMPARE(v.Image1->size(), QSize(100, fits));
    v.Command3_Click();
    QVERIFY(v.Image1->stretch());
    // Designed: as high as the room, widened by the room over the old height
    // less 1200 twips; then shrunk in proportion until beetle and button fit.
    const double designW = toTwips(100) * (H - 1200) / (toTwips(toPixels(H - 1200) + 60) - 1200);
    QVERIFY(v.Image1->height() < toPixels(H - 1200));
    QVERIFY(std::abs(double(v.Image1->width()) / v.Image1->height() - toPixels(designW) / double(toPixels(H - 1200))) < 0.02);
    QVERIFY(v.Kaefer->y() >= 0);
    QVERIFY(v.Kaefer->geometry().bottom() < v.Image1->y());
    QVERIFY(v.Command4->y() > v.Image1->geometry().bottom());
    QVERIFY(v.Command4->geometry().bottom() < v.height() - toPixels(200));
}

void ViewersTest::beetle()
{
    TestEnv env;
    sheets(env, "Form20", 2);
    sheets(env, "Form22", 2);
    env.random.fallback = 0.5f;
    Form20& quartet = Forms::get<Form20>();
    openViewer(quartet);
    QCOMPARE(quartet.Kaefer->x(), toPixels(5640));
    QCOMPARE(quartet.Kaefer->geometry().bottom() + 1, quartet.Image1->y());
    env.random.queue = {0.0f};
    quartet.Kaefer_Click();
    QCOMPARE(quartet.Kaefer->x(), quartet.Image1->x());
    quartet.Command3_Click(); // stays where the click put it
    QCOMPARE(quartet.Kaefer->x(), quartet.Image1->x());

    Form22& colouring = Forms::get<Form22>();
    env.random.queue = {0.5f};
    openViewer(colouring);
    const double expected = twLeft(colouring.Image1) + std::floor(0.5 * (twWidth(colouring.Image1) - twWidth(colouring.Kaefer)));
    QCOMPARE(colouring.Kaefer->x(), toPixels(expected));
}

void ViewersTest::backAndSound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("stops");
    QTest::newRow("Form22") << "Form22" << "E3.mp3" << true;
    QTest::newRow("Form20") << "Form20" << "E4.mp3" << false;
    QTest::newRow("Form21") << "Form21" << "E5.mp3" << false;
}

void ViewersTest::backAndSound()
{
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(bool, stops);
    TestEnv env;
    test::FakeAudio audio;
    audio.install();
    RewardViewer& v = viewer(name);
    sheets(env, name, 2);
    openViewer(v);
    v.Kaefer_Click();
    QCOMPARE(audio.played, QStringList{env.programDir + "/Toene/LT/" + hint});
    QCOMPARE(G().Tonlaeuft, True);
    v.Command6_Click();
    QVERIFY(v.isHidden());
    QCOMPARE(audio.current()->stopped, stops);
    QCOMPARE(G().Tonlaeuft, stops ? False : True);
}

void ViewersTest::printButtonStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Form22") << "Form22" << "Ausmalbild drucken";
    QTest::newRow("Form20") << "Form20" << "Karten drucken";
    QTest::newRow("Form21") << "Form21" << "Posterteil drucken";
}

void ViewersTest::printButtonStates()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TestEnv env;
    PrinterLog log;
    log.install();
    allGreen();
    RewardViewer& v = viewer(name);
    sheets(env, name, 2);
    openViewer(v);
    QCOMPARE(v.Command4->text(), caption);
    QVERIFY(v.Command4->isVisible());
    v.Timer1->stop(); // the test ticks itself
    v.Command4_Click();
    QVERIFY(!v.Command4->isEnabled());
    QCOMPARE(v.Command4->text(), QStringLiteral("es wird gedruckt"));
    QCOMPARE(v.Timer1->interval(), 250);
    QTRY_VERIFY_WITH_TIMEOUT(!v.printPending(), 10000);

    // The frames follow 1, 2, 0 in both states, from wherever the timer
    // that ran since the load has got to.
    int frame = v.Tag;
    for (int i = 1; i <= 40; ++i) {
        v.Timer1_Timer();
        QCOMPARE(v.Command4->picture().cacheKey(), v.Picture1[frame].cacheKey());
        frame = (frame + 1) % 3;
        if (i == 20)
            v.Command3_Click(); // paging does not end the printing state
        if (i < 40) {
            QVERIFY(!v.Command4->isEnabled());
            QCOMPARE(v.Command4->text(), QStringLiteral("es wird gedruckt"));
        }
    }
    QVERIFY(v.Command4->isEnabled());
    QCOMPARE(v.Command4->text(), caption);
    QCOMPARE(v.Timer1->interval(), 1000);
    QCOMPARE(log.endedCount(), 1);
    v.Timer1_Timer();
    QCOMPARE(v.Command4->picture().cacheKey(), v.Picture1[frame].cacheKey());

    // A second print of the same sheet is a second page.
    v.Command4_Click();
    finishPrint(v);
    QCOMPARE(log.endedCount(), 2);
    QVERIFY(env.messages.isEmpty());
}

void ViewersTest::facesWhileHidden()
{
    // The timer runs from the load on, also while the window is hidden; a
    // print left with "zurück" ends in the hidden window.
    TestEnv env;
    PrinterLog log;
    log.install();
    allGreen();
    Form21& v = Forms::get<Form21>();
    QVERIFY(v.Timer1->isActive());
    QCOMPARE(v.Timer1->interval(), 1000);
    // At load the design face shows and frame 1 comes first.
    QCOMPARE(v.Tag, 1);
    QCOMPARE(v.Command4->picture().cacheKey(), v.Picture1[0].cacheKey());
    QTRY_COMPARE_WITH_TIMEOUT(v.Tag, 2, 3000);
    QCOMPARE(v.Command4->picture().cacheKey(), v.Picture1[1].cacheKey());
    sheets(env, "Form21", 1);
    openViewer(v);
    v.Timer1->stop();
    v.Command4_Click();
    v.Command6_Click();
    QVERIFY(v.isHidden());
    finishPrint(v);
    QCOMPARE(v.Command4->text(), QStringLiteral("Posterteil drucken"));
}

void ViewersTest::printGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stretched");
    QTest::newRow("colouring picture fills the page") << "Form22" << true;
    QTest::newRow("card sheet at screen size, centred") << "Form20" << false;
    QTest::newRow("poster part fills the page") << "Form21" << true;
}

void ViewersTest::printGeometry()
{
    QFETCH(QString, name);
    QFETCH(bool, stretched);
    TestEnv env;
    PrinterLog log;
    log.page = QSizeF(12240, 15840);
    log.install();
    allGreen();
    RewardViewer& v = viewer(name);
    sheets(env, name, 3, 70, 99); // print pictures 140 x 198 pixels
    openViewer(v);
    v.Command3_Click(); // sheet 2 prints its own picture
    v.Timer1->stop();
    v.Command4_Click();
    finishPrint(v);
    QCOMPARE(log.drawn.size(), 1);
    QCOMPARE(log.pictures.first(), QSize(140, 198));
    const double w = 140 * twipsPerPixel(), h = 198 * twipsPerPixel();
    const QRectF expected = stretched ? QRectF(0, 0, 12240, 15840) : QRectF(6120 - w / 2, 7920 - h / 2, w, h);
    QCOMPARE(log.drawn.first(), expected);
    QVERIFY(log.titles.first().endsWith(QLatin1String(" 2")));
}

void ViewersTest::printProblems_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("failDraw");
    QTest::addColumn<QString>("message");
    QTest::newRow("no printer") << false << true << false << "Es ist kein Drucker da.";
    QTest::newRow("no print picture") << true << false << false << "Dieses Bild ist nicht da.";
    QTest::newRow("printer error") << true << true << true << "Der Drucker hat nicht gedruckt.";
}

void ViewersTest::printProblems()
{
    QFETCH(bool, available);
    QFETCH(bool, picture);
    QFETCH(bool, failDraw);
    QFETCH(QString, message);
    TestEnv env;
    PrinterLog log;
    log.available = available;
    log.failDraw = failDraw;
    log.install();
    allGreen();
    Form22& v = Forms::get<Form22>();
    sheets(env, "Form22", 2);
    if (!picture)
        QFile::remove(v.printPath(1));
    openViewer(v);
    v.Timer1->stop();
    v.Command4_Click();
    finishPrint(v);
    QCOMPARE(v.Command4->text(), QStringLiteral("Ausmalbild drucken"));
    QCOMPARE(log.endedCount(), 0);
    // The child is told, and the viewer goes on.
    Meldung& m = Forms::get<Meldung>();
    QTRY_VERIFY(m.isVisible());
    QVERIFY2(m.Meldungstext->Text().startsWith(message), qPrintable(m.Meldungstext->Text()));
    m.Command1_Click();
    v.Command3_Click();
    QCOMPARE(int(G().Bildnummer), 2);
}

void ViewersTest::slowPrinter()
{
    // While the printer takes its time the beetles walk on; the 40 ticks
    // count from the printer's answer.
    TestEnv env;
    PrinterLog log;
    Form20& v = startHeldPrint(env, log);
    for (int i = 0; i < 100; ++i) {
        const qint64 before = v.Command4->picture().cacheKey();
        v.Timer1_Timer();
        QVERIFY(v.Command4->picture().cacheKey() != before);
    }
    QVERIFY(v.printPending());
    QVERIFY(!v.Command4->isEnabled());
    QCOMPARE(v.PrintTicks, 0);
    log.held.release();
    finishPrint(v);
    QCOMPARE(log.endedCount(), 1);
}

void ViewersTest::printerThatNeverAnswers()
{
    TestEnv env;
    PrinterLog log;
    Form20& v = startHeldPrint(env, log);
    for (int i = 0; i < RewardViewer::kPrintPatience + 40; ++i)
        v.Timer1_Timer();
    QVERIFY(v.Command4->isEnabled());
    Meldung& m = Forms::get<Meldung>();
    QTRY_VERIFY(m.isVisible());
    QVERIFY(m.Meldungstext->Text().startsWith(QString::fromUtf8("Der Drucker hat nicht gedruckt.")));
    // Let the stuck print go before the log goes away.
    log.held.release();
    QTRY_COMPARE(log.endedCount(), 1);
}

QTEST_MAIN(ViewersTest)
#include "tst_viewers.moc"
