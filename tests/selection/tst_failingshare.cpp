// A data folder that turns read-only or fails while a child works: no praise
// for an unsaved dot, no logout that throws the dots away, no silent lock.

#include "admin/form17.h"
#include "selection/form2.h"
#include "selection/grading.h"
#include "selection/progress.h"
#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/programend.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"
#include "support/tmpfs.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <optional>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;
using zpb::test::Tmpfs;

namespace {

// Jeppo logged in through the login window, on a data folder that can be
// broken: a read-only remount of its own tmpfs, or injected write errors.
struct Session {
    TestEnv env;
    FakeAudio audio;
    Tmpfs tmpfs;
    bool readOnlyDisk;
    explicit Session(bool readOnly) : readOnlyDisk(readOnly) { audio.install(); }
    // False when the tmpfs is wanted but cannot be had.
    bool start(QString* why)
    {
        if (readOnlyDisk && !tmpfs.mount(env.dataDir, 256 * 1024, why))
            return false;
        env.makeDataFolder({"Klasse 1"}, {"Jeppo"});
        login().Show();
        login().Command1_Click();
        return loggedIn();
    }
    Form1& login() { return Forms::get<Form1>(); }
    Form2& selection() { return Forms::get<Form2>(); }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    QString lock() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.ply"; }
    bool loggedIn() { return selection().isVisible() && !login().isVisible() && login().angemeldet(); }
    void breakShare()
    {
        if (readOnlyDisk)
            QVERIFY(tmpfs.remountReadOnly());
        else
            setFileFault([](FileStep, const QString&) { return EIO; });
    }
    void mendShare()
    {
        if (readOnlyDisk)
            QVERIFY(tmpfs.remountWritable());
        else
            setFileFault({});
    }
};

#define START_SESSION(s)                                                            \
    do {                                                                            \
        QString why_;                                                               \
        if (!(s).start(&why_)) {                                                    \
            if ((s).readOnlyDisk && !why_.isEmpty())                                \
                QSKIP(qPrintable("needs a tmpfs of its own: " + why_));             \
            QFAIL("login failed");                                                  \
        }                                                                           \
    } while (false)

} // namespace

class FailingShareTest : public QObject {
    Q_OBJECT
private slots:
    void passThatCannotBeSavedIsNotPraised_data();
    void passThatCannotBeSavedIsNotPraised();
    void logoutKeepsChildUntilSaved_data();
    void logoutKeepsChildUntilSaved();
    void tryingAgainSucceeds();
    void lockThatCannotBeDeletedIsReported_data();
    void lockThatCannotBeDeletedIsReported();
    void leftShortLockGoesAtTheLogout();
    void loginLockLeftAtLogoutGoesAtTheNextChance_data();
    void loginLockLeftAtLogoutGoesAtTheNextChance();
    void leftShortLockGoesAtTheEnd_data();
    void leftShortLockGoesAtTheEnd();
};

static void shareModes()
{
    QTest::addColumn<bool>("readOnlyDisk");
    QTest::newRow("write error") << false;
    QTest::newRow("read-only file system") << true;
}

void FailingShareTest::passThatCannotBeSavedIsNotPraised_data() { shareModes(); }

void FailingShareTest::passThatCannotBeSavedIsNotPraised()
{
    QFETCH(bool, readOnlyDisk);
    Session s(readOnlyDisk);
    START_SESSION(s);
    const QByteArray before = TestEnv::readBytes(s.record());
    G().Streich = 0;
    G().Uebung = 0;
    G().Startzeit = s.env.clock.now;
    G().Meldungspraefix = QString();
    s.breakShare();

    s.selection().Memosichern();

    QCOMPARE(s.env.messages.size(), 1); // the teacher learns why
    QVERIFY(s.env.messages[0].text.contains("nicht gespeichert"));
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    QCOMPARE(m.Meldungstext->Text().replace("\n", "\r\n").replace("\r\r\n", "\r\n"), dotNotStoredText());
    QCOMPARE(G().Meldungston1.toInt(), 100); // nothing spoken: no praise
    QCOMPARE(G().Meldungston2.toInt(), 100);
    QVERIFY(G().Meldungspraefix.toString().isEmpty());
    QCOMPARE(TestEnv::readBytes(s.record()), before);
    // Kept in memory for the logout's save.
    QCOMPARE(G().Spielstand[0][0][0], int16_t(2));
}

void FailingShareTest::logoutKeepsChildUntilSaved_data() { shareModes(); }

