/*
 * Drives the Passwort dialog through its global state and forms, checking which typed passwords
 * open the administration form Form17, or lead to the data folder choice, for each state of
 * Pass.dat in the data folder. Each test builds a Fixture, whose TestEnv makes the data folder and
 * profile and records every message in env.messages while feeding queued answers from env.answers
 * to questions. G().PasswortFuerVerwaltung has to be set before ShowModal, because it decides
 * where a right password leads. Command1_Click does the check, and the tests then read the dialog,
 * Form17 and the globals.
 */
#include "admin/form17.h"
#include "selection/form2.h"
#include "shared/password.h"
#include "shared/settings.h"
#include "shared/state.h"
#include "startup/form1.h"
#include "startup/passwort.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <optional>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Asks isLoaded first, so a test that never reached the administration gets false without calling
// Forms::get<Form17>.
bool adminShown() { return Forms::isLoaded<Form17>() && Forms::get<Form17>().isVisible(); }

// One per test: a fresh data folder and profile, so no Pass.dat or settings carry over from the
// previous test or row.
struct Fixture {
    TestEnv env;
    Fixture()
    {
        env.makeDataFolder();
        env.makeProfile();
    }
    // Sets the mode flag before showing: true leads a right password to the administration, false
    // to the folder choice. It returns the instance Forms::get hands out, which stays the same
    // while the form is loaded.
    Passwort& open(bool forAdministration = true)
    {
        G().PasswortFuerVerwaltung = forAdministration ? True : False;
        Passwort& p = Forms::get<Passwort>();
        p.ShowModal();
        return p;
    }
    // Writes raw bytes, so line ends, a missing line end or zero bytes reach the dialog exactly as
    // given.
    void passFile(const QByteArray& bytes) { TestEnv::writeBytes(env.dataDir + "/Pass.dat", bytes); }
};

// Reads of this thread as an ordinary user: root reads any file whatever its
// permissions, so a file it may not read cannot be made otherwise.
class AsOrdinaryUser {
public:
    // Only when running as root, switches the filesystem uid of this thread and keeps the previous
    // one. Otherwise it stores -1 and changes nothing.
    AsOrdinaryUser() : m_was(geteuid() == 0 ? setfsuid(65534) : -1) {}
    ~AsOrdinaryUser()
    {
        // Restores only what the constructor switched.
        if (m_was >= 0)
            setfsuid(uid_t(m_was));
    }

private:
    // Previous filesystem uid, or -1 when nothing was switched.
    int m_was;
};
} // namespace

class PasswortTest : public QObject {
    Q_OBJECT
private slots:
    void passwordCases_data();
    void passwordCases();
    void passwordFileStates_data();
    void passwordFileStates();
    void cancelAfterWrongLeaves();
    void enterActsAsOk();
    void escapeLeaves_data();
    void escapeLeaves();
    void readAtEveryTry();
    void defaultFromSettings();
    void netzwerkpfadLeadsToTheFolderChoiceOnly();
    void maskKeptUntilClosed();
    void administrationPreparedOnlyAfterRightPassword();
};

