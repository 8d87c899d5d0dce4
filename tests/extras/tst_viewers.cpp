#include "extras/form18.h"
#include "extras/form22.h"
#include "shared/state.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class ViewersTest : public QObject {
    Q_OBJECT
private slots:
    void colouringPrintable_data();
    void colouringPrintable();
    void extrasDoNotGrade();
};

void ViewersTest::colouringPrintable_data()
{
    QTest::addColumn<int>("bild");
    QTest::addColumn<QList<int>>("dots"); // slots 0..14 of episode bild - 1
    QTest::addColumn<bool>("printable");
    const QList<int> eleven{1, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 0, 0, 0, 0};
    QTest::newRow("11 open") << 1 << eleven << false;
    QTest::newRow("12 open") << 3 << QList<int>{1, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 2, 0, 0, 0} << true;
    QTest::newRow("odd values above 0 count") << 7 << QList<int>{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0} << true;
    QTest::newRow("negative values do not") << 2 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 0, 0, 0} << false;
}

void ViewersTest::colouringPrintable()
{
    QFETCH(int, bild);
    QFETCH(QList<int>, dots);
    QFETCH(bool, printable);
    TestEnv env;
    for (int k = 0; k < 15; ++k)
        G().Spielstand[bild - 1][k][0] = int16_t(dots[k]);
    G().Bildnummer = int16_t(bild);
    Form22& w = Forms::get<Form22>();
    w.Bilderprüfung();
    QCOMPARE(w.Command4->isHidden(), !printable);
    QCOMPARE(w.Label1->isHidden(), printable);
    // Another sheet is judged by its own episode.
    G().Bildnummer = int16_t(bild == 1 ? 2 : 1);
    w.Bilderprüfung();
    QVERIFY(w.Command4->isHidden());
}

void ViewersTest::extrasDoNotGrade()
{
    TestEnv env;
    G().Streich = 0;
    G().Uebung = 0;
    G().Spielstand[0][0][0] = 1;
    for (PlaceholderForm* w : QList<PlaceholderForm*>{&Forms::get<Form18>(), &Forms::get<Form22>()}) {
        w->ShowModal();
        w->Command6_Click();
        QVERIFY(w->isHidden());
    }
    QCOMPARE(G().Spielstand[0][0][0], int16_t(1));
}

QTEST_MAIN(ViewersTest)
#include "tst_viewers.moc"
