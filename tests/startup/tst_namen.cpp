/*
 * Tests the "ich bin neu" dialog (NamenEingeben) and checkNewName. It covers the naming rules,
 * what an OK writes to the group's names file, and what the login's List2 shows afterwards. It
 * also covers Escape, missing or unwritable files, a data folder without a group, and two
 * processes registering at once. Fixture builds a data folder with group "Klasse 1", fills List2
 * separately from the file, and installs a modal hook that records and hides every Meldung so each
 * submit returns. A second run of this binary, started with kChildMode set, registers its own
 * names into the same folder, and main switches to that mode before any test runs.
 */
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/namen_eingeben.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {
// Expected Meldung texts. The fixture turns every line break into CRLF before comparing, which is
// why these carry CRLF and the duplicate text ends with one.
const QString kForbiddenText = "Dieser Name enthält ein oder mehrere unzulässige Zeichen.\r\nUnzulässig sind / \\ : * ? < > | und \".";
const QString kDoubleText = "Dieser Name ist schon in der Liste vorhanden.\r\n";
const QString kUnstorableText = "Dieser Name enthält Zeichen, die nicht gespeichert werden können.";
const QString kUnderscoreText = "Dieser Name enthält einen Unterstrich _. Unterstriche sind in Namen nicht erlaubt.";

// Collects the items of a list box in order, so whole lists can be compared, blank entries
// included.
QStringList entries(const ListBox* l)
{
    QStringList out;
    for (int i = 0; i < l->ListCount(); ++i)
        out << l->List(i);
    return out;
}

// A login window showing group "Klasse 1" with the names of the file, and the dialog open.
const char* kChildMode = "ZPB_NAMEN_OTHER_WORKSTATION";
// Names registered by each workstation. The concurrency test expects the file to hold the one
// starting name plus 2 * kRounds lines.
constexpr int kRounds = 40;

// The prefix followed by 1..kRounds, e.g. "A" gives "A1" to "A40".
QStringList names(const QString& prefix)
{
    QStringList out;
    for (int i = 1; i <= kRounds; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Registers the names one after the other, as children at one workstation would.
QStringList registerNames(NamenEingeben& dialog, const QString& prefix)
{
    const QStringList all = names(prefix);
    for (const QString& n : all) {
        // A successful OK hides the dialog, so it is shown again before each name.
        dialog.ShowModal();
        dialog.Text1->setText(n);
        dialog.Command1_Click();
    }
    return all;
}

// Sets up one group on disk and the login list, then opens the dialog. The file and the list are
// given separately so tests can make them disagree.
struct Fixture {
    TestEnv env;
    QStringList shown; // texts of the message window, in order
    QString file;
    Fixture(const QStringList& fileNames, const QStringList& listNames)
    {
        // Makes the data folder with group "Klasse 1", whose names file holds fileNames.
        env.makeDataFolder({"Klasse 1"}, fileNames);
        file = env.dataDir + "/Klasse 1.txt";
        // The dialog registers into the group named here.
        G().Klasse = "Klasse 1";
        Form1& f1 = Forms::get<Form1>();
        f1.List2->Clear(); // the load has read the file; the list shows what the test says
        for (const QString& n : listNames)
            f1.List2->AddItem(n);
        // Each Meldung is recorded and hidden, so the modal call returns. Its text is normalised:
        // "\n" becomes "\r\n", which turns an existing "\r\n" into "\r\r\n", and the second
        // replace folds that back. For example, "a\r\nb" becomes "a\r\r\nb" and then "a\r\nb",
        // while "a\nb" becomes "a\r\nb".
        Forms::setModalHook([this](Form& f) {
            if (auto* m = qobject_cast<Meldung*>(&f)) {
                shown << m->Meldungstext->Text().replace("\n", "\r\n").replace("\r\r\n", "\r\n");
                // Every message the dialog shows is expected with both sound values at 100.
                QCOMPARE(G().Meldungston1.toInt(), 100);
                QCOMPARE(G().Meldungston2.toInt(), 100);
                m->Hide();
            }
        });
        // The dialog is open before any submit, as a child at the login would see it.
        dialog().ShowModal();
    }
    NamenEingeben& dialog() { return Forms::get<NamenEingeben>(); }
    // Types the text and presses OK in one step.
    void submit(const QString& typed)
    {
        dialog().Text1->setText(typed);
        dialog().Command1_Click();
    }
};
} // namespace

class NamenTest : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void typingStopsAtTwenty();
    void storedAtEndOfListAndFile();
    void refusedNamesStoreNothing_data();
    void refusedNamesStoreNothing();
    void nameAddedElsewhereIsNeitherDoubledNorLost();
    void refillOffersWhatTheLoginOffers();
    void missingOrEmptyNamesFile_data();
    void missingOrEmptyNamesFile();
    void unwritableFolderKeepsListAndFileInStep();
    void escapeLeavesWithNothingRegistered_data();
    void escapeLeavesWithNothingRegistered();
    void twoWorkstationsRegisteringAtOnceLoseNoName();
    void noGroupYet();
};

void NamenTest::rules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    // The rules travel as ints, so QTest's data columns can hold them.
    const int empty = int(NameRule::Empty), bad = int(NameRule::Forbidden), dup = int(NameRule::Duplicate), ok = int(NameRule::Ok);
    const int unstorable = int(NameRule::Unstorable), underscore = int(NameRule::Underscore);
    QTest::newRow("plain") << "Max" << ok << "Max" << false;
    QTest::newRow("blanks around") << "  Max Moritz  " << ok << "Max Moritz" << false;
    QTest::newRow("umlauts, digits") << "Jürgen 2 Öz" << ok << "Jürgen 2 Öz" << false;
    QTest::newRow("underscore") << "Jürgen_2" << underscore << "Jürgen_2" << false;
    QTest::newRow("underscore only") << "_" << underscore << "_" << false;
    QTest::newRow("only blanks") << "     " << empty << "" << false;
    QTest::newRow("nothing") << "" << empty << "" << false;
    QTest::newRow("25 characters") << QString(25, 'a') << ok << QString(25, 'a') << false;
    QTest::newRow("26 characters cut") << QString(26, 'b') << ok << QString(25, 'b') << true;
    // 27 'T' are cut to 25 'T', which then equals the existing 25 't' apart from case, so the cut
    // name is reported as a duplicate.
    QTest::newRow("cut, then duplicate") << QString(27, 'T') << dup << QString(25, 'T') << true;
    const QString forbidden = "\\/:*?<>|\"";
    for (QChar c : forbidden)
        QTest::newRow(qPrintable(QString("forbidden %1").arg(c))) << QString("Ma%1x").arg(c) << bad << QString("Ma%1x").arg(c) << false;
    // The slash is the 26th character and is cut away before the check, so the remaining 25 'c'
    // pass.
    QTest::newRow("forbidden beyond the cut") << (QString(25, 'c') + "/") << ok << QString(25, 'c') << true;
    // A forbidden character is reported ahead of an underscore in the same name.
    QTest::newRow("forbidden before underscore") << "Ma_x?" << bad << "Ma_x?" << false;
    QTest::newRow("two dots") << ".." << unstorable << ".." << false;
    QTest::newRow("tab") << "Max\tMo" << unstorable << "Max\tMo" << false;
    // A letter that the names file's code page cannot hold is refused, not stored altered.
    QTest::newRow("not in the file's code page") << "Łukasz" << unstorable << "Łukasz" << false;
    // The bytes Windows-1252 leaves undefined decode to invisible C1 controls:
    // "Tom" and "Tom" with one would be two children who look the same.
    for (ushort c : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x80, 0x9F}) {
        const QString name = QString("Tom") + QChar(c);
        // The row name shows the code point as four hex digits, e.g. "U+0081".
        QTest::newRow(qPrintable(QString("C1 control U+%1").arg(c, 4, 16, QChar('0')))) << name << unstorable << name << false;
    }
    QTest::newRow("emoji") << QString::fromUtf8("Mia \xF0\x9F\x98\x80") << unstorable << QString::fromUtf8("Mia \xF0\x9F\x98\x80") << false;
    QTest::newRow("duplicate, same case") << "Jeppo" << dup << "Jeppo" << false;
    // Duplicates are found regardless of letter case.
    QTest::newRow("duplicate, small letters") << "jeppo" << dup << "jeppo" << false;
    // Case folding covers umlauts: "ÖMER" matches the existing "Ömer".
    QTest::newRow("duplicate, umlaut case") << "ÖMER" << dup << "ÖMER" << false;
    QTest::newRow("similar, not equal") << "Jeppo2" << ok << "Jeppo2" << false;
}

