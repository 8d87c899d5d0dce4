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

QByteArray startingRecordBytes()
{
    QByteArray b;
    for (int s = 0; s < 7; ++s)
        for (int k = 0; k < 21; ++k)
            for (int t = 0; t < 3; ++t)
                b += (k == 0 || k == 1 || k == 5 || k == 6 || k == 9) ? " 1 \r\n" : " 0 \r\n";
    return b;
}

QByteArray numbersFile(const QList<QByteArray>& items)
{
    QByteArray b;
    for (const QByteArray& i : items)
        b += i + "\r\n";
    return b;
}

QList<QByteArray> counting(int n)
{
    QList<QByteArray> items;
    for (int i = 0; i < n; ++i)
        items << QByteArray::number(i % 100);
    return items;
}

int16_t at(int n) // element n (0-based) in file order
{
    return G().Spielstand[n / 63][(n / 3) % 21][n % 3];
}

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
    void emptyRecordIsResetWithoutCopy();
    void recordThatCannotBeOpenedIsLeftAlone();
    void missingMemoFolderFailsOnce();
    void saveAndLoadRoundTrip();
    void failedSaveKeepsOldRecordAndSaysWhy();
    void recordDamagedSinceItWasReadIsWrittenWhole();
};

void ProgressTest::firstLoadWritesStartingRecord()
{
    Child c;
    QVERIFY(c.env.messages.isEmpty());
    QCOMPARE(progressRecordPath(), c.record());
    QVERIFY(SpielstandLaden());
    const QByteArray bytes = TestEnv::readBytes(c.record());
    QCOMPARE(bytes.size(), 2205);
    QCOMPARE(bytes, startingRecordBytes());
    QVERIFY(G().Spielstand == Ausgangszustand());
    QVERIFY(c.copies().isEmpty());
    QVERIFY(c.env.messages.isEmpty());
}

void ProgressTest::loadRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QList<int>>("expect"); // first elements when not replaced

    QTest::newRow("440 numbers") << numbersFile(counting(440)) << true << QList<int>{};
    QList<QByteArray> withX = counting(441);
    withX[200] = "x";
    QTest::newRow("item x") << numbersFile(withX) << true << QList<int>{};
    QList<QByteArray> tooBig = counting(441);
    tooBig[5] = "40000";
    QTest::newRow("out of range") << numbersFile(tooBig) << true << QList<int>{};
    QTest::newRow("empty file") << QByteArray() << true << QList<int>{};
    QList<QByteArray> more = counting(450);
    more[0] = "7";
    QTest::newRow("more than 441") << numbersFile(more) << false << QList<int>{7, 1, 2};
    QList<QByteArray> pair = counting(440);
    pair[0] = "1,2";
    QTest::newRow("1,2 on one line") << numbersFile(pair) << false << QList<int>{1, 2, 1, 2, 3};
    QList<QByteArray> halves = counting(441);
    halves[0] = " 2.5 ";
    halves[1] = "-3";
    QTest::newRow("halves to even, negative") << numbersFile(halves) << false << QList<int>{2, -3, 2};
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
    QVERIFY(c.env.messages.isEmpty());
}

void ProgressTest::damagedRecordsAreEachKept()
{
    Child c;
    const QRegularExpression shape(R"(^Klasse 1_Jeppo\.dat\.\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?\.defekt$)");
    QList<QByteArray> items = counting(441);
    QStringList copies;
    QList<QByteArray> damaged;
    // Two damages in a row (within the same second, too) keep two copies.
    for (int round = 0; round < 2; ++round) {
        items[100 + round] = "kaputt";
        damaged << numbersFile(items);
        TestEnv::writeBytes(c.record(), damaged.last());
        RecordReset reset;
        QVERIFY(SpielstandLaden(nullptr, &reset));
        QVERIFY(reset.reset);
        QVERIFY(!copies.contains(reset.copy));
        QCOMPARE(QFileInfo(reset.copy).path(), c.env.dataDir + "/Memo");
        QVERIFY2(shape.match(QFileInfo(reset.copy).fileName()).hasMatch(), qPrintable(reset.copy));
        copies << reset.copy;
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
    QVERIFY(G().Spielstand == before);
    QVERIFY(QFileInfo(c.record()).isDir());
    QVERIFY(c.copies().isEmpty());
}

void ProgressTest::missingMemoFolderFailsOnce()
{
    Child c;
    QVERIFY(QDir(c.env.dataDir + "/Memo").removeRecursively());
    QString error;
    QVERIFY(!SpielstandLaden(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(c.record()));
}

void ProgressTest::saveAndLoadRoundTrip()
{
    Child c;
    SpielstandArray a = Ausgangszustand();
    a[0][0][0] = 2;
    a[0][17][0] = 7;
    a[6][20][2] = -5;
    a[3][14][1] = 123;
    QVERIFY(SpielstandLaden());
    G().Spielstand = a;
    QVERIFY(SpielstandSpeichern() == SaveOutcome::Saved);
    const QByteArray bytes = TestEnv::readBytes(c.record());
    QVERIFY(bytes.startsWith(" 2 \r\n 1 \r\n 1 \r\n"));
    QVERIFY(bytes.endsWith("-5 \r\n"));
    QCOMPARE(bytes.count("\r\n"), 441);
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
    QVERIFY(error.contains("Klasse 1_Jeppo.dat"));
    QVERIFY(QFileInfo(c.record()).isDir());
    reportSaveFailure(error);
    QCOMPARE(c.env.messages.size(), 1);
    QVERIFY(c.env.messages[0].text.contains(error));
}

void ProgressTest::recordDamagedSinceItWasReadIsWrittenWhole()
{
    Child c;
    QVERIFY(SpielstandLaden());
    G().Spielstand[1][0][0] = 2;
    const SpielstandArray session = G().Spielstand;
    TestEnv::writeBytes(c.record(), " 1 \r\nkaputt\r\n");
    QVERIFY(SpielstandSpeichern() == SaveOutcome::Saved);
    G().Spielstand = {};
    QVERIFY(SpielstandLaden());
    QVERIFY(G().Spielstand == session);
    QVERIFY(c.copies().isEmpty());
}

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
