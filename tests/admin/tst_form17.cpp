#include "admin/form17.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class Form17Test : public QObject {
    Q_OBJECT
private slots:
    void choosingAChildShowsItsDots();
    void backWritesTheSwitch_data();
    void backWritesTheSwitch();
};

void Form17Test::choosingAChildShowsItsDots()
{
    TestEnv env;
    env.makeDataFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Mira"});
    Forms::get<Form1>(); // the login window is loaded before the administration
    G().SeitenProStreich = kSeitenProStreich;
    // Mira's record: episode 3 has green 0.
    G().Klasse = "Klasse 2";
    G().Spielername = "Mira";
    G().Spielstand = Ausgangszustand();
    G().Spielstand[2][0][0] = 2;
    QVERIFY(SpielstandSpeichern());
    G().Spielstand = {};
    G().Klasse.clear();
    G().LogikStreich = 2;

    Form17& a = Forms::get<Form17>();
    a.List1->AddItem("Klasse 1");
    a.List1->AddItem("Klasse 2");
    a.List1->setListIndex(1);
    QCOMPARE(G().Klasse, QString("Klasse 2"));
    QCOMPARE(a.List2->ListCount(), 2);
    QCOMPARE(G().Spielername, QString("Jeppo")); // the first name is chosen at once
    QVERIFY(Forms::get<Form1>().Command1->isHidden());

    a.List2->setListIndex(1);
    QCOMPARE(G().Spielername, QString("Mira"));
    QCOMPARE(a.Shape3[0]->FillColor(), kGruen);
    QCOMPARE(a.Shape3[10]->FillColor(), kGelb); // opened by the pass for episode 3
    QCOMPARE(a.Shape1[15]->FillColor(), kRot);
    QCOMPARE(a.Label14->text(), QString("0%"));
}

void Form17Test::backWritesTheSwitch_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("allowed") << true << QByteArray(" 1 \r\n");
    QTest::newRow("not allowed") << false << QByteArray(" 0 \r\n");
}

void Form17Test::backWritesTheSwitch()
{
    QFETCH(bool, allowed);
    QFETCH(QByteArray, file);
    TestEnv env;
    env.makeDataFolder();
    Form1& login = Forms::get<Form1>();
    login.List1->AddItem("Klasse 1");
    int groupChoices = 0;
    connect(login.List1, &ListBox::Click, [&] { ++groupChoices; });
    Form17& a = Forms::get<Form17>();
    a.ShowModal();
    a.Check1->setChecked(allowed);
    a.Command0_Click();
    QVERIFY(a.isHidden());
    QCOMPARE(TestEnv::readBytes(env.dataDir + "/Anmeldung.dat"), file);
    QCOMPARE(login.image1->isHidden(), !allowed);
    QCOMPARE(groupChoices, 1);
}

QTEST_MAIN(Form17Test)
#include "tst_form17.moc"