void NamenTest::rules()
{
    QFETCH(QString, typed);
    QFETCH(int, rule);
    QFETCH(QString, name);
    QFETCH(bool, cut);
    // The existing names are given directly, so only the rule check is tested, with no files
    // involved.
    const NameCheck c = checkNewName(typed, {"Tobbelin", "Jeppo", "Ömer", QString(25, 't')});
    QCOMPARE(int(c.rule), rule);
    QCOMPARE(c.name, name);
    QCOMPARE(c.cut, cut);
}

// The text box itself takes at most 20 typed characters, although the rules accept up to 25.
void NamenTest::typingStopsAtTwenty()
{
    Fixture fx({"Jeppo"}, {"Jeppo"});
    fx.dialog().Text1->clear();
    QTest::keyClicks(fx.dialog().Text1, QString(25, 'z'));
    QCOMPARE(fx.dialog().Text1->text(), QString(20, 'z'));
}

// The blank line stays in the file, and the new, trimmed name is appended after it with CRLF. The
// list is refilled from the file without the blank, and nothing is selected.
void NamenTest::storedAtEndOfListAndFile()
{
    Fixture fx({"Jeppo", "", "Tobbelin"}, {"Jeppo", "", "Tobbelin"});
    fx.submit("  Neue Name ");
    QVERIFY(fx.shown.isEmpty());
    QVERIFY(!fx.dialog().isVisible());
    QCOMPARE(fx.dialog().Text1->text(), QString());
    const ListBox* l = Forms::get<Form1>().List2;
    QCOMPARE(entries(l), (QStringList{"Jeppo", "Tobbelin", "Neue Name"})); // refilled as the login reads it
    QCOMPARE(l->ListIndex(), -1);
    QCOMPARE(TestEnv::readBytes(fx.file), QByteArray("Jeppo\r\n\r\nTobbelin\r\nNeue Name\r\n"));
}