// exists says whether Pass.dat is written at all, file gives its bytes, typed is the box content,
// and accepted says whether Form17 opens.
void PasswortTest::passwordCases_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no file, default") << false << QByteArray() << "Quarz" << true;
    QTest::newRow("no file, small letters") << false << QByteArray() << "quarz" << false;
    QTest::newRow("no file, capitals") << false << QByteArray() << "QUARZ" << false;
    QTest::newRow("no file, blanks around") << false << QByteArray() << "  Quarz " << true;
    QTest::newRow("zero bytes") << true << QByteArray() << "Quarz" << true;
    QTest::newRow("empty first line, empty box") << true << QByteArray("\r\n") << "" << true;
    QTest::newRow("empty first line, blanks") << true << QByteArray("\r\n") << "    " << true;
    QTest::newRow("empty first line, default") << true << QByteArray("\r\n") << "Quarz" << false;
    QTest::newRow("clear line") << true << QByteArray("geheim\r\nzweite\r\n") << "geheim" << true;
    // Only the first line counts: "zweite" on the second line is refused.
    QTest::newRow("clear line, second line") << true << QByteArray("geheim\r\nzweite\r\n") << "zweite" << false;
    QTest::newRow("clear line, case") << true << QByteArray("geheim\r\n") << "Geheim" << false;
    QTest::newRow("clear line, no line end") << true << QByteArray("geheim") << "geheim" << true;
    // Typed text loses its surrounding blanks ("  Quarz " is accepted) but the stored line keeps
    // its blank, so " geheim" cannot match.
    QTest::newRow("stored with a blank") << true << QByteArray(" geheim\r\n") << " geheim" << false;
    QTest::newRow("clear line, default") << true << QByteArray("geheim\r\n") << "Quarz" << false;
    // Latin-1 is enough because hash lines are plain ASCII. " Bärlauch " being accepted shows that
    // the typed text is trimmed before a hash is checked too.
    const QByteArray hashed = hashPassword("Bärlauch").toLatin1() + "\r\n";
    QTest::newRow("hashed line") << true << hashed << " Bärlauch " << true;
    QTest::newRow("hashed line, case") << true << hashed << "bärlauch" << false;
    QTest::newRow("hashed line, default") << true << hashed << "Quarz" << false;
}

void PasswortTest::passwordCases()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Fixture fx;
    if (exists)
        fx.passFile(file);
    Passwort& p = fx.open();
    p.Text1->setText(typed);
    p.Command1_Click();
    QCOMPARE(p.Text1->text(), QString()); // emptied either way
    QCOMPARE(adminShown(), accepted);
    QCOMPARE(p.isVisible(), !accepted); // after a wrong one and OK: another try
    if (accepted) {
        QVERIFY(fx.env.messages.isEmpty());
    } else {
        // One message per wrong try, with its text, flags and title compared literally.
        QCOMPARE(fx.env.messages.size(), 1);
        QCOMPARE(fx.env.messages[0].text, QString("Falsches Passwort"));
        QCOMPARE(fx.env.messages[0].flags, 305);
        QCOMPARE(fx.env.messages[0].title, QString("Hoppla!"));
    }
    // The global holds the raw first line, hash included. For "geheim\r\nzweite\r\n", section up
    // to the first "\r\n" gives "geheim". With no file or zero bytes it holds "Quarz".
    const QString expectedLine = !exists || file.isEmpty() ? QString("Quarz") : QString::fromLatin1(file).section("\r\n", 0, 0);
    QCOMPARE(G().Verwaltungspasswort, expectedLine);
}

void PasswortTest::passwordFileStates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("forAdministration");
    QTest::addColumn<QString>("typed");
    // Label1 names the default password only while the default is in force.
    QTest::addColumn<bool>("defaultNamed"); // the line with the default password shows
    QTest::addColumn<QString>("refusal");   // first line of the message; empty when the password was checked
    QTest::addColumn<bool>("accepted");
    const QString unreadable = "Die Passwortdatei kann nicht gelesen werden:";
    QTest::newRow("missing") << "missing" << true << "Quarz" << true << "" << true;
    QTest::newRow("zero bytes") << "empty" << true << "Quarz" << true << "" << true;
    QTest::newRow("set, default typed") << "set" << true << "Quarz" << false << "" << false;
    QTest::newRow("set, right one typed") << "set" << true << "geheim" << false << "" << true;
    QTest::newRow("set to empty") << "setEmpty" << true << "" << false << "" << true;
    QTest::newRow("no permission") << "permission" << true << "Quarz" << false << unreadable << false;
    QTest::newRow("a folder") << "folder" << true << "Quarz" << false << unreadable << false;
    QTest::newRow("read error") << "readError" << true << "Quarz" << false << unreadable << false;
    // The same refusal in folder-choice mode, where Form17 never opens in any case.
    QTest::newRow("read error, folder choice") << "readError" << false << "Quarz" << false << unreadable << false;
    // A pbkdf2 line whose round count is above the allowed limit counts as damaged even when the
    // right password is typed.
    QTest::newRow("too costly, right one typed") << "tooCostly" << true << "geheim" << false
                                                 << "Die Passwortdatei ist beschädigt:" << false;
}

