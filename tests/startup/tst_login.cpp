#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDate>
#include <QDir>
#include <QtTest>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// The login window on screen with "Klasse 1" and Jeppo chosen.
struct Screen {
    TestEnv env;
    FakeAudio audio;
    Screen()
    {
        audio.install();
        env.makeDataFolder({"Klasse 1"}, {"Jeppo", "Mira"});
        login().Show();
    }
    Form1& login() { return Forms::get<Form1>(); }
    QString lock() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.ply"; }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    bool loggedIn() { return Forms::get<Form2>().isVisible() && !login().isVisible(); }
};

} // namespace

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoginWritesLockAndRecord();
    void secondLoginIsRefused_data();
    void secondLoginIsRefused();
    void logoutDeletesLockAndChildMayComeBack();
    void lockThatCannotBeCreatedStopsLogin();
    void recordThatCannotBeReadStopsLogin();
};

void LoginTest::firstLoginWritesLockAndRecord()
{
    Screen s;
    QCOMPARE(G().Spielername, QString("Jeppo"));
    G().Hilfefortsetzung = True;
    s.login().Command1_Click();

    const QByteArray lock = TestEnv::readBytes(s.lock());
    QCOMPARE(lock.size(), 12);
    QCOMPARE(lock, QDate::currentDate().toString("MM-dd-yyyy").toLatin1() + "\r\n");
    QCOMPARE(QFileInfo(s.record()).size(), 2205);
    QCOMPARE(G().Spielstand[0][0][0], int16_t(1));
    QVERIFY(s.loggedIn());
    QCOMPARE(Forms::screen(), &Forms::get<Form2>());
    QVERIFY(!s.login().Timer2->isActive());
    QCOMPARE(G().Hilfefortsetzung, False);
    QCOMPARE(G().Tonlaeuft, False); // the welcome sound was stopped
    QCOMPARE(Forms::get<Form2>().List1->ListIndex(), 0);
    QCOMPARE(Forms::get<Form2>().Label2[14]->text(), QString("Jeppo hört ... zu"));
    QVERIFY(!G().Tonordner.isEmpty());
    QVERIFY(s.env.messages.isEmpty());
}

void LoginTest::secondLoginIsRefused_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("logged in elsewhere") << false;
    QTest::newRow("lock that cannot be read") << true;
}

void LoginTest::secondLoginIsRefused()
{
    QFETCH(bool, unreadable);
    Screen s;
    if (unreadable)
        QVERIFY(QDir().mkpath(s.lock()));
    else
        TestEnv::writeBytes(s.lock(), "01-02-2026\r\n");
    s.login().Command1_Click();

    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(m.Meldungstext->Text(), QString("Spielerkontrolle:\r\nJeppo ist bereits im Spiel.\r\n\r\nDoppelte Anmeldung ist nicht möglich!"));
    QCOMPARE(G().Meldungston1.toInt(), 100);
    QCOMPARE(G().Meldungston2.toInt(), 100);
    QVERIFY(s.audio.played.size() == 1); // only the welcome sound: the refusal is silent
    m.Command1_Click();
    QVERIFY(s.login().isVisible());
    QVERIFY(s.login().Timer2->isActive());
    QVERIFY(!Forms::get<Form2>().isVisible());
    if (!unreadable)
        QCOMPARE(TestEnv::readBytes(s.lock()), QByteArray("01-02-2026\r\n"));
    QVERIFY(!QFile::exists(s.record()));
}

void LoginTest::logoutDeletesLockAndChildMayComeBack()
{
    Screen s;
    s.login().Command1_Click();
    QVERIFY(QFile::exists(s.lock()));
    s.login().SpielerAbmeldung();
    QVERIFY(!QFile::exists(s.lock()));
    // Already gone (the repair deleted it): nothing happens, nothing is shown.
    s.login().SpielerAbmeldung();
    QVERIFY(s.env.messages.isEmpty());

    Forms::get<Form2>().Hide();
    s.login().Show();
    s.login().Command1_Click();
    QVERIFY(s.loggedIn());
    QVERIFY(QFile::exists(s.lock()));
}

void LoginTest::lockThatCannotBeCreatedStopsLogin()
{
    Screen s;
    QVERIFY(QDir(s.env.dataDir + "/Memo").removeRecursively());
    s.login().Command1_Click();
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.startsWith("Die Anmeldung ist im Moment nicht möglich"));
    QVERIFY(s.login().isVisible());
    QVERIFY(!Forms::get<Form2>().isVisible());
    QVERIFY(s.login().Timer2->isActive());
}

void LoginTest::recordThatCannotBeReadStopsLogin()
{
    Screen s;
    QVERIFY(QDir().mkpath(s.record())); // in the way, cannot be opened
    s.login().Command1_Click();
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.contains("Klasse 1_Jeppo.dat"));
    QVERIFY(!QFile::exists(s.lock())); // not logged in, so no lock is left
    QVERIFY(s.login().isVisible());
    QVERIFY(!Forms::get<Form2>().isVisible());
    QVERIFY(s.login().Timer2->isActive());
    QVERIFY(QFileInfo(s.record()).isDir());
}

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