void NamenTest::refusedNamesStoreNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    // Forbidden, unstorable and underscore names keep the dialog open for correcting. Blanks and
    // duplicates close it, and blanks show no message at all.
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("only blanks") << "   " << QStringList{} << false;
    QTest::newRow("slash") << "Max/Mo" << QStringList{kForbiddenText} << true;
    QTest::newRow("double quote") << "Max\"" << QStringList{kForbiddenText} << true;
    QTest::newRow("other case") << "  TOBBELIN" << QStringList{kDoubleText} << false;
    QTest::newRow("emoji") << QString::fromUtf8("Mia\xF0\x9F\x98\x80") << QStringList{kUnstorableText} << true;
    QTest::newRow("two dots") << "Mia.." << QStringList{kUnstorableText} << true;
    QTest::newRow("underscore") << "Tobbe_lin" << QStringList{kUnderscoreText} << true;
}

void NamenTest::refusedNamesStoreNothing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(bool, staysOpen);
    Fixture fx({"Jeppo", "Tobbelin"}, {"Jeppo", "Tobbelin"});
    const QByteArray before = TestEnv::readBytes(fx.file);
    fx.submit(typed);
    QCOMPARE(fx.shown, messages);
    QCOMPARE(fx.dialog().isVisible(), staysOpen);
    QCOMPARE(fx.dialog().Text1->text(), typed); // kept as typed
    QCOMPARE(entries(Forms::get<Form1>().List2), (QStringList{"Jeppo", "Tobbelin"}));
    QCOMPARE(TestEnv::readBytes(fx.file), before);
}