// A Pass.dat that is there but cannot be read or used refuses (naming the
// file); deleting it gives the default password back.
void PasswortTest::passwordFileStates()
{
    QFETCH(QString, kind);
    QFETCH(bool, forAdministration);
    QFETCH(QString, typed);
    QFETCH(bool, defaultNamed);
    QFETCH(QString, refusal);
    QFETCH(bool, accepted);
    Fixture fx;
    fx.env.answers = {vbCancel}; // the folder choice's first question
    const QString file = fx.env.dataDir + "/Pass.dat";
    if (kind == "empty") {
        fx.passFile("");
    } else if (kind == "set") {
        fx.passFile(hashPassword("geheim").toLatin1() + "\r\n");
    } else if (kind == "setEmpty") {
        fx.passFile("\r\n");
    } else if (kind == "permission") {
        fx.passFile("Quarz\r\n");
        // Only the file keeps the reader out, not the folders above it.
        for (QDir d(fx.env.dataDir); d.path().startsWith(fx.env.root.path()); d.cdUp())
            QVERIFY(::chmod(QFile::encodeName(d.path()).constData(), 0755) == 0);
        // 0600 first, so a root run, reading under another filesystem uid, is kept out of the
        // root-owned file.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
        // An ordinary user owns the file, so only mode 0 keeps even the owner from reading it.
        if (geteuid() != 0)
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0) == 0);
    } else if (kind == "folder") {
        // A folder where the file should be.
        QVERIFY(QDir().mkpath(file));
    } else if (kind == "readError") {
        // Opens, then fails to read (EIO).
        QVERIFY(QFile::link("/proc/self/mem", file));
    } else if (kind == "tooCostly") {
        // The hash is made with a single round while the line claims one round above the limit, so
        // the refusal must come from the count alone, before any derivation runs.
        const QByteArray salt("0123456789abcdef");
        fx.passFile("pbkdf2-sha256$" + QByteArray::number(kPasswordIterations * kPasswordCostFactor + 1) + "$" + salt.toBase64()
                    + "$" + pbkdf2Sha256("geheim", salt, 1).toBase64() + "\r\n");
    }

    G().PasswortFuerVerwaltung = forAdministration ? True : False;
    Passwort& p = Forms::get<Passwort>();
    {
        // The switched uid lives only inside this block, so the file removal and checks below run
        // with the original rights.
        std::optional<AsOrdinaryUser> user;
        if (kind == "permission")
            user.emplace();
        p.ShowModal();
        QCOMPARE(p.Label1->isVisible(), defaultNamed);
        p.Text1->setText(typed);
        p.Command1_Click();
    }
    QCOMPARE(p.Text1->text(), QString());
    // Even an accepted password opens the administration only in administration mode.
    QCOMPARE(adminShown(), accepted && forAdministration);
    // When the password was checked, no message may speak of the password file, and the row ends
    // here.
    if (refusal.isEmpty()) {
        for (const auto& m : fx.env.messages)
            QVERIFY2(!m.text.contains("Passwortdatei"), qPrintable(m.text));
        return;
    }
    // A refusal closes the dialog instead of offering another try.
    QVERIFY(!p.isVisible());
    QCOMPARE(fx.env.messages.size(), 1);
    // Line one holds the refusal, line two the file in native separators, and the text also tells
    // the user to delete the file.
    const QStringList lines = fx.env.messages[0].text.split("\r\n");
    QCOMPARE(lines[0], refusal);
    QCOMPARE(lines[1], QDir::toNativeSeparators(file));
    QVERIFY(fx.env.messages[0].text.contains("gelöscht"));
    QCOMPARE(fx.env.messages[0].flags, int(vbExclamation));

    // The way back: without the file the default password is in force again.
    QVERIFY(kind == "folder" ? QDir(file).removeRecursively() : QFile::remove(file));
    fx.env.messages.clear();
    fx.env.answers = {vbCancel};
    p.ShowModal();
    QVERIFY(p.Label1->isVisible());
    p.Text1->setText("Quarz");
    p.Command1_Click();
    QCOMPARE(adminShown(), forAdministration);
    // In folder-choice mode the right default password leads to the folder question, which the
    // queued Cancel answers.
    if (!forAdministration) {
        QCOMPARE(fx.env.messages.size(), 1);
        QCOMPARE(fx.env.messages[0].title, QString("Netzwerkverzeichnis einstellen"));
    }
}

