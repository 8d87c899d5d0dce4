/*
 * Checks one child's progress record: Memo/<class>_<player>.dat holds G().Spielstand as 441 CRLF
 * lines, 7 episodes by 21 slots by 3 planes. SpielstandLaden writes the starting state when no
 * record exists and replaces a damaged or empty one with it. It keeps a damaged one as a
 * timestamped .defekt copy reported through RecordReset, and a record it cannot open leaves memory
 * unchanged. SpielstandSpeichern and SpielstandZuruecksetzen return a SaveOutcome, work under a
 * .lck lock, can be refused by a check called under it, and report a record damaged since it was
 * read.
 */
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

// The starting state in file order is three planes for each episode and slot. Slots 0, 1, 5, 6 and
// 9 are 1 on all planes and everything else is 0; 441 items of 5 bytes make 2205 bytes.
QByteArray startingRecordBytes()
{
    QByteArray b;
    for (int s = 0; s < 7; ++s)
        for (int k = 0; k < 21; ++k)
            for (int t = 0; t < 3; ++t)
                b += (k == 0 || k == 1 || k == 5 || k == 6 || k == 9) ? " 1 \r\n" : " 0 \r\n";
    return b;
}

// Puts CRLF after each item, which is the program's own line format.
QByteArray numbersFile(const QList<QByteArray>& items)
{
    QByteArray b;
    for (const QByteArray& i : items)
        b += i + "\r\n";
    return b;
}

// For example, n = 64 gives episode 64 / 63 = 1, slot (64 / 3) % 21 = 0 and plane 64 % 3 = 1.
int16_t at(int n) // element n (0-based) in file order
{
    return G().Spielstand[n / 63][(n / 3) % 21][n % 3];
}

// Only the login names are set; no record exists until a test writes or loads one.
struct Child {
    TestEnv env;
    Child()
    {
        env.makeDataFolder();
        G().Klasse = "Klasse 1";
        G().Spielername = "Jeppo";
    }
    QString record() const { return env.dataDir + "/Memo/Klasse 1_Jeppo.dat"; }
    QStringList copies() const
    {
        // Sorted by name, so the copies come back in a stable order.
        return QDir(env.dataDir + "/Memo").entryList({"*.defekt"}, QDir::Files, QDir::Name);
    }
};

} // namespace

class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoadWritesStartingRecord();
    void loadRules_data();
    void loadRules();
    void damagedRecordsAreEachKept();
    void impossibleValuesAreDamage_data();
    void impossibleValuesAreDamage();
    void emptyRecordIsResetWithoutCopy();
    void recordThatCannotBeOpenedIsLeftAlone();
    void missingMemoFolderFailsOnce();
    void saveAndLoadRoundTrip();
    void failedSaveKeepsOldRecordAndSaysWhy();
    void recordDamagedSinceItWasReadIsKeptAndWritten_data();
    void recordDamagedSinceItWasReadIsKeptAndWritten();
    void resetWritesEveryCell();
    void saveRefusedUnderTheLockWritesNothing();
};

void ProgressTest::firstLoadWritesStartingRecord()
{
    Child c;
    QVERIFY(c.env.messages.isEmpty());
    // The path is built from the class and player set by Child.
    QCOMPARE(progressRecordPath(), c.record());
    QVERIFY(SpielstandLaden());
    const QByteArray bytes = TestEnv::readBytes(c.record());
    QCOMPARE(bytes.size(), 2205);
    QCOMPARE(bytes, startingRecordBytes());
    QVERIFY(G().Spielstand == Ausgangszustand());
    // Nothing was damaged, so there is no copy and no teacher message.
    QVERIFY(c.copies().isEmpty());
    QVERIFY(c.env.messages.isEmpty());
}

// The starting state's items in file order, each as written.
QList<QByteArray> startingItems()
{
    QList<QByteArray> items;
    for (const QByteArray& line : startingRecordBytes().split('\n'))
        if (!line.isEmpty())
            items << line.chopped(1);
    return items;
}

// File position of a cell.
int cell(int s, int k, int t) { return s * 63 + k * 3 + t; }