// The duplicate check reads the file, not the stale list, so "ida" is refused against the file's
// "Ida" and the list is refilled from the file. The file is read again at each OK: after "Paul" is
// added from outside, the next name is appended after it.
void NamenTest::nameAddedElsewhereIsNeitherDoubledNorLost()
{
    // The list was filled before another workstation added "Ida".
    Fixture fx({"Jeppo", "Ida"}, {"Jeppo"});
    fx.submit("ida");
    QCOMPARE(fx.shown, QStringList{kDoubleText});
    QVERIFY(!fx.dialog().isVisible());
    QCOMPARE(TestEnv::readBytes(fx.file), QByteArray("Jeppo\r\nIda\r\n"));
    QCOMPARE(entries(Forms::get<Form1>().List2), (QStringList{"Jeppo", "Ida"}));

    fx.shown.clear();
    TestEnv::writeFile(fx.file, {"Jeppo", "Ida", "Paul"});
    fx.dialog().ShowModal();
    fx.submit("Lena");
    QVERIFY(fx.shown.isEmpty());
    QCOMPARE(TestEnv::readBytes(fx.file), QByteArray("Jeppo\r\nIda\r\nPaul\r\nLena\r\n"));
    QCOMPARE(entries(Forms::get<Form1>().List2), (QStringList{"Jeppo", "Ida", "Paul", "Lena"}));
}

// When the list is refilled, "../../x", the blank lines and the later case-doubles "JEPPO" and
// "ida" are skipped, and each first spelling is kept. The file itself is only appended to.
void NamenTest::refillOffersWhatTheLoginOffers()
{
    // Lines written by hand or by another program: unsafe, blank and
    // case-doubled names stay in the file but are not offered.
    Fixture fx({"Jeppo", "../../x", "JEPPO", "", "  ", "Ida", "ida"}, {"Jeppo"});
    fx.submit("Lena");
    QVERIFY(fx.shown.isEmpty());
    QCOMPARE(entries(Forms::get<Form1>().List2), (QStringList{"Jeppo", "Ida", "Lena"}));
    QCOMPARE(TestEnv::readBytes(fx.file), QByteArray("Jeppo\r\n../../x\r\nJEPPO\r\n\r\n  \r\nIda\r\nida\r\nLena\r\n"));
}

void NamenTest::missingOrEmptyNamesFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("zero bytes") << true;
}

// Whether the names file is missing or has zero bytes, OK writes just the new name. The list shows
// only that name, dropping the stale entry the fixture put there.
void NamenTest::missingOrEmptyNamesFile()
{
    QFETCH(bool, exists);
    Fixture fx({"Jeppo"}, {"Jeppo"});
    QFile::remove(fx.file);
    if (exists)
        TestEnv::writeBytes(fx.file, {});
    fx.submit("Lena");
    QVERIFY(fx.shown.isEmpty());
    QCOMPARE(entries(Forms::get<Form1>().List2), QStringList{"Lena"});
    QCOMPARE(TestEnv::readBytes(fx.file), QByteArray("Lena\r\n"));
}

// The group's folder does not exist, so saving fails. That is reported once through the message
// box, not through a Meldung, and the dialog still closes.
void NamenTest::unwritableFolderKeepsListAndFileInStep()
{
    Fixture fx({"Jeppo"}, {"Jeppo"});
    G().Speicherpfad = fx.env.root.path() + "/nicht/da";
    fx.submit("Lena");
    QCOMPARE(fx.env.messages.size(), 1);
    QVERIFY(fx.env.messages[0].text.startsWith("Der Name konnte nicht"));
    QVERIFY(!fx.dialog().isVisible());
    // The list does not show the unsaved name.
    QCOMPARE(entries(Forms::get<Form1>().List2), QStringList{"Jeppo"});
    QVERIFY(!QFile::exists(G().Speicherpfad + "/Klasse 1.txt"));
}