// Cancel is queued as the answer to the wrong-password message. With it the dialog closes instead
// of offering another try, and Form17 stays closed.
void PasswortTest::cancelAfterWrongLeaves()
{
    Fixture fx;
    fx.env.answers = {vbCancel};
    Passwort& p = fx.open();
    p.Text1->setText("falsch");
    p.Command1_Click();
    QVERIFY(!p.isVisible());
    QVERIFY(!adminShown());
}

// Return and Enter both act as OK. The wrong word gives one message and keeps the dialog open,
// then the default opens Form17.
void PasswortTest::enterActsAsOk()
{
    Fixture fx;
    Passwort& p = fx.open();
    p.Text1->setFocus();
    QTest::keyClicks(p.Text1, "falsch");
    QTest::keyClick(p.Text1, Qt::Key_Return);
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(p.isVisible());
    QTest::keyClicks(p.Text1, "Quarz");
    QTest::keyClick(p.Text1, Qt::Key_Enter);
    QVERIFY(adminShown());
    QVERIFY(!p.isVisible());

    // Text1_KeyPress takes the key by reference and leaves an ordinary letter as it is.
    int key = 'a';
    p.Text1_KeyPress(key);
    QCOMPARE(key, int('a'));
}

void PasswortTest::escapeLeaves_data()
{
    QTest::addColumn<bool>("forAdministration");
    QTest::addColumn<QString>("focus"); // the control that has the keyboard
    // Both modes times three focus controls give six rows.
    for (bool admin : {true, false})
        for (const char* focus : {"Text1", "Command1", "Check1"})
            QTest::addRow("%s, in %s", admin ? "administration" : "data folder", focus) << admin << QString(focus);
}

// Escape leaves as the close box does, even with the right password typed:
// nothing opens, nothing is asked, and the next opening starts empty.
void PasswortTest::escapeLeaves()
{
    QFETCH(bool, forAdministration);
    QFETCH(QString, focus);
    Fixture fx;
    Passwort& p = fx.open(forAdministration);
    // Waits until the window is exposed, so the key events reach real, shown widgets.
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QTest::keyClicks(p.Text1, "Quarz");
    // Looks up the control by object name, so the three controls must carry these names.
    QWidget* target = p.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!p.isVisible());
    QVERIFY(!adminShown());
    QVERIFY(fx.env.messages.isEmpty());
    // The data path is untouched because the folder choice was never reached.
    QCOMPARE(G().Speicherpfad, fx.env.dataDir);
    // Deleting the unloaded form before reopening makes open() build a fresh one, whose box must
    // be empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fx.open(forAdministration).Text1->text().isEmpty());
}

// Pass.dat is read at each click, not at opening. "alt" typed before the file changed to "neu" is
// refused at the click.
void PasswortTest::readAtEveryTry()
{
    Fixture fx;
    fx.passFile("alt\r\n");
    Passwort& p = fx.open();
    p.Text1->setText("alt");
    fx.passFile("neu\r\n"); // changed at another workstation meanwhile
    p.Command1_Click();
    QVERIFY(!adminShown());
    p.Text1->setText("neu");
    p.Command1_Click();
    QVERIFY(adminShown());
}

void PasswortTest::defaultFromSettings()
{
    Fixture fx;
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue(kDefaultPasswordKey, "Kiesel");
    }
    Passwort& p = fx.open();
    // The settings value replaces "Quarz" as the default, in the label and in the check.
    QCOMPARE(p.Label1->text(), QString("Im Auslieferungszustand lautet das Passwort: Kiesel"));
    p.Text1->setText("Quarz");
    p.Command1_Click();
    QVERIFY(!adminShown());
    p.Text1->setText("Kiesel");
    p.Command1_Click();
    QVERIFY(adminShown());
}

