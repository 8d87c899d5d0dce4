/*
 * Tests the login window Form1: its help chain, the help figure's placement, the preface, the end
 * button, the self-registration dialog, the Datei menu and its teacher, volume, credits and manual
 * items. Fixture builds a data folder with one group and two players, installs the fake player and
 * shows the login window. It then clears the played list, so each test sees only the sounds it
 * causes. The help chain runs on Form9's Timer1, so tests tick that timer and end sounds by hand
 * through mp3player's MusicTimer, the same order the program sees. Played paths are compared
 * relative to programDir/Toene.
 */
#include "admin/form17.h"
#include "extras/impressum.h"
#include "reading/form3.h"
#include "reading/form9.h"
#include "shared/state.h"
#include "startup/form1.h"
#include "startup/form1_menus.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "startup/namen_eingeben.h"
#include "startup/passwort.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"
#include "voice/frmvolume.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {
// The login window over a data folder with one group, its sounds faked.
struct Fixture {
    TestEnv env;
    FakeAudio audio;
    Fixture()
    {
        env.makeDataFolder({"Klasse 1"}, {"Jeppo", "Ida"});
        audio.install();
        Forms::get<Form1>().Show();
        audio.played.clear();
    }
    Form1& login() { return Forms::get<Form1>(); }
    // The help chain of the login window is driven by another form's timer, Form9's Timer1.
    QTimer* chainTimer() { return Forms::get<Form9>().Timer1; }
    // The current sound comes to its end.
    void soundEnds()
    {
        audio.complete();
        Forms::get<mp3player>().MusicTimer_Timer();
        // Ending a sound always leaves Tonlaeuft False, so a later tick can tell that nothing is
        // playing.
        QCOMPARE(G().Tonlaeuft, False);
    }
    // One tick of the chain timer, called directly, not waited for.
    void tick() { Forms::get<Form9>().Timer1_Timer(); }
    QString sound(const QString& rel) const { return env.programDir + "/Toene/" + rel; }
};
} // namespace

class MenusTest : public QObject {
    Q_OBJECT
private slots:
    void helpChain_data();
    void helpChain();
    void helpFigureMovesBesideNames_data();
    void helpFigureMovesBesideNames();
    void vorwortPlaysPreface();
    void endeStopsSoundAndEndsAlthoughForm3Stays();
    void ichBinNeuOpensNameDialog();
    void menuItems();
    void teacherItemsAskForPassword_data();
    void teacherItemsAskForPassword();
    void volumeAndCredits();
    void manual_data();
    void manual();
};

void MenusTest::helpChain_data()
{
    QTest::addColumn<QString>("between"); // what happens while the login help plays
    // When self-registration is off, the second hint is never played and Hilfefortsetzung stays
    // pending.
    QTest::addColumn<bool>("allowed");    // self-registration switch
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<bool>("pendingAfter"); // Hilfefortsetzung at the end
    const QString help = "LT/F1T2.mp3", second = "LT/F1T3a.mp3", preface = "qxvorw.mp3";
    QTest::newRow("second hint once") << "" << true << QStringList{help, second} << false;
    QTest::newRow("self-registration off") << "" << false << QStringList{help} << true;
    // A second click on the help figure stops the first help sound and starts it again. The second
    // hint then follows only once.
    QTest::newRow("two clicks") << "click" << true << QStringList{help, help, second} << false;
    // The preface button cancels the chain, so only the help and the preface play.
    QTest::newRow("Vorwort") << "vorwort" << true << QStringList{help, preface} << false;
    // Logging in while the help plays ends the chain before the second hint.
    QTest::newRow("login") << "login" << true << QStringList{help} << false;
    // Another sound started from the name dialog's beetle delays the second hint, which follows
    // once that sound ends.
    QTest::newRow("another sound") << "beetle" << true << QStringList{help, "LT/F1T3b.mp3", second} << false;
}

