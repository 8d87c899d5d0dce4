// A child's way through the selection window: login, a refused red slot, a
// story watched and graded, and the logout, with the real story viewer.
#include "admin/form17.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/meldung.h"
#include "support/testenv.h"

#include <QImage>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void watchTheStoryAndEarnTheDot();
};

void EndToEndTest::watchTheStoryAndEarnTheDot()
{
    TestEnv env;
    env.makeDataFolder();
    QDir().mkpath(env.programDir + "/Bilder");
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::green);
    QVERIFY(img.save(env.programDir + "/Bilder/1streich-1.jpg", "JPG"));
    G().SeitenProStreich = kSeitenProStreich;
    G().Anforderungsprofil[0][0] = {30, 2, 0};
    G().Klasse = "Klasse 1";
    G().Spielername = "Jeppo";

    // The login's part.
    Form2& f = Forms::get<Form2>();
    f.List1->setListIndex(0);
    f.Label2[14]->setText(G().Spielername + QString::fromUtf8(" hört ... zu"));
    QVERIFY(SpielstandLaden());
    Forms::get<Form17>().Logik();
    f.Punktanzeige();
    f.Show();
    QCOMPARE(f.Shape1[0]->FillColor(), kGelb);
    QCOMPARE(f.Shape1[2]->FillColor(), kRot);

    // A red slot is refused.
    f.Command2_Click();
    f.Label2_Click(2);
    f.Command1_Click();
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    m.Command1_Click();
    QVERIFY(f.Command1->isHidden());

    // The story: two pages, 45 seconds.
    f.Label2_Click(0);
    env.clock.now = 36000.0f;
    f.Command1_Click();
    Form3& story = Forms::get<Form3>();
    QVERIFY(story.isVisible());
    G().BetrachteteSeiten = 2;
    env.clock.now = 36045.0f;
    story.Command6_Click();
    QVERIFY(story.isHidden());
    QVERIFY(m.isVisible());
    QCOMPARE(G().Meldungspraefix.toString(), QString("QXL"));
    m.Command1_Click();
    QCOMPARE(G().Verweilzeit, 45);
    // Back in the selection window: the new dot and what it opened.
    QCOMPARE(f.Shape1[0]->FillColor(), kGruen);
    for (int k : {2, 3, 4, 10})
        QCOMPARE(f.Shape1[k]->FillColor(), kGelb);

    // The record has the green dot; the opened ones follow with the logout.
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[0][0][0], int16_t(2));
    QCOMPARE(G().Spielstand[0][2][0], int16_t(0));
    Forms::get<Form17>().Logik();
    f.Command6_Click();
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[0][2][0], int16_t(1));
    QVERIFY(env.messages.isEmpty());
}

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
