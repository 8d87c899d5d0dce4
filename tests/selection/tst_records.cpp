// One child's progress record written by several workstations at once: each
// workstation is a run of this test program on the same data folder, driven
// line by line as a child's session or as the teacher's administration.

#include "admin/form17.h"
#include "admin/listen.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/platform/files.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// main compares this variable to the two role names; when it is unset or holds anything else, the
// run executes the RecordsTest slots instead.
const char* kRole = "ZPB_RECORDS_ROLE";  // "station" or "saver"
// Station and the saver launcher both set this to the Folder's dataDir, and both child roles copy
// it into G().Speicherpfad, so every process works on one shared Memo folder.
const char* kData = "ZPB_RECORDS_DATA";  // the shared data folder
// runSaver parses this as an int and uses it as the first index into Spielstand; the concurrent
// test sets 0 to 3, one per process.
const char* kSaver = "ZPB_RECORDS_SAVER"; // which episode a saver fills

// Flattens a text so it fits the one-line answer protocol. "\r\n" is replaced before "\n" so a
// CRLF becomes one space rather than leaving a stray '\r': "a\r\nb" gives "a b".
QString oneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
}

// ---- the other workstation ---------------------------------------------------

// Runs one command; the answer is "<result> ## <message window> ## <message boxes>".
QString runCommand(TestEnv& env, const QStringList& words)
{
    // Counts the message boxes already recorded, so the answer lists only the boxes this command
    // showed.
    int boxesBefore = env.messages.size();
    QString result = QStringLiteral("ok");
    const QString command = words.value(0);
    // e and k come from the second and third words; toInt yields 0 when a word is missing, so
    // commands without numbers still get e = k = 0, which they ignore.
    const int e = words.value(1).toInt();
    const int k = words.value(2).toInt();
    if (command == QLatin1String("login")) {
        Form1& login = Forms::get<Form1>();
        login.Show();
        // Selects Jeppo at index 0 when the list holds that name, else index -1; the reply reports
        // only whether the form ends up logged in.
        login.List2->setListIndex(login.List2->findItems(QStringLiteral("Jeppo"), Qt::MatchExactly).isEmpty() ? -1 : 0);
        login.Command1_Click();
        result = login.angemeldet() ? QStringLiteral("ok") : QStringLiteral("refused");
    } else if (command == QLatin1String("pass")) {
        // Fills the program state as if exercise e/k had just been finished with 20 pages viewed,
        // 20 right answers and no failed attempts, then lets Form2 save; the reply is plane 0 of
        // that cell, which the tests expect to be 2.
        ProgramState& g = G();
        g.Streich = int16_t(e);
        g.Uebung = int16_t(k);
        g.Startzeit = env.clock.now;
        g.BetrachteteSeiten = 20;
        g.RichtigeLoesungen = 20;
        g.Fehlversuche = 0;
        Forms::get<Form2>().Memosichern();
        result = QString::number(g.Spielstand[e][k][0]);
    } else if (command == QLatin1String("logout")) {
        // Logs out through the form's button; the check below confirms Form1 no longer reports a
        // login.
        Forms::get<Form2>().Command6_Click();
        result = Forms::get<Form1>().angemeldet() ? QStringLiteral("still logged in") : QStringLiteral("ok");
    } else if (command == QLatin1String("teacher")) {
        // Form1 is obtained before Form17 and its result is unused; the in-process test keeps the
        // same order.
        Forms::get<Form1>();
        Form17& admin = Forms::get<Form17>();
        admin.List1->AddItem(QStringLiteral("Klasse 1"));
        admin.List1->setListIndex(0); // chooses Jeppo
        result = admin.childShown() ? QStringLiteral("ok") : QStringLiteral("no child");
    } else if (command == QLatin1String("cell")) {
        // Clicks the cell, then reports the cell's plane 0 as it now stands in memory, not in the
        // file.
        Forms::get<Form17>().Zelle_Click(e, k);
        result = QString::number(G().Spielstand[e][k][0]);
    } else if (command == QLatin1String("dot")) {
        // Reports the in-memory value only, so the parent can compare what this process loaded
        // with the file.
        result = QString::number(G().Spielstand[e][k][0]);
    } else if (command == QLatin1String("shown")) {
        // The colour the administration grid draws for that cell; the tests compare it with kGruen
        // or with 0xFFFFFF.
        result = QString::number(Forms::get<Form17>().grid(e)[k]->FillColor());
    } else if (command == QLatin1String("save") || command == QLatin1String("reset") || command == QLatin1String("repair")) {
        Form17& admin = Forms::get<Form17>();
        // All three buttons ask one question first; it is answered yes, and the queue is cleared
        // afterwards so no later box is answered from a leftover entry.
        env.answers = {vbYes};
        if (command == QLatin1String("save"))
            admin.Command8_Click();
        else if (command == QLatin1String("reset"))
            admin.Command10_Click();
        else
            admin.Command14_Click();
        env.answers.clear();
        // Skips the question itself, so only boxes shown after it are reported.
        ++boxesBefore; // the question
    } else {
        result = QStringLiteral("unknown");
    }
    QString window;
    // A visible Meldung window is reported and then hidden, so the next command does not report
    // the same text again.
    if (Forms::isLoaded<Meldung>() && Forms::get<Meldung>().isVisible()) {
        window = oneLine(Forms::get<Meldung>().Meldungstext->Text());
        Forms::get<Meldung>().Hide();
    }
    QStringList boxes;
    for (int i = boxesBefore; i < env.messages.size(); ++i)
        boxes << oneLine(env.messages[i].text);
    // Answer format "result ## window ## boxes", boxes joined by " || ", all on one line;
    // Station::reply splits it on " ##".
    return result + QStringLiteral(" ## ") + window + QStringLiteral(" ## ") + boxes.join(QStringLiteral(" || "));
}