// First come rows that must be replaced by the starting state: too few or too many numbers, a
// non-number, a value beyond int16_t and an empty file. Then two rows must load as written.
void ProgressTest::loadRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QList<int>>("expect"); // first elements when not replaced

    QTest::newRow("440 numbers") << numbersFile(startingItems().mid(1)) << true << QList<int>{};
    QList<QByteArray> withX = startingItems();
    withX[200] = "x";
    QTest::newRow("item x") << numbersFile(withX) << true << QList<int>{};
    QList<QByteArray> tooBig = startingItems();
    tooBig[5] = "40000";
    QTest::newRow("out of 16 bits") << numbersFile(tooBig) << true << QList<int>{};
    QTest::newRow("empty file") << QByteArray() << true << QList<int>{};
    QTest::newRow("more than 441") << numbersFile(startingItems() << " 0 ") << true << QList<int>{};
    QList<QByteArray> pair = startingItems();
    // A comma splits one line into two items, so " 2 , 1" with the next line removed still gives
    // 441 numbers, read as 2 and 1.
    pair[0] = " 2 , 1";
    pair.removeAt(1);
    QTest::newRow("\"2,1\" on one line") << numbersFile(pair) << false << QList<int>{2, 1, 1, 1};
    QList<QByteArray> own = startingItems();
    // A green dot in extras slot 17, one in presentation slot 20 and a 1 on plane 2, with and
    // without blanks, are all values the program writes and must load.
    own[cell(0, 17, 0)] = "2";
    own[cell(3, 20, 0)] = " 2 ";
    own[cell(6, 14, 2)] = " 1";
    QTest::newRow("every value the program writes") << numbersFile(own) << false << QList<int>{1, 1, 1, 1, 1, 1, 0};
}

void ProgressTest::loadRules()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, replaced);
    QFETCH(QList<int>, expect);
    Child c;
    TestEnv::writeBytes(c.record(), content);
    QVERIFY(SpielstandLaden());
    if (replaced) {
        QVERIFY(G().Spielstand == Ausgangszustand());
        QCOMPARE(TestEnv::readBytes(c.record()), startingRecordBytes());
    } else {
        for (int i = 0; i < expect.size(); ++i)
            QCOMPARE(int(at(i)), expect[i]);
        QCOMPARE(TestEnv::readBytes(c.record()), content); // a good record is not rewritten
    }
    // Loading alone tells the teacher nothing, even when it replaced the record.
    QVERIFY(c.env.messages.isEmpty());
}

void ProgressTest::damagedRecordsAreEachKept()
{
    Child c;
    // The copy is named after the record plus date and time; an optional -N suffix lets two copies
    // from the same second coexist.
    const QRegularExpression shape(R"(^Klasse 1_Jeppo\.dat\.\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?\.defekt$)");
    QList<QByteArray> items = startingItems();
    QStringList copies;
    QList<QByteArray> damaged;
    // Two damages in a row (within the same second, too) keep two copies.
    for (int round = 0; round < 2; ++round) {
        // A different cell breaks in each round, so the two damaged files differ.
        items[100 + round] = "kaputt";
        damaged << numbersFile(items);
        TestEnv::writeBytes(c.record(), damaged.last());
        RecordReset reset;
        QVERIFY(SpielstandLaden(nullptr, &reset));
        QVERIFY(reset.reset);
        // Each damage gets a new copy name.
        QVERIFY(!copies.contains(reset.copy));
        QCOMPARE(QFileInfo(reset.copy).path(), c.env.dataDir + "/Memo");
        QVERIFY2(shape.match(QFileInfo(reset.copy).fileName()).hasMatch(), qPrintable(reset.copy));
        copies << reset.copy;
        // The record itself is back to the starting bytes each time.
        QCOMPARE(TestEnv::readBytes(c.record()), startingRecordBytes());
    }
    QCOMPARE(c.copies().size(), 2);
    QCOMPARE(TestEnv::readBytes(copies[0]), damaged[0]);
    QCOMPARE(TestEnv::readBytes(copies[1]), damaged[1]);

    // The teacher's message names the child and the copy.
    RecordReset reset{true, copies[1]};
    const QString text = recordResetText(reset);
    QVERIFY(text.contains("Jeppo (Klasse 1)"));
    QVERIFY(text.contains(copies[1]));

    // A good record reports nothing.
    QVERIFY(SpielstandLaden(nullptr, &reset));
    QVERIFY(!reset.reset);
}

void ProgressTest::impossibleValuesAreDamage_data()
{
    // Whether a value is damage depends on where it stands. In the dot plane, 7, -3, 1e4, 1.5 and
    // 2.5 are rejected, and planes 1 and 2 reject 2, -1, 123 and 0.5. Slot 18 of episode 0 rejects
    // 3, and slot 15 of episode index 1 rejects 2.
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("value");
    const int dot = cell(2, 3, 0);
    QTest::newRow("dot 7") << dot << QByteArray(" 7 ");
    QTest::newRow("dot -3") << dot << QByteArray(" -3 ");
    QTest::newRow("dot 1e4") << dot << QByteArray(" 1e4 ");
    QTest::newRow("dot 1.5") << dot << QByteArray(" 1.5 ");
    QTest::newRow("dot 2.5") << dot << QByteArray(" 2.5 ");
    QTest::newRow("extras dot 3") << cell(0, 18, 0) << QByteArray(" 3 ");
    QTest::newRow("plane 1 holds 2") << cell(4, 9, 1) << QByteArray(" 2 ");
    QTest::newRow("plane 2 holds -1") << cell(6, 20, 2) << QByteArray("-1 ");
    QTest::newRow("plane 1 holds 123") << cell(3, 14, 1) << QByteArray(" 123 ");
    QTest::newRow("plane 2 holds 0.5") << cell(0, 0, 2) << QByteArray(" 0.5 ");
    QTest::newRow("extras place of episode 2 holds 2") << cell(1, 15, 0) << QByteArray(" 2 ");
}