void NamenTest::escapeLeavesWithNothingRegistered_data()
{
    QTest::addColumn<QString>("typed");
    // The object name of the dialog control that gets focus before Escape, looked up with
    // findChild.
    QTest::addColumn<QString>("focus"); // the control that has the keyboard
    QTest::newRow("new name, in the text box") << "Lena" << "Text1";
    QTest::newRow("new name, on OK") << "Lena" << "Command1";
    QTest::newRow("name already there") << "jeppo" << "Text1";
    QTest::newRow("refused name") << "Max/Mo" << "Text1";
    QTest::newRow("nothing typed") << "" << "Text1";
}

// Escape leaves "ich bin neu" as the close box does, whatever is typed:
// nothing is checked, told or registered, and the login window shows its
// group, names and choice as before.
void NamenTest::escapeLeavesWithNothingRegistered()
{
    QFETCH(QString, typed);
    QFETCH(QString, focus);
    Fixture fx({"Jeppo", "Tobbelin"}, {"Jeppo", "Tobbelin"});
    Form1& login = Forms::get<Form1>();
    fx.dialog().Hide();
    login.Show();
    // A child is chosen before the dialog opens, so the test can check that Escape leaves that
    // choice as it was.
    login.List2->setListIndex(1);
    const QByteArray file = TestEnv::readBytes(fx.file);
    // Opens the dialog the way the login's picture does.
    login.image1_Click();
    NamenEingeben& d = fx.dialog();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClicks(d.Text1, typed);
    QWidget* target = d.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    // The dialog must no longer be the topmost form.
    QVERIFY(Forms::top() != &d);
    QVERIFY(fx.shown.isEmpty());
    QVERIFY(fx.env.messages.isEmpty());
    QCOMPARE(TestEnv::readBytes(fx.file), file);
    // Escape must not leave the names file's lock behind.
    QVERIFY(!QFile::exists(fx.file + ".lck"));
    QVERIFY(login.isVisible());
    QCOMPARE(G().Klasse, QString("Klasse 1"));
    QCOMPARE(entries(login.List2), (QStringList{"Jeppo", "Tobbelin"}));
    QCOMPARE(login.List2->ListIndex(), 1);
}

// Two workstations registering children at the same moment, over and over:
// every name of both ends up in the file, once.
void NamenTest::twoWorkstationsRegisteringAtOnceLoseNoName()
{
    Fixture fx({"Jeppo"}, {"Jeppo"});
    QProcess other;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The child process finds its data folder through kChildMode's value.
    e.insert(kChildMode, fx.env.dataDir);
    e.insert("QT_QPA_PLATFORM", "offscreen");
    other.setProcessEnvironment(e);
    // The child's stderr lines ("shown:", "message:") appear in this test's output.
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), {});
    // The child prints "bereit" just before it starts registering. Reading that line is the signal
    // for this side to start at the same time.
    QVERIFY(other.waitForReadyRead(60000)); // it starts registering now
    const QStringList mine = registerNames(fx.dialog(), "A");
    // Its end may have been seen already while this side waited for the lock.
    QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(120000));
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
    // The child's exit code is the number of message boxes it showed, so 0 means none.
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(fx.env.messages.isEmpty());
    QVERIFY(fx.shown.isEmpty());

    const QStringList stored = *readLines(fx.file);
    // The one starting name plus 40 "A" names and 40 "B" names.
    QCOMPARE(stored.size(), 1 + 2 * kRounds);
    // No name is stored twice.
    QCOMPARE(QSet<QString>(stored.cbegin(), stored.cend()).size(), stored.size());
    for (const QString& n : mine + names("B"))
        QVERIFY2(stored.contains(n), qPrintable(n + " lost"));
    QVERIFY(!QFile::exists(fx.file + ".lck"));
}