// Serves commands from stdin, one per line, until EOF or "quit". Each answer is one stdout line;
// Qt::endl flushes it, so the parent's canReadLine sees it at once.
int runStation(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEnv env;
    FakeAudio audio;
    audio.install();
    // The data folder comes from the parent; SeitenProStreich is set to the constant the code uses
    // elsewhere.
    G().Speicherpfad = qEnvironmentVariable(kData);
    G().SeitenProStreich = kSeitenProStreich;
    QTextStream in(stdin);
    QTextStream out(stdout);
    for (;;) {
        const QString line = in.readLine();
        if (line.isNull() || line == QLatin1String("quit"))
            return 0;
        out << runCommand(env, line.split(QLatin1Char(' '))) << Qt::endl;
    }
}

// Loads the record and saves it fifteen times, one more green dot of its
// episode each time; 1 when a save did not go through.
int runSaver(int argc, char** argv)
{
    // A QCoreApplication is enough: the saver opens no form and calls only the load and save
    // functions.
    QCoreApplication app(argc, argv);
    TestEnv env;
    G().Speicherpfad = qEnvironmentVariable(kData);
    G().Klasse = QStringLiteral("Klasse 1");
    G().Spielername = QStringLiteral("Jeppo");
    const int e = qEnvironmentVariableIntValue(kSaver);
    // Without a loaded record there is nothing to merge into, so the process exits with 1.
    if (!SpielstandLaden())
        return 1;
    // Each of the kGradedSlots saves writes plane 0 as 2 and changes plane 1 of one more cell.
    // Because all four savers run at once, a save that wrote back another saver's older values
    // would show in the parent's check afterwards.
    for (int k = 0; k < kGradedSlots; ++k) {
        G().Spielstand[e][k][0] = 2;
        // 1 - x swaps 0 and 1, so the cell differs from the starting state either way.
        G().Spielstand[e][k][1] = int16_t(1 - Ausgangszustand()[e][k][1]); // a carried cell changed
        QString why;
        // Anything other than Saved counts as a failure; the reason goes to stderr, which Station
        // and the launcher forward into the test log.
        if (SpielstandSpeichern(&why) != SaveOutcome::Saved) {
            std::fprintf(stderr, "saver %d: %s\n", e, qUtf8Printable(why));
            return 1;
        }
    }
    return 0;
}

// ---- this side -----------------------------------------------------------------

