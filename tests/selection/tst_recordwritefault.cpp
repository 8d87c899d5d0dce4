// A progress record the data folder does not take (full, read-only, not
// answering): the message names the folder's fault as a refused lock does.

#include "selection/progress.h"
#include "shared/lock/filelock.h"
#include "shared/platform/files.h"
#include "shared/state.h"
#include "shared/syserror.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cerrno>

using namespace zpb;
using zpb::test::TestEnv;

// Lets FileStep be a QTest data column and be captured by QFETCH.
Q_DECLARE_METATYPE(zpb::FileStep)

namespace {
// Sets Klasse and Spielername in the global state that the record functions read; record() is the
// file they use.
struct Child {
    TestEnv env;
    Child()
    {
        env.makeDataFolder();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
    }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
};
} // namespace

class RecordWriteFaultTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void writeTheFolderFailsNamesItsFault_data();
    void writeTheFolderFailsNamesItsFault();
    void lockTakenMeanwhileIsNoFolderFault();
};

// Runs after every test function and every data row, so a row that fails early still removes its
// fault hook.
void RecordWriteFaultTest::cleanup() { setFileFault({}); }

void RecordWriteFaultTest::writeTheFolderFailsNamesItsFault_data()
{
    QTest::addColumn<QString>("operation"); // the grading's and the logout's save, the administration's reset, a first load
    QTest::addColumn<FileStep>("step");
    QTest::addColumn<int>("err");
    QTest::newRow("save, folder full") << "save" << FileStep::Write << ENOSPC;
    QTest::newRow("save, quota used up") << "save" << FileStep::Write << EDQUOT;
    QTest::newRow("save, folder read-only") << "save" << FileStep::Rename << EROFS;
    QTest::newRow("save, no permission") << "save" << FileStep::Rename << EACCES;
    QTest::newRow("save, share not answering") << "save" << FileStep::Write << EIO;
    QTest::newRow("reset, folder full") << "reset" << FileStep::Write << ENOSPC;
    QTest::newRow("reset, folder read-only") << "reset" << FileStep::Rename << EROFS;
    QTest::newRow("first load, folder full") << "load" << FileStep::Write << ENOSPC;
    QTest::newRow("first load, folder read-only") << "load" << FileStep::Rename << EROFS;
}

// The fault hits only the chosen step on the record's own path. The operation must fail, its
// message must lead with the record and the system's reason and end with the folder advice exactly
// once, and the record must stay as it was or, for a first load, not exist.
void RecordWriteFaultTest::writeTheFolderFailsNamesItsFault()
{
    QFETCH(QString, operation);
    QFETCH(FileStep, step);
    QFETCH(int, err);
    Child c;
    QVERIFY(SpielstandLaden());
    const QByteArray before = TestEnv::readBytes(c.record());
    if (operation == "load")
        QVERIFY(QFile::remove(c.record()));
    G().Spielstand[0][0][0] = 2;
    const QString record = c.record();
    // Captured by value, so the hook holds its own copies of step, record and err.
    setFileFault([=](FileStep s, const QString& path) { return s == step && path == record ? err : 0; });

    QString error;
    if (operation == "save")
        QVERIFY(SpielstandSpeichern(&error) == SaveOutcome::Failed);
    else if (operation == "reset")
        QVERIFY(SpielstandZuruecksetzen(&error) == SaveOutcome::Failed);
    else
        QVERIFY(!SpielstandLaden(&error));
    setFileFault({});

    const QString advice = folderFaultAdvice(err);
    QVERIFY(!advice.isEmpty());
    const QString reason = systemErrorText(err);
    // The record and the system's reason first, as before; the folder's fault after them.
    if (operation == "load")
        QVERIFY2(error.startsWith(QString::fromUtf8("Der Spielstand %1 konnte nicht angelegt werden: %2")
                                      .arg(QDir::toNativeSeparators(record), reason)),
                 qPrintable(error));
    else
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(record) + ": " + reason), qPrintable(error));
    // Ends with reason, ". ", advice; the count check keeps the advice from being appended twice.
    QVERIFY2(error.endsWith(reason + ". " + advice), qPrintable(error));
    QCOMPARE(error.count(advice), 1);
    if (operation == "load")
        QVERIFY(!QFile::exists(record));
    else
        QCOMPARE(TestEnv::readBytes(record), before);

    // The teacher is shown it.
    reportSaveFailure(error);
    // reportSaveFailure shows one box that carries the advice.
    QCOMPARE(c.env.messages.size(), 1);
    QVERIFY(c.env.messages[0].text.contains(advice));
}

// A holder whose lock another workstation took for left behind writes
// nothing; that is what the message says, not that the folder were full.
void RecordWriteFaultTest::lockTakenMeanwhileIsNoFolderFault()
{
    Child c;
    QVERIFY(SpielstandLaden());
    const QByteArray before = TestEnv::readBytes(c.record());
    G().Spielstand[0][0][0] = 2;
    const QString lock = FileLock::lockPathOf(c.record());
    // Passed as the second argument of SpielstandSpeichern; it overwrites the lock with another
    // holder's content and returns true. The save must then fail without writing, and its message
    // must not contain the folder advice used for EPERM.
    const auto takenMeanwhile = [&](QString*) {
        TestEnv::writeBytes(lock, lockContent(QDate::currentDate(), "ws02", 1234, "m2", "b2", newLockToken()));
        return true;
    };
    QString error;
    QVERIFY(SpielstandSpeichern(&error, takenMeanwhile) == SaveOutcome::Failed);
    QVERIFY2(error.contains(QString::fromUtf8("gehört nicht mehr zu diesem Arbeitsplatz")), qPrintable(error));
    QVERIFY2(!error.contains(folderFaultAdvice(EPERM)), qPrintable(error));
    // Byte for byte the record from before the attempted save.
    QCOMPARE(TestEnv::readBytes(c.record()), before);
}

QTEST_MAIN(RecordWriteFaultTest)
#include "tst_recordwritefault.moc"