void MenusTest::helpChain()
{
    QFETCH(QString, between);
    QFETCH(bool, allowed);
    QFETCH(QStringList, sounds);
    QFETCH(bool, pendingAfter);
    Fixture fx;
    Forms::get<Form17>().Check1->setChecked(allowed);
    fx.login().Image2_Click();
    // Clicking the help figure plays the login help and starts the chain timer at 300 ms.
    QCOMPARE(G().Hilfefortsetzung, True);
    QVERIFY(fx.chainTimer()->isActive());
    QCOMPARE(fx.chainTimer()->interval(), 300);
    fx.tick(); // still speaking: waits
    QVERIFY(fx.chainTimer()->isActive());

    if (between == "click") {
        fx.login().Image2_Click();
        QVERIFY(fx.audio.sounds[0]->stopped);
    } else if (between == "vorwort") {
        fx.login().Command2_Click();
    } else if (between == "login") {
        fx.login().List2->setListIndex(0);
        fx.login().Command1_Click();
        QVERIFY(!fx.login().isVisible());
    } else if (between == "beetle") {
        Forms::get<NamenEingeben>().Kaefer_Click();
    }
    // If something still plays after the in-between step, one tick must still wait, and only then
    // does the sound end.
    if (G().Tonlaeuft) {
        fx.tick();
        QVERIFY(fx.chainTimer()->isActive());
        fx.soundEnds();
    }
    // The first tick with nothing playing decides the chain. It stops the timer and may start the
    // second hint, which is then ended too.
    fx.tick();
    QVERIFY(!fx.chainTimer()->isActive());
    if (G().Tonlaeuft)
        fx.soundEnds();
    fx.tick(); // a stray tick after the end starts nothing
    QStringList played;
    for (const QString& p : fx.audio.played)
        played << p.mid(fx.env.programDir.size() + QString("/Toene/").size());
    QCOMPARE(played, sounds);
    QCOMPARE(G().Hilfefortsetzung, pendingAfter ? True : False);
}

void MenusTest::helpFigureMovesBesideNames_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<double>("offset"); // from the top of the name list
    QTest::newRow("lowest fraction") << 0.0f << -500.0;
    // Worked example: the list's top is 3000 and its height 1500, so 0.5 * (1500 - 500) - 500 = 0
    // and the figure's top is 3000. A fraction of 0 gives 3000 - 500 = 2500.
    QTest::newRow("half") << 0.5f << 0.0; // half of (height - 500), less 500
}

void MenusTest::helpFigureMovesBesideNames()
{
    QFETCH(float, r);
    QFETCH(double, offset);
    Fixture fx;
    Form1& f = fx.login();
    setTwGeometry(f.List2, 6000, 3000, 3615, 1500);
    const double left = twLeft(f.Image2);
    // The next random fraction is taken from this queue, so the figure's vertical place can be
    // predicted.
    fx.env.random.queue = {r};
    f.Image2_Click();
    // Only the top moves. The left edge stays where it was.
    QCOMPARE(twLeft(f.Image2), left);
    // Allows one pixel's worth of twips for rounding.
    QVERIFY(qAbs(twTop(f.Image2) - (3000 + offset)) <= twipsPerPixel());
}

void MenusTest::vorwortPlaysPreface()
{
    Fixture fx;
    // The preface clears a pending help continuation and stops whatever sound was playing.
    G().Hilfefortsetzung = True;
    playSound(fx.sound("LT/F1T1.mp3"));
    fx.login().Command2_Click();
    QCOMPARE(G().Hilfefortsetzung, False);
    QVERIFY(fx.audio.sounds[0]->stopped);
    QCOMPARE(fx.audio.played.last(), fx.sound("qxvorw.mp3"));
    QCOMPARE(G().Tonlaeuft, True);
}