struct Reply {
    // result is the command's own answer, child the text of the Meldung window, teacher the
    // message boxes.
    QString result, child, teacher;
};

class Station {
public:
    // Starts this same executable in the station role on the given folder. The offscreen platform
    // lets the forms run without a display, and stderr is forwarded so a station's complaints
    // appear in the test output.
    explicit Station(const QString& dataDir)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(kRole, "station");
        e.insert(kData, dataDir);
        e.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(e);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    // Asks the station to quit, waits up to 10 s, then kills it and waits up to 5 s more, so no
    // station outlives its test.
    ~Station()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Blocks until the answer to this command arrives; commands are answered in the order they
    // were sent.
    Reply ask(const QString& command)
    {
        send(command);
        return reply(command);
    }
    // A command whose answer is read later.
    void send(const QString& command) { m_process.write(command.toUtf8() + '\n'); }
    // Waits up to 60 s for each chunk of output until a whole line is there. On a timeout it
    // returns a result naming the command, so the failing QCOMPARE shows which command hung.
    // Example: "2 ## ## " is trimmed, split on " ##" and trimmed again to give result "2" and
    // empty child and teacher.
    Reply reply(const QString& command = {})
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return {QStringLiteral("no answer to ") + command, {}, {}};
        const QStringList parts = QString::fromUtf8(m_process.readLine()).trimmed().split(QStringLiteral(" ##"));
        return {parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed()};
    }

private:
    // One process per Station; its lifetime bounds the station's.
    QProcess m_process;
};

// A data folder with the group "Klasse 1" and the child "Jeppo"; record and lock are that child's
// .dat and .ply files in Memo.
struct Folder {
    TestEnv env;
    Folder() { env.makeDataFolder({"Klasse 1"}, {"Jeppo"}); }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    QString lock() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.ply"; }
    // Writes one number per line with CRLF, ordered by e, then k, then plane, which is the order
    // dot() indexes.
    void writeRecord(const SpielstandArray& a) const
    {
        QByteArray out;
        for (const auto& e : a)
            for (const auto& k : e)
                for (int16_t v : k)
                    out += encode1252(printNumber(v)) + "\r\n";
        TestEnv::writeBytes(record(), out);
    }
    // Reads all 441 numbers; each e spans 63 of them (21 k times 3 planes), so dot(6, 2) reads
    // index 6*63 + 2*3 = 384. It returns -1 when the file cannot be read as 441 numbers.
    int16_t dot(int e, int k, int plane = 0) const
    {
        const auto numbers = readNumbers(record(), 441);
        return numbers ? int16_t(numbers->at(e * 63 + k * 3 + plane)) : int16_t(-1);
    }
    // Files the saves must not leave behind.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString& f : QDir(env.dataDir + "/Memo").entryList(QDir::Files | QDir::Hidden))
            if (f != QLatin1String("Klasse 1_Jeppo.dat"))
                out << f;
        return out;
    }
};

// Fails the current test unless the station answered exactly "ok".
#define ASK_OK(station, command) QCOMPARE((station).ask(command).result, QStringLiteral("ok"))

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void teacherSavesAfterTheChildPlayed();
    void twoSessionsOfOneChild_data();
    void twoSessionsOfOneChild();
    void laterSaveWinsOnOneCell_data();
    void laterSaveWinsOnOneCell();
    void deletedRecordIsNotWrittenAgain_data();
    void deletedRecordIsNotWrittenAgain();
    void concurrentSavesOnASlowShareLoseNothing();
    void loginWhileTheTeacherSaves_data();
    void loginWhileTheTeacherSaves();
};