void FailingShareTest::logoutKeepsChildUntilSaved()
{
    QFETCH(bool, readOnlyDisk);
    Session s(readOnlyDisk);
    START_SESSION(s);
    G().Spielstand[2][6][0] = 2;
    s.breakShare();

    // "No": the child stays logged in with its dots.
    s.env.answers = {vbNo};
    s.selection().Command6_Click();
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.contains("Noch einmal versuchen?"));
    QCOMPARE(s.env.messages[0].flags, vbYesNo + vbExclamation);
    QVERIFY(s.loggedIn());
    QVERIFY(QFile::exists(s.lock()));
    QCOMPARE(G().Spielstand[2][6][0], int16_t(2));

    // "Yes" while the share is still away asks again.
    s.env.answers = {vbYes, vbNo};
    s.selection().Command6_Click();
    QCOMPARE(s.env.messages.size(), 3);
    QVERIFY(s.loggedIn());

    // The share is back: the logout saves and goes through.
    s.mendShare();
    s.selection().Command6_Click();
    QCOMPARE(s.env.messages.size(), 3);
    QVERIFY(!s.loggedIn());
    QVERIFY(s.login().isVisible());
    QVERIFY(!QFile::exists(s.lock()));
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[2][6][0], int16_t(2));
}

void FailingShareTest::tryingAgainSucceeds()
{
    Session s(false);
    START_SESSION(s);
    G().Spielstand[1][5][0] = 2;
    int failures = 1;
    // The record's write fails once; its short lock is made as usual.
    setFileFault([&](FileStep step, const QString& path) {
        return step == FileStep::Write && !path.endsWith(".lck") && failures-- > 0 ? ENOSPC : 0;
    });
    s.env.answers = {vbYes};
    s.selection().Command6_Click();
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(!s.loggedIn());
    QVERIFY(!QFile::exists(s.lock()));
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[1][5][0], int16_t(2));
}

void FailingShareTest::lockThatCannotBeDeletedIsReported_data()
{
    QTest::addColumn<bool>("putBackRefused"); // the lock set aside cannot go back either
    QTest::newRow("deleting refused") << false;
    QTest::newRow("deleting and putting back refused") << true;
}

void FailingShareTest::lockThatCannotBeDeletedIsReported()
{
    QFETCH(bool, putBackRefused);
    Session s(false);
    START_SESSION(s);
    setFileFault([=](FileStep step, const QString& path) {
        return step == FileStep::Remove || (putBackRefused && step == FileStep::Link && path.endsWith(".ply")) ? EACCES : 0;
    });
    s.selection().Command6_Click();
    setFileFault({});
    // Saved and logged out, but told what is true.
    QVERIFY(!s.loggedIn());
    QVERIFY(s.login().isVisible());
    QCOMPARE(s.env.messages.size(), 1);
    const QString text = s.env.messages[0].text;
    QVERIFY(text.contains("Klasse 1_Jeppo.ply"));
    QVERIFY(text.contains(QString::fromUtf8("konnte nicht gelöscht werden")));
    QCOMPARE(QFile::exists(s.lock()), !putBackRefused);
    QCOMPARE(text.contains(QString::fromUtf8("an anderen erst, wenn die Spielerkontrolle gelöscht ist")), !putBackRefused);
    QCOMPARE(text.contains(QString::fromUtf8("spätestens beim Beenden")), !putBackRefused);
    QCOMPARE(text.contains(QString::fromUtf8("kann sich an jedem Arbeitsplatz wieder anmelden")), putBackRefused);
    if (putBackRefused)
        QVERIFY2(text.contains("sperrt nichts mehr"), qPrintable(text));
}

// A short lock whose release the share refused during the session does not
// outlive it: the logout takes it, also when the saves before could not.
void FailingShareTest::leftShortLockGoesAtTheLogout()
{
    Session s(false);
    START_SESSION(s);
    const QString names = s.env.dataDir + "/Klasse 1.txt";
    const QString left = FileLock::lockPathOf(names);
    bool loggingOut = false;
    setFileFault([&](FileStep step, const QString& path) {
        if (step == FileStep::Rename && path.endsWith(".ply"))
            loggingOut = true; // the login lock's release
        return step == FileStep::Remove && path.startsWith(left) && !loggingOut ? EACCES : 0;
    });
    {
        FileLock lock(names);
        QVERIFY(lock.acquire(100));
    }
    QVERIFY(QFile::exists(left));
    G().Spielstand[3][1][0] = 2;
    s.selection().Command6_Click();
    setFileFault({});
    QVERIFY(loggingOut);
    QVERIFY(!s.loggedIn());
    QVERIFY(s.env.messages.isEmpty());
    QVERIFY(!QFile::exists(left));
    QVERIFY(!QFile::exists(s.lock()));
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[3][1][0], int16_t(2));
}