void MenusTest::endeStopsSoundAndEndsAlthoughForm3Stays()
{
    Fixture fx;
    // The end button unloads a fixed list of 31 window names, starting with Form2 and leaving out
    // Form20.
    QCOMPARE(windowsUnloadedAtEnd().size(), 31);
    QCOMPARE(windowsUnloadedAtEnd().first(), QString("Form2"));
    QVERIFY(!windowsUnloadedAtEnd().contains("Form20"));
    // Loading these forms first lets the test check that the end button unloads them.
    Forms::get<Form3>();
    Forms::get<Form17>();
    Forms::get<Meldung>();
    Forms::get<NamenEingeben>();
    Forms::get<Passwort>();
    Forms::get<Impressum>();
    playSound(fx.sound("qxvorw.mp3"));
    QCOMPARE(G().Tonlaeuft, True);

    fx.login().Command6_Click();
    QVERIFY(fx.audio.sounds.back()->stopped);
    QCOMPARE(G().Tonlaeuft, False);
    QVERIFY(fx.env.programEnded.has_value());
    QCOMPARE(*fx.env.programEnded, 0);
    // Form3 stays loaded after the end button. The program is still recorded as ended with code 0
    // and no question was asked.
    QVERIFY(Forms::isLoaded<Form3>()); // refuses, and ends with the program
    for (const char* name : {"Form2", "Form9", "Form17", "Meldung", "NamenEingeben", "Passwort", "Impressum"})
        QVERIFY2(!Forms::find(name), name);
    QVERIFY(!fx.login().isVisible());
    QVERIFY(fx.env.messages.isEmpty()); // no question asked
}

void MenusTest::ichBinNeuOpensNameDialog()
{
    Fixture fx;
    Form1& f = fx.login();
    NamenEingeben& d = Forms::get<NamenEingeben>();
    d.Text1->setText("alt");
    f.image1_Click();
    QVERIFY(d.isVisible());
    // Opening the name dialog clears any text left from before and hides the help figure.
    QCOMPARE(d.Text1->text(), QString());
    QVERIFY(!f.Image2->isVisible());
    // The dialog is centred horizontally on the login window and aligned with the top of List1,
    // each within one pixel.
    const double expectedLeft = f.ScaleWidth() / 2 - twWidth(&d) / 2;
    QVERIFY(qAbs(toTwips(d.x() - f.x()) - expectedLeft) <= twipsPerPixel());
    QVERIFY(qAbs(toTwips(d.y() - f.y()) - twTop(f.List1)) <= twipsPerPixel());
    d.Hide();
    // Hiding the dialog activates the login window again, and that shows the help figure once
    // more.
    QVERIFY(f.Image2->isVisible()); // the login window's activation shows it again
}

void MenusTest::menuItems()
{
    Fixture fx;
    QMenu* datei = fx.login().Datei;
    QVERIFY(datei);
    QCOMPARE(datei->title(), QString("Datei"));
    QStringList items;
    for (QAction* a : datei->actions())
        items << (a->isSeparator() ? "-" : a->text()) + "=" + a->objectName();
    QCOMPARE(items, (QStringList{"Verwaltung=Einstellungen", "Netzwerkpfad=Netzwerkpfad", "-=Strich1", "Impressum=Impress",
                                 "-=Strich2", "Handbuch öffnen=Handbuch"}));
    // The borderless window carries the menu in its button row, covering no button.
    Form1& f = fx.login();
    QVERIFY(f.Menue->isVisible());
    QVERIFY(f.Menue->width() > 0 && f.Menue->height() > 0);
    // The menu must not overlap any of these buttons or lists in the borderless window.
    for (QWidget* w : std::initializer_list<QWidget*>{f.Command6, f.Command2, f.image1, f.Command5, f.List1, f.List2})
        QVERIFY2(!f.Menue->geometry().intersects(w->geometry()), qPrintable(w->objectName()));
}

void MenusTest::teacherItemsAskForPassword_data()
{
    QTest::addColumn<bool>("administration");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Verwaltung") << true << "Verwaltung - Passworteingabe";
    QTest::newRow("Netzwerkpfad") << false << "Netzwerkpfad - Passworteingabe";
}