// A right password in folder-choice mode shows only the folder question. Cancel leaves
// Speicherpfad as it was and keeps Form17 closed.
void PasswortTest::netzwerkpfadLeadsToTheFolderChoiceOnly()
{
    Fixture fx;
    fx.env.answers = {vbCancel}; // the folder choice's first question
    Passwort& p = fx.open(false);
    p.Text1->setText("Quarz");
    p.Command1_Click();
    QVERIFY(!p.isVisible());
    QVERIFY(!adminShown());
    QCOMPARE(fx.env.messages.size(), 1);
    QCOMPARE(fx.env.messages[0].title, QString("Netzwerkverzeichnis einstellen"));
    QCOMPARE(G().Speicherpfad, fx.env.dataDir);
}

void PasswortTest::maskKeptUntilClosed()
{
    Fixture fx;
    Passwort& p = fx.open();
    QCOMPARE(p.Text1->echoMode(), QLineEdit::Password);
    // Clicking Check1 unmasks the box, and Hide keeps the same loaded form with that state.
    QTest::mouseClick(p.Check1, Qt::LeftButton, {}, p.Check1->rect().center());
    QCOMPARE(p.Text1->echoMode(), QLineEdit::Normal);
    p.Hide();
    Passwort& again = fx.open();
    QCOMPARE(&again, &p);
    QCOMPARE(again.Text1->echoMode(), QLineEdit::Normal);
    // The close box unloads it: the next opening starts masked.
    again.close();
    // close() schedules deletion, so posted deletes must run before isLoaded reports false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Forms::isLoaded<Passwort>());
    Passwort& fresh = fx.open();
    QCOMPARE(fresh.Text1->echoMode(), QLineEdit::Password);
    QVERIFY(!fresh.Check1->isChecked());
}

// Form1 selects index 1 in both lists and Form2 holds a label text, so the test can see what gets
// copied into Form17 and when.
void PasswortTest::administrationPreparedOnlyAfterRightPassword()
{
    Fixture fx;
    fx.env.makeDataFolder({"Klasse 1", "Klasse 2"}, {"Jeppo", "Ida", "Paul"});
    Form1& login = Forms::get<Form1>();
    login.List1->Clear();
    login.List1->AddItem("Klasse 1");
    login.List1->AddItem("Klasse 2");
    login.List1->setListIndex(1);
    login.List2->Clear();
    for (const QString& n : {"Jeppo", "Ida", "Paul"})
        login.List2->AddItem(n);
    login.List2->setListIndex(1);
    Forms::get<Form2>().Label2[14]->setText("Ida hört ... zu");
    G().Klasse = "vorher";
    G().Spielername = "vorher";

    Passwort& p = fx.open();
    // A wrong password prepares nothing: Form17's list stays empty, the globals keep "vorher", and
    // no memo file appears.
    p.Text1->setText("falsch");
    p.Command1_Click();
    QVERIFY(p.isVisible());
    QCOMPARE(Forms::get<Form17>().List1->ListCount(), 0);
    QCOMPARE(G().Klasse, QString("vorher"));
    QCOMPARE(G().Spielername, QString("vorher"));
    QVERIFY(!QFile::exists(fx.env.dataDir + "/Memo/Klasse 2_Ida.dat"));

    // After the right password the lists and their selections are copied from Form1, the globals
    // take the selected class and player, and the labels are taken from Form2.
    p.Text1->setText("Quarz");
    p.Command1_Click();
    Form17& admin = Forms::get<Form17>();
    QVERIFY(admin.isVisible());
    QCOMPARE(admin.List1->ListCount(), 2);
    QCOMPARE(admin.List1->ListIndex(), 1);
    QCOMPARE(admin.List2->ListCount(), 3);
    QCOMPARE(admin.List2->ListIndex(), 1);
    QCOMPARE(G().Klasse, QString("Klasse 2"));
    QCOMPARE(G().Spielername, QString("Ida"));
    QCOMPARE(admin.Label1[14]->text(), QString("Ida hört ... zu"));
    QCOMPARE(admin.Label1[0]->text(), Forms::get<Form2>().Label2[0]->text());
}

QTEST_MAIN(PasswortTest)
#include "tst_passwort.moc"