void FailingShareTest::loginLockLeftAtLogoutGoesAtTheNextChance_data()
{
    QTest::addColumn<bool>("login"); // the next chance is a login, else a save
    QTest::newRow("next save") << false;
    QTest::newRow("next login") << true;
}

// The share is away for longer than a release tries while the child logs
// out: the login lock stays, and would refuse the child at every other
// workstation. It goes at this workstation's next save or login once the
// share answers again, with its note, not only at the program's end.
void FailingShareTest::loginLockLeftAtLogoutGoesAtTheNextChance()
{
    QFETCH(bool, login);
    Session s(false);
    START_SESSION(s);
    const QByteArray token = lockToken(TestEnv::readBytes(s.lock()));
    QVERIFY(!token.isEmpty());
    const QString note = s.env.localDir + "/Spielerkontrollen/" + token + ".dat";
    QVERIFY(QFile::exists(note));
    QElapsedTimer clock; // 20 times as fast: the release gives up after half a second
    clock.start();
    setLockRetryClock([clock] { return clock.elapsed() * 20; });
    // The record is saved; then every request about the login lock fails.
    setFileFault([](FileStep, const QString& path) { return path.contains("Klasse 1_Jeppo.ply") ? EIO : 0; });
    G().Spielstand[4][2][0] = 2;
    s.selection().Command6_Click();
    QVERIFY(!s.loggedIn());
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(s.env.messages[0].text.contains(QString::fromUtf8("konnte nicht gelöscht werden")));
    QVERIFY(QFile::exists(s.lock()));

    s.mendShare();
    setLockRetryClock({});
    if (login) {
        s.login().Command1_Click();
        QVERIFY(s.loggedIn());
        QVERIFY(lockToken(TestEnv::readBytes(s.lock())) != token);
    } else {
        FileLock save(s.env.dataDir + "/Gruppen.lst");
        QVERIFY(save.acquire(100));
        QVERIFY(!QFile::exists(s.lock()));
    }
    QVERIFY(!QFile::exists(note));
    QCOMPARE(s.env.messages.size(), 1);
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QCOMPARE(G().Spielstand[4][2][0], int16_t(2));
}

void FailingShareTest::leftShortLockGoesAtTheEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("Ende") << "Ende";
    QTest::newRow("session end") << "session";
}

// With no child logged in nothing else would take it: the end tries again
// until the share answers.
void FailingShareTest::leftShortLockGoesAtTheEnd()
{
    QFETCH(QString, end);
    Session s(false);
    START_SESSION(s);
    s.selection().Command6_Click();
    QVERIFY(!s.login().angemeldet());

    // The administration saves a change while the share refuses every
    // set-aside of the record's short lock: its release gives up.
    const QString left = FileLock::lockPathOf(s.record());
    std::atomic<int> refusals{1000000};
    std::atomic<bool> onGuiThread{false};
    setFileFault([&](FileStep step, const QString& path) {
        if (step != FileStep::Rename || path != left || refusals == 0)
            return 0;
        onGuiThread = onGuiThread || QThread::currentThread() == qApp->thread();
        --refusals;
        return EIO;
    });
    QElapsedTimer retried; // 20 times as fast: the release gives up after half a second
    retried.start();
    setLockRetryClock([retried] { return retried.elapsed() * 20; });
    Form17& admin = Forms::get<Form17>();
    admin.List1->AddItem("Klasse 1");
    admin.List1->setListIndex(0);
    QVERIFY(admin.childShown());
    admin.show();
    admin.Zelle_Click(6, 2);
    s.env.answers = {vbYes};
    admin.Command8_Click();
    setLockRetryClock({});
    QVERIFY(QFile::exists(left));
    QCOMPARE(s.env.messages.size(), 1); // only the question
    admin.hide();

    // At the end the share refuses three more times, then answers.
    refusals = 3;
    onGuiThread = false;
    std::optional<bool> leftAtEnd;
    setProgramEndHandler([&](int) { leftAtEnd = QFile::exists(left); });
    if (end == "Ende")
        s.login().Command6_Click();
    else
        endSession();
    setFileFault({});
    QCOMPARE(leftAtEnd, std::optional<bool>(false));
    QCOMPARE(refusals.load(), 0); // tried until the share answered
    QVERIFY(!onGuiThread);
    QCOMPARE(s.env.messages.size(), 1);
    QVERIFY(!QFile::exists(left));
    const auto saved = readNumbers(s.record(), kEpisodes * kSlots * kPlanes);
    QVERIFY(saved);
    QCOMPARE(saved->at((6 * kSlots + 2) * kPlanes), 1.0); // the change was saved
}

QTEST_MAIN(FailingShareTest)
#include "tst_failingshare.moc"