// The teacher reads the record before the child plays and saves after the child left; the save
// must keep the child's dots, add the teacher's change, show no box and redraw the grid from the
// record.
void RecordsTest::teacherSavesAfterTheChildPlayed()
{
    Folder f;
    Station teacher(f.env.dataDir);
    Station child(f.env.dataDir);
    ASK_OK(teacher, "teacher"); // the teacher chooses the child: the record is read
    ASK_OK(child, "login");
    QCOMPARE(child.ask("pass 0 0").result, QString("2"));
    ASK_OK(child, "logout");
    // The child is gone again when the teacher changes episode 7 and saves.
    QCOMPARE(teacher.ask("cell 6 2").result, QString("1"));
    const Reply saved = teacher.ask("save");
    QCOMPARE(saved.result, QString("ok"));
    // Empty means no box after the question.
    QCOMPARE(saved.teacher, QString());

    QCOMPARE(f.dot(0, 0), int16_t(2)); // the child's green dot
    for (int k : {2, 3, 4, 10})
        QCOMPARE(f.dot(0, k), int16_t(1)); // and what it opened
    QCOMPARE(f.dot(6, 2), int16_t(1));   // the teacher's change
    // The administration shows the record as it is now.
    QCOMPARE(teacher.ask("shown 0 0").result, QString::number(kGruen));
    QCOMPARE(f.leftovers(), QStringList());
}

void RecordsTest::twoSessionsOfOneChild_data()
{
    QTest::addColumn<bool>("firstLogsOutFirst");
    QTest::newRow("first session logs out first") << true;
    QTest::newRow("second session logs out first") << false;
}

// The lock refuses a second login until removeAllLocks clears it; then both sessions save
// overlapping cells, and the record must hold both sessions' results whichever logs out first.
void RecordsTest::twoSessionsOfOneChild()
{
    QFETCH(bool, firstLogsOutFirst);
    Folder f;
    Station first(f.env.dataDir);
    Station second(f.env.dataDir);
    ASK_OK(first, "login");
    QCOMPARE(second.ask("login").result, QString("refused"));
    // The repair deletes every lock, also that of a child still playing.
    QCOMPARE(removeAllLocks(f.env.dataDir), QStringList());
    ASK_OK(second, "login");

    QCOMPARE(first.ask("pass 0 5").result, QString("2"));  // opens 7 and 8 here
    QCOMPARE(second.ask("pass 0 6").result, QString("2")); // opens 7 and 8 there,
    QCOMPARE(second.ask("pass 0 7").result, QString("2")); // and 7 is earned there
    if (firstLogsOutFirst) {
        ASK_OK(first, "logout");
        ASK_OK(second, "logout");
    } else {
        ASK_OK(second, "logout");
        ASK_OK(first, "logout");
    }
    // Slots 5 and 6 come from different sessions; slot 8 was opened by both and earned by neither.
    QCOMPARE(f.dot(0, 5), int16_t(2));
    QCOMPARE(f.dot(0, 6), int16_t(2));
    QCOMPARE(f.dot(0, 7), int16_t(2)); // not put back to yellow by the first session's opening
    QCOMPARE(f.dot(0, 8), int16_t(1));
    // After both logouts no lock remains, although the second session's lock was taken after the
    // repair.
    QVERIFY(!QFile::exists(f.lock()));
    QCOMPARE(f.leftovers(), QStringList());
}

void RecordsTest::laterSaveWinsOnOneCell_data()
{
    QTest::addColumn<bool>("teacherLater");
    QTest::newRow("the teacher saves later") << true;
    QTest::newRow("the child saves later") << false;
}

// Both sides change cell 0/2; whoever saves later decides it, while cells changed by only one side
// keep that side's value.
void RecordsTest::laterSaveWinsOnOneCell()
{
    QFETCH(bool, teacherLater);
    Folder f;
    Station teacher(f.env.dataDir);
    Station child(f.env.dataDir);
    ASK_OK(teacher, "teacher");
    ASK_OK(child, "login");
    QCOMPARE(child.ask("pass 0 0").result, QString("2")); // opens slot 2
    // A repair lets the teacher save although the child plays.
    QCOMPARE(teacher.ask("repair").result, QString("ok"));
    QCOMPARE(teacher.ask("cell 0 2").result, QString("1")); // red to yellow
    QCOMPARE(teacher.ask("cell 6 2").result, QString("1")); // a dot the child leaves alone
    if (teacherLater) {
        QCOMPARE(child.ask("pass 0 2").result, QString("2"));
        ASK_OK(teacher, "save");
        ASK_OK(child, "logout");
        QCOMPARE(f.dot(0, 2), int16_t(1));
    } else {
        ASK_OK(teacher, "save");
        QCOMPARE(child.ask("pass 0 2").result, QString("2"));
        ASK_OK(child, "logout");
        QCOMPARE(f.dot(0, 2), int16_t(2));
    }
    QCOMPARE(f.dot(0, 0), int16_t(2)); // only the child changed this one,
    QCOMPARE(f.dot(6, 2), int16_t(1)); // only the teacher this one: the logout keeps it
}