void ProgressTest::impossibleValuesAreDamage()
{
    QFETCH(int, at);
    QFETCH(QByteArray, value);
    Child c;
    QList<QByteArray> items = startingItems();
    items[at] = value;
    const QByteArray bytes = numbersFile(items);
    // recordBytesDamaged judges the bytes before any load.
    QVERIFY(recordBytesDamaged(bytes));
    TestEnv::writeBytes(c.record(), bytes);
    RecordReset reset;
    QVERIFY(SpielstandLaden(nullptr, &reset));
    QVERIFY(reset.reset);
    QVERIFY(G().Spielstand == Ausgangszustand());
    QCOMPARE(TestEnv::readBytes(c.record()), startingRecordBytes());
    // The copy keeps the damaged bytes.
    QCOMPARE(TestEnv::readBytes(reset.copy), bytes);
}

// An empty file is replaced, but there is nothing to keep, so there is no copy and the message
// says leer.
void ProgressTest::emptyRecordIsResetWithoutCopy()
{
    Child c;
    TestEnv::writeBytes(c.record(), QByteArray());
    RecordReset reset;
    QVERIFY(SpielstandLaden(nullptr, &reset));
    QVERIFY(reset.reset);
    QVERIFY(reset.copy.isEmpty());
    QVERIFY(c.copies().isEmpty());
    QVERIFY(recordResetText(reset).contains("leer"));
}

void ProgressTest::recordThatCannotBeOpenedIsLeftAlone()
{
    Child c;
    // A record in the way that cannot be opened as a file.
    QVERIFY(QDir().mkpath(c.record()));
    G().Spielstand[3][4][0] = 2;
    const SpielstandArray before = G().Spielstand;
    QString error;
    QVERIFY(!SpielstandLaden(&error));
    QVERIFY(error.contains("Klasse 1_Jeppo.dat"));
    // The load fails without touching memory or the directory, and it keeps no copy.
    QVERIFY(G().Spielstand == before);
    QVERIFY(QFileInfo(c.record()).isDir());
    QVERIFY(c.copies().isEmpty());
}