void MenusTest::teacherItemsAskForPassword()
{
    QFETCH(bool, administration);
    QFETCH(QString, caption);
    Fixture fx;
    Form1& f = fx.login();
    // Selecting a player sets G().Klasse and G().Spielername. They are noted here to show that the
    // password step does not change them.
    f.List2->setListIndex(1);
    const QString klasse = G().Klasse, name = G().Spielername;
    // The flag is set to the opposite value first, so the check below shows that the menu item
    // itself sets it.
    G().PasswortFuerVerwaltung = administration ? False : True;
    (administration ? f.Einstellungen : f.Netzwerkpfad)->trigger();
    Passwort& p = Forms::get<Passwort>();
    QVERIFY(p.isVisible());
    QCOMPARE(p.windowTitle(), caption);
    QCOMPARE(G().PasswortFuerVerwaltung, administration ? True : False);
    // Nothing of the administration is prepared before the password.
    QCOMPARE(Forms::get<Form17>().List1->ListCount(), 0);
    QCOMPARE(Forms::get<Form17>().List2->ListCount(), 0);
    QCOMPARE(G().Klasse, klasse);
    QCOMPARE(G().Spielername, name);
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Memo/Klasse 1_Jeppo.dat"));
    // The wrong password brings up a message, which is answered with vbCancel. The dialog closes
    // and the administration never opens.
    fx.env.answers = {vbCancel};
    p.Text1->setText("falsch");
    p.Command1_Click();
    QVERIFY(!p.isVisible());
    QCOMPARE(G().Klasse, klasse);
    QCOMPARE(G().Spielername, name);
    QVERIFY(!Forms::get<Form17>().isVisible());
}

void MenusTest::volumeAndCredits()
{
    Fixture fx;
    fx.login().Command5_Click();
    QVERIFY(Forms::get<frmVolume>().isVisible());
    QVERIFY(Forms::get<frmVolume>().isModalOpen());
    QCOMPARE(Forms::get<frmVolume>().windowTitle(), QString("Lautstärke     Mikrofon"));
    Forms::get<frmVolume>().Hide();
    fx.login().Impress->trigger();
    QVERIFY(Forms::get<Impressum>().isVisible());
    QVERIFY(Forms::get<Impressum>().isModalOpen());
}

void MenusTest::manual_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("viewer") << true;
    QTest::newRow("no viewer") << false;
}

void MenusTest::manual()
{
    QFETCH(bool, opens);
    Fixture fx;
    // The fake shell reports whether opening Handbuch.pdf worked. Either way it is asked exactly
    // once.
    fx.env.shell.result = opens;
    fx.login().Handbuch->trigger();
    QCOMPARE(fx.env.shell.opened, QStringList{fx.env.programDir + "/Handbuch.pdf"});
    if (opens) {
        QVERIFY(fx.env.messages.isEmpty());
    } else {
        // When no viewer opens it, one message names the file and its folder in native separators,
        // titled ZPB.
        QCOMPARE(fx.env.messages.size(), 1);
        // No start menu and no run-time error: the file and its folder.
        QCOMPARE(fx.env.messages[0].text, QString("Ein direktes Aufrufen des Zappelbuben-Handbuchs ist auf Ihrem PC nicht "
                                                  "gelungen.\r\n\r\nDas Handbuch ist die Datei Handbuch.pdf im Ordner\r\n")
                                              + QDir::toNativeSeparators(fx.env.programDir)
                                              + QString("\r\n\r\nÖffnen Sie es mit einem Programm für PDF-Dateien."));
        QCOMPARE(fx.env.messages[0].flags, 16);
        QCOMPARE(fx.env.messages[0].title, QString("ZPB"));
    }
}

QTEST_MAIN(MenusTest)
#include "tst_menus.moc"