// The record is deleted after the station has loaded it; each row runs one operation that would
// write it.
void RecordsTest::deletedRecordIsNotWrittenAgain_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("command");
    QTest::newRow("grading") << "child" << "pass 0 0";
    QTest::newRow("logout") << "child" << "logout";
    QTest::newRow("teacher's O.K.") << "teacher" << "save";
    QTest::newRow("teacher's reset") << "teacher" << "reset";
}

void RecordsTest::deletedRecordIsNotWrittenAgain()
{
    QFETCH(QString, role);
    QFETCH(QString, command);
    Folder f;
    Station station(f.env.dataDir);
    // Either side first changes something in memory, so the command has something to save.
    if (role == "child") {
        ASK_OK(station, "login");
        QCOMPARE(station.ask("pass 0 1").result, QString("2"));
    } else {
        ASK_OK(station, "teacher");
        QCOMPARE(station.ask("cell 0 2").result, QString("1"));
    }
    // Deleted elsewhere (the child's name was removed).
    QVERIFY(QFile::remove(f.record()));

    // The command must neither recreate the record nor write it in any form.
    const Reply r = station.ask(command);
    QVERIFY(!QFile::exists(f.record()));
    if (role == "child") {
        // A child gets the text in the Meldung window, not in a box.
        QCOMPARE(r.child, oneLine(recordGoneChildText()));
        QCOMPARE(r.teacher, QString()); // no message box for a child
        if (command == "logout") {
            QCOMPARE(r.result, QString("ok"));
            QVERIFY(!QFile::exists(f.lock()));
        }
    } else {
        // The teacher's box must name the file and say it is gone.
        QVERIFY2(r.teacher.contains("Klasse 1_Jeppo.dat") && r.teacher.contains("nicht mehr vorhanden"), qPrintable(r.teacher));
        // The grid falls back to 0xFFFFFF once the child's record is gone.
        QCOMPARE(station.ask("shown 0 0").result, QString::number(0xFFFFFF)); // no child shown
    }
    // A child still logged in keeps its .ply lock; only a logout removes it, and nothing else may
    // remain.
    QCOMPARE(f.leftovers(), role == "child" && command != "logout" ? QStringList{"Klasse 1_Jeppo.ply"} : QStringList());
}

// Four saver processes, one per episode 0 to 3, write the same record at once; strace delays the
// entry of every fsync by 20000 microseconds so the saves overlap. Afterwards each saver's cells
// must all be there.
void RecordsTest::concurrentSavesOnASlowShareLoseNothing()
{
    Folder f;
    // Every saver loads this known state, so its plane-1 changes can be checked against
    // Ausgangszustand.
    f.writeRecord(Ausgangszustand());
    // Every fsync slowed as on a share, so the saves overlap.
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        QSKIP("needs strace to slow the writes");
    std::vector<std::unique_ptr<QProcess>> savers;
    for (int e = 0; e < 4; ++e) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, "saver");
        env.insert(kData, f.env.dataDir);
        env.insert(kSaver, QString::number(e));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -f follows all threads, -qq and -o /dev/null drop strace's own output, and only fsync is
        // traced and delayed.
        p->start(strace, {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_enter=20000",
                          QCoreApplication::applicationFilePath()});
        savers.push_back(std::move(p));
    }
    for (auto& p : savers) {
        // Each saver must end on its own with exit code 0, which it returns only if every one of
        // its saves returned Saved.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < kGradedSlots; ++k) {
            QCOMPARE(f.dot(e, k), int16_t(2));
            QCOMPARE(f.dot(e, k, 1), int16_t(1 - Ausgangszustand()[e][k][1]));
        }
    QCOMPARE(f.dot(5, 0), int16_t(1)); // an episode nobody saved
    QCOMPARE(f.leftovers(), QStringList());
}

