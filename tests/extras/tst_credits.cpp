// The credits window's chain of five timers over a whole loop of 22 rows.

#include "extras/impressum.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// One tick of whichever timer runs; returns its interval.
int tick(Impressum& w)
{
    // running() gives the 1-based number of the running timer, or 0 for none. The interval is read
    // before the handler runs, so the value returned is the interval of the timer that fired.
    const int t = w.running();
    // Timmer is indexed from 0, hence t - 1.
    const int interval = t ? w.Timmer[t - 1]->interval() : 0;
    switch (t) {
    case 1: w.Timmer1_Timer(); break;
    case 2: w.Timmer2_Timer(); break;
    case 3: w.Timmer3_Timer(); break;
    case 4: w.Timmer4_Timer(); break;
    case 5: w.Timmer5_Timer(); break;
    // With no timer running, nothing happens and 0 is returned.
    default: break;
    }
    return interval;
}

// Counts the active QTimers in Timmer, used to check that only one timer runs at a time.
int activeTimers(const Impressum& w)
{
    int n = 0;
    for (QTimer* t : w.Timmer)
        n += t->isActive() ? 1 : 0;
    return n;
}
} // namespace

class CreditsTest : public QObject {
    Q_OBJECT
private slots:
    void window();
    void fullLoop();
    void okStopsAndRestarts();
    void closeBoxUnloads();
};

void CreditsTest::window()
{
    TestEnv env;
    Impressum& w = Forms::get<Impressum>();
    QCOMPARE(w.windowTitle(), QStringLiteral("Zappelbuben  Impressum"));
    QCOMPARE(w.size(), QSize(toPixels(4905), toPixels(4470)));
    QCOMPARE(w.Command1->text(), QStringLiteral("OK"));
    // Rows are indexed from 0 here. Row 21's text must start with the dagger U+2020.
    QCOMPARE(creditRows().size(), size_t(22));
    QCOMPARE(creditRows()[1].heading, QStringLiteral("    Zappelbuben"));
    QCOMPARE(creditRows()[2].text, QStringLiteral("Grimbold"));
    QCOMPARE(creditRows()[20].heading, QStringLiteral("Dank an ..."));
    QCOMPARE(creditRows()[20].text, QStringLiteral("... alle Mitwirkenden."));
    QVERIFY(creditRows()[21].text.startsWith(QStringLiteral("... an Grimbold ") + QChar(0x2020)));
    // No row is left empty.
    for (const Credit& c : creditRows())
        QVERIFY(!c.heading.isEmpty() && !c.text.isEmpty());
}

void CreditsTest::fullLoop()
{
    TestEnv env;
    Impressum& w = Forms::get<Impressum>();
    w.ShowModal();
    const int box = w.Picture1->width();
    QCOMPARE(box, toPixels(4215));
    QCOMPARE(w.running(), 1);
    // Both labels start at x == box, the box's right edge.
    QCOMPARE(w.Label1->x(), box);
    QCOMPARE(w.Label2->x(), box);
    QCOMPARE(w.Picture1->palette().color(QPalette::Window), QColor(49, 106, 197));

    int total = 0;
    // Two full passes show that the wrap from row 22 back to row 1 works more than once.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 1; row <= 22; ++row) {
            int elapsed = 0;
            // The row shows one second after the last one ended.
            QCOMPARE(w.running(), 1);
            elapsed += tick(w);
            QCOMPARE(w.CreditRow, row);
            QCOMPARE(w.Label1->text(), creditRows()[row - 1].heading);
            QCOMPARE(w.Label2->text(), creditRows()[row - 1].text);
            QCOMPARE(w.Label1->x(), box);
            // Ticks through the chain until timer 1 runs again, with exactly one timer active at
            // each step.
            while (w.running() != 1) {
                QCOMPARE(activeTimers(w), 1);
                elapsed += tick(w);
            }
            // At rest the labels stand 250 and 230 pixels left of the box's right edge.
            QCOMPARE(w.Label1->x(), box - 250);
            QCOMPARE(w.Label2->x(), box - 230);
            // At rest the whole row can be read inside the box.
            QVERIFY2(w.Label1->x() + w.Label1->width() <= box, qPrintable(w.Label1->text()));
            QVERIFY2(w.Label2->x() + w.Label2->width() <= box, qPrintable(w.Label2->text()));
            // Each row takes 7600 ms, and row 22 takes 8800 ms.
            QCOMPARE(elapsed, row == 22 ? 8800 : 7600);
            total += elapsed;
        }
    }
    // Two passes give 2 × (21 × 7600 + 8800) = 2 × 168400 = 336800 ms.
    QCOMPARE(total, 2 * (21 * 7600 + 8800));
    // After row 22 comes row 1 again.
    tick(w);
    QCOMPARE(w.CreditRow, 1);
    // With 15 twips a pixel the box is 281 pixels wide: 31 and 51.
    if (twipsPerPixel() == 15.0) {
        // 4215 twips / 15 = 281 pixels.
        QCOMPARE(box, 281);
        QCOMPARE(box - 250, 31);
    }
    w.Command1_Click();
}

void CreditsTest::okStopsAndRestarts()
{
    TestEnv env;
    Impressum& w = Forms::get<Impressum>();
    w.ShowModal();
    // Eleven ticks in all leave the chain on timer 2.
    tick(w);
    for (int i = 0; i < 10; ++i)
        tick(w);
    QCOMPARE(w.running(), 2);
    // OK hides the window, stops the chain and zeroes every interval.
    w.Command1_Click();
    QVERIFY(w.isHidden());
    QCOMPARE(w.running(), 0);
    for (QTimer* t : w.Timmer)
        QCOMPARE(t->interval(), 0);
    // The labels stay until the next showing, which starts again at row 1.
    QCOMPARE(w.Label1->x(), w.Picture1->width() - 50);
    // Showing again resets CreditRow to 0 and puts both labels back at the box's edge.
    w.ShowModal();
    QCOMPARE(w.running(), 1);
    QCOMPARE(w.CreditRow, 0);
    QCOMPARE(w.Label1->x(), w.Picture1->width());
    QCOMPARE(w.Label2->x(), w.Picture1->width());
    tick(w);
    QCOMPARE(w.CreditRow, 1);
    // The real timers drive the same chain.
    QTRY_COMPARE_WITH_TIMEOUT(w.running(), 3, 5000);
    w.Command1_Click();
}

void CreditsTest::closeBoxUnloads()
{
    TestEnv env;
    Impressum& w = Forms::get<Impressum>();
    w.ShowModal();
    // close() unloads the form, but the widget may live until deletion is processed. So it must be
    // either gone or stopped, and QTRY_VERIFY waits for the deletion.
    QPointer<Impressum> p(&w);
    w.close();
    QVERIFY(!Forms::isLoaded<Impressum>());
    QVERIFY(p.isNull() || p->running() == 0);
    QTRY_VERIFY(p.isNull());
    // Getting the form again yields one whose chain starts with timer 1.
    Impressum& again = Forms::get<Impressum>();
    again.ShowModal();
    QCOMPARE(again.running(), 1);
    again.Command1_Click();
}

QTEST_MAIN(CreditsTest)
#include "tst_credits.moc"