// A data folder without a group: "ich bin neu" is offered, but its OK
// writes nothing and tells the child, in the child's message window, that
// there is no group yet and who can make one; no path, no message box.
void NamenTest::noGroupYet()
{
    TestEnv env;
    // Installs fake audio for the login window this test shows.
    zpb::test::FakeAudio audio;
    audio.install();
    QDir().mkpath(env.dataDir + "/Memo");
    // A data folder with Memo and Anmeldung.dat but no group.
    TestEnv::writeFile(env.dataDir + "/Anmeldung.dat", {" 1 "});
    // Lists every file and folder under the test root, hidden ones included, sorted. Comparing the
    // lists before and after proves that OK wrote nothing anywhere.
    auto files = [&] {
        QStringList out;
        QDirIterator it(env.root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    };
    Form1& login = Forms::get<Form1>();
    login.Show();
    env.messages.clear(); // the load's note on the data folder
    QCOMPARE(login.List1->ListCount(), 0);
    QVERIFY(G().Klasse.isEmpty());
    QVERIFY(login.image1->isVisibleTo(&login));
    const QStringList before = files();
    QStringList shown;
    QVariant phrase, prefix;
    // Records the Meldung text together with the sound number and prefix that are set while it is
    // shown.
    Forms::setModalHook([&](Form& f) {
        if (auto* m = qobject_cast<Meldung*>(&f)) {
            shown << m->Meldungstext->Text();
            phrase = G().Meldungston1;
            prefix = G().Meldungspraefix;
            m->Hide();
        }
    });
    login.image1->click();
    NamenEingeben& dialog = Forms::get<NamenEingeben>();
    QVERIFY(dialog.isVisible());
    dialog.Text1->setText("Ida");
    dialog.Command1_Click();
    // Clears the hook, so it does not reach into later forms.
    Forms::setModalHook({});
    QVERIFY(!dialog.isVisible());
    QVERIFY2(env.messages.isEmpty(), qPrintable(env.messages.isEmpty() ? QString() : env.messages.first().text));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains("noch keine Klasse") && shown[0].contains("Lehrer"), qPrintable(shown[0]));
    QVERIFY(!shown[0].contains("/") && !shown[0].contains(".txt"));
    // "Leider!"
    QCOMPARE(prefix.toString(), QString("QXT"));
    QCOMPARE(phrase.toInt(), 1);
    QCOMPARE(files(), before);
    QCOMPARE(login.List2->ListCount(), 0);
    // Unloads all forms, so the login window and dialog do not carry over to later tests.
    Forms::unloadAll();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Runs as the other workstation for twoWorkstationsRegisteringAtOnceLoseNoName. Each Meldung
    // goes to stderr and is hidden, "bereit" is flushed so the parent's waitForReadyRead sees it,
    // and the exit code counts the message boxes shown.
    if (qEnvironmentVariableIsSet(kChildMode)) {
        TestEnv env;
        G().Speicherpfad = qEnvironmentVariable(kChildMode);
        G().Klasse = "Klasse 1";
        Forms::setModalHook([](Form& f) {
            if (auto* m = qobject_cast<Meldung*>(&f)) {
                std::fprintf(stderr, "shown: %s\n", qUtf8Printable(m->Meldungstext->Text()));
                m->Hide();
            }
        });
        std::printf("bereit\n");
        std::fflush(stdout);
        registerNames(Forms::get<NamenEingeben>(), "B");
        for (const ShownMessage& m : env.messages)
            std::fprintf(stderr, "message: %s\n", qUtf8Printable(m.text));
        return int(env.messages.size());
    }
    // Fixes the DPI so the tests run on a fixed 96 DPI, whatever the machine's screen scaling.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    NamenTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_namen.moc"