void RecordsTest::loginWhileTheTeacherSaves_data()
{
    QTest::addColumn<QString>("when"); // the child logs in while the "question" is open, or while the answer is "written"
    QTest::addColumn<bool>("reset");
    QTest::newRow("question open, save") << "question" << false;
    QTest::newRow("question open, reset") << "question" << true;
    QTest::newRow("during the write, save") << "written" << false;
    QTest::newRow("during the write, reset") << "written" << true;
}

// The teacher is this process; the child logs in at another one.
void RecordsTest::loginWhileTheTeacherSaves()
{
    QFETCH(QString, when);
    QFETCH(bool, reset);
    Folder f;
    // Cell 0/0 starts at 2, so a reset shows up as 1 in the record.
    SpielstandArray before = Ausgangszustand();
    before[0][0][0] = 2;
    f.writeRecord(before);
    Station child(f.env.dataDir);
    Forms::get<Form1>();
    Form17& admin = Forms::get<Form17>();
    admin.List1->AddItem(QStringLiteral("Klasse 1"));
    admin.List1->setListIndex(0);
    QVERIFY(admin.childShown());
    admin.Zelle_Click(6, 2); // red to yellow

    QString login;
    // Records each box and answers yes; in the "question" rows the child logs in from inside the
    // question box, before the teacher's click has written anything.
    setMessageAnswerer([&](const ShownMessage& m) {
        f.env.messages << m;
        if (when == "question" && m.text.startsWith(QStringLiteral("Wollen Sie")))
            login = child.ask("login").result;
        return vbYes;
    });
    bool sent = false;
    if (when == "written")
        setFileFault([&](FileStep step, const QString& path) {
            if (step == FileStep::Write && path == f.record() && !sent) {
                sent = true;
                // The write runs off the GUI thread; the child's process belongs to that one.
                QMetaObject::invokeMethod(qApp, [&] { child.send("login"); }, Qt::BlockingQueuedConnection);
                // As a slow share: the child's login reaches the record's lock meanwhile.
                QThread::msleep(500);
            }
            return 0;
        });
    if (reset)
        admin.Command10_Click();
    else
        admin.Command8_Click();
    // Cleared before the lambdas' captured locals go out of scope and before the child's logout
    // writes.
    setFileFault({});
    if (when == "written")
        login = child.reply().result;
    QCOMPARE(login, QStringLiteral("ok"));

    if (when == "question") {
        // The child came first: the teacher is told, the record is the child's.
        QCOMPARE(f.env.messages.size(), 2);
        QVERIFY2(f.env.messages[1].text.startsWith(QStringLiteral("Jeppo aus der Gruppe: Klasse 1 spielt gerade an diesem Arbeitsplatz.")),
                 qPrintable(f.env.messages[1].text));
        QCOMPARE(f.dot(6, 2), int16_t(0));
        QCOMPARE(f.dot(0, 0), int16_t(2));
    } else {
        // The teacher came first: the child starts from what was written.
        QCOMPARE(f.env.messages.size(), 1);
        QCOMPARE(f.dot(6, 2), int16_t(reset ? 0 : 1));
        QCOMPARE(f.dot(0, 0), int16_t(reset ? 1 : 2));
    }
    // The child's memory must match the file, so its login loaded the state the teacher's
    // operation left.
    QCOMPARE(child.ask("dot 6 2").result, QString::number(f.dot(6, 2)));
    QCOMPARE(child.ask("dot 0 0").result, QString::number(f.dot(0, 0)));
    ASK_OK(child, "logout");
    QCOMPARE(f.leftovers(), QStringList());
}

// One executable plays three parts; the environment picks the station or saver loop before
// anything else, and without a role it runs the test slots.
int main(int argc, char** argv)
{
    const QByteArray role = qgetenv(kRole);
    if (role == "station")
        return runStation(argc, argv);
    if (role == "saver")
        return runSaver(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    RecordsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_records.moc"
