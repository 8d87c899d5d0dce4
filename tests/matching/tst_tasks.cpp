/*
 * Checks two task steps of the matching windows: Form11 draws a sentence in Aufgabe and draws
 * again when shown, and creating Form7 seeds the random source once and loads Form12. Each test
 * uses a fresh TestEnv.
 */
#include "matching/form11.h"
#include "matching/form12.h"
#include "matching/form7.h"
#include "shared/state.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class TasksTest : public QObject {
    Q_OBJECT
private slots:
    void sentenceTaskDrawnOnEveryActivation();
    void gapWindowLoadSeedsAndLoadsTheSentenceWindow();
};

void TasksTest::sentenceTaskDrawnOnEveryActivation()
{
    TestEnv env;
    G().Zeilenzahl = 8;
    for (int i = 1; i <= 8; ++i)
        G().Textzeilen[i] = QString("Satz %1").arg(i);
    // With eight sentences, 0.0 gives sentence 1 and 0.99 gives sentence 8.
    env.random.queue = {0.0f, 0.99f};
    Form11& w = Forms::get<Form11>();
    w.Aufgabe();
    QCOMPARE(w.Satznummer, int16_t(1));
    w.ShowModal();
    QCOMPARE(w.Satznummer, int16_t(8));
    QCOMPARE(w.RichTextBox1->Text(), QString("Satz 8"));
}

void TasksTest::gapWindowLoadSeedsAndLoadsTheSentenceWindow()
{
    TestEnv env;
    QVERIFY(!Forms::isLoaded<Form12>());
    Forms::get<Form7>();
    QCOMPARE(env.random.seeds, 1);
    QVERIFY(Forms::isLoaded<Form12>());
}

QTEST_MAIN(TasksTest)
#include "tst_tasks.moc"