void ProgressTest::missingMemoFolderFailsOnce()
{
    Child c;
    // Without the Memo folder the load fails with an error and creates no record.
    QVERIFY(QDir(c.env.dataDir + "/Memo").removeRecursively());
    QString error;
    QVERIFY(!SpielstandLaden(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(c.record()));
}

void ProgressTest::saveAndLoadRoundTrip()
{
    Child c;
    // The values cover all three planes plus extras and presentation slots.
    SpielstandArray a = Ausgangszustand();
    a[0][0][0] = 2;
    a[0][17][0] = 2;
    a[6][20][2] = 1;
    a[3][14][1] = 1;
    // The record is read first, as at login, before memory is replaced.
    QVERIFY(SpielstandLaden());
    G().Spielstand = a;
    QVERIFY(SpielstandSpeichern() == SaveOutcome::Saved);
    const QByteArray bytes = TestEnv::readBytes(c.record());
    // a[0][0][0] = 2 is the first line and a[6][20][2] = 1 the last.
    QVERIFY(bytes.startsWith(" 2 \r\n 1 \r\n 1 \r\n"));
    QVERIFY(bytes.endsWith(" 1 \r\n"));
    QCOMPARE(bytes.count("\r\n"), 441);
    // Memory is cleared so that equality afterwards proves the read.
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QVERIFY(G().Spielstand == a);
}

void ProgressTest::failedSaveKeepsOldRecordAndSaysWhy()
{
    Child c;
    QVERIFY(SpielstandLaden());
    QVERIFY(QFile::remove(c.record()));
    QVERIFY(QDir().mkpath(c.record())); // neither read nor replaced
    G().Spielstand[0][0][0] = 2;
    QString error;
    QVERIFY(SpielstandSpeichern(&error) == SaveOutcome::Failed);
    // The error names the record file, and the directory stays in place.
    QVERIFY(error.contains("Klasse 1_Jeppo.dat"));
    QVERIFY(QFileInfo(c.record()).isDir());
    // reportSaveFailure passes the text to the teacher as one message.
    reportSaveFailure(error);
    QCOMPARE(c.env.messages.size(), 1);
    QVERIFY(c.env.messages[0].text.contains(error));
}

void ProgressTest::recordDamagedSinceItWasReadIsKeptAndWritten_data()
{
    // These are ways the file may have been spoiled after the login read it; a save must still
    // succeed.
    QTest::addColumn<QByteArray>("onDisk");
    QList<QByteArray> items = startingItems();
    QTest::newRow("not a number") << QByteArray(" 1 \r\nkaputt\r\n");
    QTest::newRow("442 numbers") << numbersFile(items << " 2 ");
    items = startingItems();
    items[cell(5, 2, 0)] = " 7 ";
    QTest::newRow("dot 7") << numbersFile(items);
    QTest::newRow("empty") << QByteArray();
}

void ProgressTest::recordDamagedSinceItWasReadIsKeptAndWritten()
{
    QFETCH(QByteArray, onDisk);
    Child c;
    QVERIFY(SpielstandLaden());
    G().Spielstand[1][0][0] = 2;
    const SpielstandArray session = G().Spielstand;
    TestEnv::writeBytes(c.record(), onDisk);
    RecordReset damaged;
    // The save keeps the damaged file as a copy, unless it is empty, and writes the session's
    // state over it.
    QVERIFY(SpielstandSpeichern(nullptr, {}, &damaged) == SaveOutcome::Saved);
    QVERIFY(damaged.reset);
    if (onDisk.isEmpty()) {
        QVERIFY(damaged.copy.isEmpty());
        QVERIFY(c.copies().isEmpty());
        QVERIFY(recordDamagedAtSaveText(damaged).contains("leer"));
    } else {
        QCOMPARE(c.copies().size(), 1);
        QCOMPARE(TestEnv::readBytes(damaged.copy), onDisk);
        const QString text = recordDamagedAtSaveText(damaged);
        QVERIFY(text.contains(QString::fromUtf8("Jeppo (Klasse 1) war beschädigt")));
        QVERIFY(text.contains(damaged.copy));
    }
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    // What was written is the session's state, including the green dot of episode index 1.
    QVERIFY(G().Spielstand == session);

    // A sound record is saved without a word.
    QVERIFY(SpielstandSpeichern(nullptr, {}, &damaged) == SaveOutcome::Saved);
    QVERIFY(!damaged.reset);
}

void ProgressTest::resetWritesEveryCell()
{
    Child c;
    QVERIFY(SpielstandLaden());
    G().Spielstand[0][0][0] = 2;
    // Earned on another workstation after this one read the record.
    SpielstandArray elsewhere = Ausgangszustand();
    elsewhere[2][3][0] = 2;
    elsewhere[6][20][1] = 1;
    QByteArray bytes;
    // The other state is written in the program's own format, so the record is sound rather than
    // damaged.
    for (const auto& e : elsewhere)
        for (const auto& k : e)
            for (int16_t v : k)
                bytes += encode1252(printNumber(v)) + "\r\n";
    TestEnv::writeBytes(c.record(), bytes);
    // Resetting ignores what the disk holds and writes the starting state over every cell.
    QVERIFY(SpielstandZuruecksetzen() == SaveOutcome::Saved);
    QCOMPARE(TestEnv::readBytes(c.record()), startingRecordBytes());
    QVERIFY(G().Spielstand == Ausgangszustand());
    // The lock is gone once the reset finishes.
    QVERIFY(!QFile::exists(c.record() + ".lck"));
}

void ProgressTest::saveRefusedUnderTheLockWritesNothing()
{
    Child c;
    QVERIFY(SpielstandLaden());
    const QByteArray before = TestEnv::readBytes(c.record());
    G().Spielstand[0][0][0] = 2;
    const SpielstandArray changed = G().Spielstand;
    bool lockHeld = false;
    // The check runs while the lock file exists, and its reason becomes the end of the error text.
    const auto refuse = [&](QString* why) {
        lockHeld = QFile::exists(c.record() + ".lck");
        *why = "nein";
        return false;
    };
    QString error;
    QVERIFY(SpielstandSpeichern(&error, refuse) == SaveOutcome::Failed);
    QVERIFY(lockHeld);
    QVERIFY(error.endsWith("nein"));
    // The reset is refused by the same check.
    QVERIFY(SpielstandZuruecksetzen(&error, refuse) == SaveOutcome::Failed);
    // Neither call wrote to disk, memory keeps its change, and the lock was removed.
    QCOMPARE(TestEnv::readBytes(c.record()), before);
    QVERIFY(G().Spielstand == changed);
    QVERIFY(!QFile::exists(c.record() + ".lck"));
}

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
