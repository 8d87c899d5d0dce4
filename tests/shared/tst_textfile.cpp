/*
 * Tests the shared text-file layer. It reads and writes Windows-1252 lines with CR LF ends,
 * formats and parses numbers, converts to 16-bit values, and replaces files so that a failed write
 * leaves the old file as it was. It also creates exclusive lock files, removes files, resolves
 * letter case in paths, checks names and reads lookup tables. Tests write into a QTemporaryDir or
 * a TestEnv data folder, and several mount a small tmpfs to get a real full disk. Other failures
 * are injected with setFileFault. Each test that sets that hook clears it with an empty function
 * before the write it expects to succeed.
 */
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "shared/platform/files.h"
#include "support/testenv.h"
#include "support/tmpfs.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <unistd.h>

using namespace zpb;
using zpb::test::TestEnv;

class TextFileTest : public QObject {
    Q_OBJECT
private slots:
    void readLines_data();
    void readLines();
    void readLinesFailsOnMissingAndEmpty();
    void printNumber_data();
    void printNumber();
    void numbers_data();
    void numbers();
    void toInt16_data();
    void toInt16();
    void windows1252RoundTrip();
    void writeLinesWritesCrLf();
    void failedWriteKeepsOldFile();
    void fullDiskFailsAndKeepsOldFile_data();
    void fullDiskFailsAndKeepsOldFile();
    void injectedWriteErrorKeepsOldFile();
    void removeFileTellsWhetherItIsGone();
    void firstWriteSweepsTheFolder_data();
    void firstWriteSweepsTheFolder();
    void exclusiveLockRefusesSecondCreator();
    void exclusiveLockIsWrittenWholeOrNotAtAll_data();
    void exclusiveLockIsWrittenWholeOrNotAtAll();
    void resolvesLetterCase_data();
    void resolvesLetterCase();
    void scopeSearchesEachFolderOnce();
    void writesAndRemovesWhereTheFileIs_data();
    void writesAndRemovesWhereTheFileIs();
    void writeKeepsPermissions();
    void nameCheck_data();
    void nameCheck();
    void tables();
};

void TextFileTest::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // A CR directly followed by LF ends one line, not two. That is why "a\r\n\r\n\r\nb" yields
    // exactly two empty lines between a and b. A lone CR or a lone LF also ends a line. Bytes
    // above 0x7F are decoded as Windows-1252, as the umlaut and euro row shows.
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\r\nb\r\n") << QStringList{"a", "", "", "b"};
    QTest::newRow("only a line end is one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("not trimmed") << QByteArray("  a \r\n \r\n") << QStringList{"  a ", " "};
    QTest::newRow("lf only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("1252 umlauts") << QByteArray("Gr\xfc\xdf" "e\r\n\x80\r\n") << QStringList{QString::fromUtf8("Grüße"), QString::fromUtf8("€")};
}

void TextFileTest::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    // The bytes are written raw, without the writer under test, so only the reader is exercised.
    TestEnv::writeBytes(path, bytes);
    auto got = zpb::readLines(path);
    QVERIFY(got.has_value());
    QCOMPARE(*got, lines);
}

void TextFileTest::readLinesFailsOnMissingAndEmpty()
{
    QTemporaryDir dir;
    // Zero bytes count as a failure, like a missing file, and give no value at all. By contrast, a
    // file holding a single CR LF reads as one empty line.
    QVERIFY(!zpb::readLines(dir.filePath("missing.txt")));
    TestEnv::writeBytes(dir.filePath("empty.txt"), {});
    QVERIFY(!zpb::readLines(dir.filePath("empty.txt")));
}

void TextFileTest::printNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The expected format has a blank in place of a plus sign, always a trailing blank, and no
    // zero before the decimal point (0.5 gives " .5 "). The float 0.1 must print as ".1" and not
    // as its full double expansion.
    QTest::newRow("one") << 1.0 << " 1 ";
    QTest::newRow("zero") << 0.0 << " 0 ";
    QTest::newRow("minus one") << -1.0 << "-1 ";
    QTest::newRow("half") << 2.5 << " 2.5 ";
    QTest::newRow("big") << 32767.0 << " 32767 ";
    QTest::newRow("fraction below one") << 0.5 << " .5 ";
    QTest::newRow("single precision") << double(0.1f) << " .1 ";
}

void TextFileTest::printNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(zpb::printNumber(value), text);
}

void TextFileTest::numbers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<double>>("values");
    // readNumbers(path, count) needs count items. Items are split at line ends and at commas, and
    // blank lines are skipped. Items beyond count are ignored. Too few items, or any item that is
    // not a number, fail the whole read with no value.
    QTest::newRow("print format") << QByteArray(" 1 \r\n-2 \r\n 2.5 \r\n") << 3 << true << QList<double>{1, -2, 2.5};
    QTest::newRow("comma splits items") << QByteArray("1,2\r\n3\r\n") << 3 << true << QList<double>{1, 2, 3};
    QTest::newRow("extra items ignored") << QByteArray("1\r\n2\r\n3\r\n") << 2 << true << QList<double>{1, 2};
    QTest::newRow("shortfall fails") << QByteArray("1\r\n2\r\n") << 3 << false << QList<double>{};
    QTest::newRow("non-number fails") << QByteArray("1\r\nx\r\n3\r\n") << 3 << false << QList<double>{};
    QTest::newRow("blank lines skipped") << QByteArray("1\r\n\r\n2\r\n") << 2 << true << QList<double>{1, 2};
}

void TextFileTest::numbers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(bool, ok);
    QFETCH(QList<double>, values);
    QTemporaryDir dir;
    TestEnv::writeBytes(dir.filePath("n.dat"), bytes);
    auto got = readNumbers(dir.filePath("n.dat"), count);
    // Values are compared only on success, since a failed read has no value to dereference.
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, values);
}

void TextFileTest::toInt16_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    // Rounding goes half to even: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Anything outside
    // -32768..32767 gives no value, so 32768 and -32769 fail.
    QTest::newRow("half down to even") << 2.5 << true << 2;
    QTest::newRow("half up to even") << 3.5 << true << 4;
    QTest::newRow("negative half") << -0.5 << true << 0;
    QTest::newRow("max") << 32767.0 << true << 32767;
    QTest::newRow("min") << -32768.0 << true << -32768;
    QTest::newRow("overflow") << 32768.0 << false << 0;
    QTest::newRow("underflow") << -32769.0 << false << 0;
}

void TextFileTest::toInt16()
{
    QFETCH(double, value);
    QFETCH(bool, ok);
    QFETCH(int, result);
    auto got = zpb::toInt16(value);
    QCOMPARE(got.has_value(), ok);
    // The cast brings both sides to int, because QCOMPARE needs operands of the same type.
    if (ok)
        QCOMPARE(int(*got), result);
}

void TextFileTest::windows1252RoundTrip()
{
    const QString text = QString::fromUtf8("Müller Ärger ß € „x“ é");
    const QByteArray bytes = encode1252(text);
    // Every character becomes exactly one byte, so the byte count equals the character count.
    // Index 1 is the ü, which must encode as 0xFC.
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(uchar(bytes.at(1)), uchar(0xFC));
    QCOMPARE(decode1252(bytes), text);
    QVERIFY(fitsIn1252(text));
    // The quote marks and euro sign in the text fit in Windows-1252, but a CJK character does not.
    QVERIFY(!fitsIn1252(QString::fromUtf8("漢")));
}

void TextFileTest::writeLinesWritesCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.txt");
    QVERIFY(writeLines(path, {QString::fromUtf8("Jörg"), "", " 1 "}));
    // Every line gets a CR LF, the last one included, and an empty line becomes a bare CR LF.
    QCOMPARE(TestEnv::readBytes(path), QByteArray("J\xf6rg\r\n\r\n 1 \r\n"));
    QCOMPARE(*zpb::readLines(path), (QStringList{QString::fromUtf8("Jörg"), "", " 1 "}));
}

void TextFileTest::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    const QString path = folder + "/Gruppen.lst";
    TestEnv::writeFile(path, {"alt"});
    // The parent folder is opened to others for search, so the test can still reach the folder
    // after switching away from root.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // The folder itself loses write permission, so nothing new can be created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Root ignores folder permissions: write as an ordinary user for the moment.
    const bool wasRoot = geteuid() == 0;
    // Switching the effective user only happens when running as root; an ordinary user is already
    // bound by the permissions.
    if (wasRoot)
        QVERIFY(seteuid(65534) == 0);
    QString error;
    const bool ok = writeLines(path, {"neu", "neu2"}, &error);
    // Root is restored before the permissions, because only the owner or root may change them.
    // Giving the owner write permission again lets QTemporaryDir delete the folder at the end.
    if (wasRoot)
        QVERIFY(seteuid(0) == 0);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(*zpb::readLines(path), QStringList{"alt"});
    // After the failed attempt, the folder holds only the original file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Gruppen.lst"});
    // A missing folder is a failure too, not a crash.
    QVERIFY(!writeLines(dir.filePath("missing/x.txt"), {"a"}));
}

void TextFileTest::fullDiskFailsAndKeepsOldFile_data()
{
    QTest::addColumn<int>("size");
    // The sizes range from 40 to 40000 bytes. Each would fit on the 64 KiB disk, but is written
    // only after the disk has been filled.
    QTest::newRow("names file") << 40;
    QTest::newRow("record") << 2205;
    QTest::newRow("larger than the buffer") << 40000;
}

void TextFileTest::fullDiskFailsAndKeepsOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    zpb::test::Tmpfs disk;
    ZPB_MOUNT_TMPFS(disk, dir.filePath("disk"), 64 * 1024);
    const QString path = disk.folder() + "/Klasse 1_Jeppo.dat";
    // The first file is written while there is still room, so there is an old content to protect.
    QVERIFY(writeLines(path, {" 2 ", " 1 "}));
    disk.fill();

    // Every attempt fails honestly, not only the first.
    for (int i = 0; i < 20; ++i) {
        QString error;
        QVERIFY(!writeFileWhole(path, QByteArray(size, '7'), &error));
        QVERIFY(!error.isEmpty());
        // The old content is checked on every round. A failed attempt that left data behind or
        // freed space would show up in a later round.
        QCOMPARE(TestEnv::readBytes(path), QByteArray(" 2 \r\n 1 \r\n"));
    }
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), QStringList{"Klasse 1_Jeppo.dat"});

    // Room again: the same write goes through.
    disk.unfill();
    // With room again, the same size succeeds, which shows that the earlier failures came from the
    // lack of space.
    QVERIFY(writeFileWhole(path, QByteArray(size, '7')));
    QCOMPARE(TestEnv::readBytes(path), QByteArray(size, '7'));
}

void TextFileTest::injectedWriteErrorKeepsOldFile()
{
    TestEnv env;
    const QString path = env.dataDir + "/Gruppen.lst";
    TestEnv::writeFile(path, {"alt"});
    QStringList asked;
    // The hook receives the step and the path, and returns the errno to simulate, or 0 to let the
    // step proceed. Here only the Write step fails, with ENOSPC.
    setFileFault([&](FileStep step, const QString& p) {
        asked << p;
        return step == FileStep::Write ? ENOSPC : 0;
    });
    QString error;
    QVERIFY(!writeLines(path, {"neu"}, &error));
    // The message equals systemErrorText's sentence for ENOSPC, so the injected errno reaches the
    // caller's text.
    QCOMPARE(error, QString::fromUtf8("Auf dem Datenträger ist kein Platz mehr"));
    // The hook is asked exactly once, and with the target path.
    QCOMPARE(asked, QStringList{path});
    QCOMPARE(*zpb::readLines(path), QStringList{"alt"});
    QCOMPARE(QDir(env.dataDir).entryList(QDir::Files), QStringList{"Gruppen.lst"});
    setFileFault({});
    QVERIFY(writeLines(path, {"neu"}));
    QCOMPARE(*zpb::readLines(path), QStringList{"neu"});
}

void TextFileTest::removeFileTellsWhetherItIsGone()
{
    TestEnv env;
    const QString path = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    TestEnv::writeFile(path, {"01-02-2026"});
    // Only the Remove step fails, with EACCES, so the file stays in place and the message is the
    // German text for that errno.
    setFileFault([](FileStep step, const QString&) { return step == FileStep::Remove ? EACCES : 0; });
    QString error;
    QVERIFY(!removeFile(path, &error));
    QCOMPARE(error, QStringLiteral("Keine Berechtigung"));
    QVERIFY(QFile::exists(path));
    setFileFault({});
    QVERIFY(removeFile(path));
    QVERIFY(!QFile::exists(path));
    // removeFile returns true whenever the file is absent afterwards, including when it was
    // already missing.
    QVERIFY(removeFile(path)); // already gone
    // A vanished folder is no proof that the file is gone.
    QVERIFY(QDir(env.dataDir + "/Memo").removeRecursively());
    QVERIFY(!removeFile(path, &error));
    // The message names the missing folder.
    QVERIFY(error.contains("Memo"));
}

void TextFileTest::firstWriteSweepsTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("removed");
    // Each row plants a leftover beside the target, with an age in seconds and whether the first
    // successful write removes it. Removed names are a data file's name (.dat, .ply, .WAV,
    // .dat.lck) followed by a dot and exactly six letters or digits. This holds in any letter case
    // and for any child's file. Age 0 is kept while 120 seconds is removed, so freshness protects
    // only recent leftovers. Seven characters, a hyphen, .defekt copies and an .ini base are never
    // removed.
    QTest::newRow("interrupted write") << "Klasse 1_Jeppo.dat.AbC123" << 7200 << true;
    QTest::newRow("only letters") << "Klasse 1_Jeppo.dat.mrAzlo" << 120 << true;
    QTest::newRow("another child's") << "Klasse 1_Mira.dat.AbC123" << 7200 << true;
    QTest::newRow("another spelling") << "klasse 1_jeppo.dat.AbC123" << 7200 << true;
    QTest::newRow("a recording's") << "Klasse 1_Jeppo_ES3.WAV.x1Y2z3" << 7200 << true;
    QTest::newRow("a write under way elsewhere") << "Klasse 1_Jeppo.dat.Q1w2E3" << 0 << false;
    QTest::newRow("older kept copy") << "Klasse 1_Jeppo.dat.defekt" << 7200 << false;
    QTest::newRow("dated kept copy") << "Klasse 1_Jeppo.dat.2026-12-12_18-30-05.defekt" << 7200 << false;
    QTest::newRow("seven characters") << "Klasse 1_Jeppo.dat.AbC1234" << 7200 << false;
    QTest::newRow("not letters or digits") << "Klasse 1_Jeppo.dat.AbC-12" << 7200 << false;
    QTest::newRow("a lock set aside") << "Klasse 1_Jeppo.ply.AbC123" << 7200 << true;
    QTest::newRow("a short lock's time asked") << "Klasse 1_Jeppo.dat.lck.AbC123" << 7200 << true;
    QTest::newRow("not a data file") << "Klasse 1_Jeppo.ini.AbC123" << 7200 << false;
}

void TextFileTest::firstWriteSweepsTheFolder()
{
    QFETCH(QString, name);
    QFETCH(int, age);
    QFETCH(bool, removed);
    TestEnv env;
    const QString memo = env.dataDir + "/Memo";
    const QString path = memo + "/Klasse 1_Jeppo.dat";
    QDir().mkpath(memo);
    auto plant = [&](const QString& litterName) {
        TestEnv::writeBytes(memo + "/" + litterName, " 1 \r\n 2");
        QFile litter(memo + "/" + litterName);
        // setFileTime needs an open file, so the leftover is opened read-write after its content
        // is written. It closes when the QFile goes out of scope.
        QVERIFY(litter.open(QIODevice::ReadWrite));
        QVERIFY(litter.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    };
    plant(name);

    // A failed write leaves everything as it was.
    setFileFault([](FileStep, const QString&) { return EIO; });
    QVERIFY(!writeLines(path, {" 2 "}));
    QVERIFY(QFile::exists(memo + "/" + name));
    setFileFault({});

    QVERIFY(writeLines(path, {" 2 "}));
    // The sweep happens with the first successful write into the folder.
    QCOMPARE(QFile::exists(memo + "/" + name), !removed);
    QCOMPARE(*zpb::readLines(path), QStringList{" 2 "});

    // Later writes into the folder do not list it again.
    QFile::remove(memo + "/" + name);
    plant(name);
    // After the leftover is planted again, neither a second write to the same file nor a write to
    // another file in the same folder removes it.
    QVERIFY(writeLines(path, {" 3 "}));
    QVERIFY(writeLines(memo + "/Klasse 1_Mira.dat", {" 3 "}));
    QVERIFY(QFile::exists(memo + "/" + name));
}

void TextFileTest::exclusiveLockRefusesSecondCreator()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a_b.ply");
    QVERIFY(createExclusive(path, "12-01-2026\r\n"));
    // The second creator fails, and the first content stays untouched.
    QVERIFY(!createExclusive(path, "other\r\n"));
    QCOMPARE(TestEnv::readBytes(path), QByteArray("12-01-2026\r\n"));
}

void TextFileTest::exclusiveLockIsWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("full") << "full";
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("write error") << "injected";
}

// A lock left empty would lock out whoever it was meant for.
void TextFileTest::exclusiveLockIsWrittenWholeOrNotAtAll()
{
    // There are three ways to fail: a filled disk, a read-only remount and an injected EIO on
    // writing. In each, createExclusive must fail with a message and leave no file at the path.
    QFETCH(QString, failure);
    QTemporaryDir dir;
    zpb::test::Tmpfs disk;
    ZPB_MOUNT_TMPFS(disk, dir.filePath("disk"), 64 * 1024);
    const QString path = disk.folder() + "/Klasse 1_Jeppo.ply";
    const QByteArray content = "12-13-2026\r\nws01 4711 m1 b1\r\n";
    if (failure == "full")
        disk.fill();
    else if (failure == "read-only")
        QVERIFY(disk.remountReadOnly());
    else
        setFileFault([](FileStep step, const QString&) { return step == FileStep::Write ? EIO : 0; });
    QString error;
    QVERIFY(!createExclusive(path, content, &error));
    // The hook is cleared right after the call, so the checks, the remount and the retry run
    // without faults.
    setFileFault({});
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));

    if (failure == "read-only")
        QVERIFY(disk.remountWritable());
    disk.unfill();
    // Once the cause is removed, the same call succeeds, which also shows that the failure left
    // nothing behind to block it.
    QVERIFY(createExclusive(path, content, &error));
    QCOMPARE(TestEnv::readBytes(path), content);
}

void TextFileTest::resolvesLetterCase_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<bool>("readable");
    const QStringList ben{"Daten/Memo/Ben.dat"};
    // resolvePath corrects each part of the path to the spelling on disk, ignoring letter case. An
    // exact match is preferred. Among several case variants, the first in name order wins: BEN.dat
    // over ben.dat.
    QTest::newRow("exact name") << ben << "Daten/Memo/Ben.dat" << "Daten/Memo/Ben.dat" << true;
    QTest::newRow("other case of the file") << ben << "Daten/Memo/BEN.DAT" << "Daten/Memo/Ben.dat" << true;
    QTest::newRow("other case of a folder") << ben << "daten/MEMO/Ben.dat" << "Daten/Memo/Ben.dat" << true;
    QTest::newRow("other case of folder and file") << ben << "DATEN/memo/ben.dat" << "Daten/Memo/Ben.dat" << true;
    QTest::newRow("exact wins over another case") << QStringList{"Daten/Memo/BEN.dat", "Daten/Memo/ben.dat"}
                                                  << "Daten/Memo/ben.dat" << "Daten/Memo/ben.dat" << true;
    QTest::newRow("several cases: first in name order") << QStringList{"Daten/Memo/ben.dat", "Daten/Memo/BEN.dat"}
                                                        << "Daten/Memo/Ben.dat" << "Daten/Memo/BEN.dat" << true;
    // A writer creates the new file in the folder that is there.
    QTest::newRow("missing file") << ben << "daten/memo/Ida.dat" << "Daten/Memo/Ida.dat" << false;
    // A missing folder leaves the whole path as asked, even the part "daten" that does exist as
    // "Daten".
    QTest::newRow("missing folder") << ben << "daten/Sound/S7/Ben.wav" << "daten/Sound/S7/Ben.wav" << false;
    QTest::newRow("a file where a folder is asked") << ben << "Daten/Memo/Ben.dat/x" << "Daten/Memo/Ben.dat/x" << false;
}

void TextFileTest::resolvesLetterCase()
{
    QFETCH(QStringList, present);
    QFETCH(QString, asked);
    QFETCH(QString, resolved);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    for (const QString& p : present)
        TestEnv::writeBytes(dir.filePath(p), p.toLatin1() + "\r\n");
    QCOMPARE(resolvePath(dir.filePath(asked)), dir.filePath(resolved));
    const auto lines = zpb::readLines(dir.filePath(asked));
    QCOMPARE(lines.has_value(), readable);
    if (readable)
        QCOMPARE(*lines, QStringList{resolved});
    // Relative to the working folder the same.
    const QString here = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString relative = resolvePath(asked);
    // The working folder is restored before the comparison, so a failing QCOMPARE cannot leave it
    // changed for later tests.
    QDir::setCurrent(here);
    QCOMPARE(relative, resolved);
}

void TextFileTest::scopeSearchesEachFolderOnce()
{
    QTemporaryDir dir;
    const QStringList names{"Ben", "Ida", "Mia", "Ole"};
    for (const QString& n : names)
        TestEnv::writeBytes(dir.filePath("Daten/Memo/Klasse 1_" + n + ".dat"), " 1 \r\n");
    auto readAll = [&] {
        for (const QString& n : names)
            QVERIFY(zpb::readLines(dir.filePath("daten/memo/Klasse 1_" + n + ".dat")));
    };
    // caseSearchListings counts folder listings made for case searches. One lookup is measured
    // first as the unit cost.
    long long before = caseSearchListings();
    QVERIFY(zpb::readLines(dir.filePath("daten/memo/Klasse 1_Ben.dat")));
    const long long one = caseSearchListings() - before;
    before = caseSearchListings();
    readAll();
    // Without a scope, nothing is remembered between lookups: four files cost four times one
    // lookup.
    QCOMPARE(caseSearchListings() - before, names.size() * one);
    {
        // The LookupScope lasts until the closing brace, and the savings in listings apply only
        // within it.
        LookupScope scope;
        before = caseSearchListings();
        readAll();
        QCOMPARE(resolvePath(dir.filePath("daten/memo/Klasse 1_Neu.dat")), dir.filePath("Daten/Memo/Klasse 1_Neu.dat"));
        // The folders are searched for the first file; the others are opened
        // at once, and a missing one costs one listing of its folder.
        QCOMPARE(caseSearchListings() - before, one + 1);
        // Renamed by another workstation within the operation: still found.
        QVERIFY(QDir(dir.path()).rename("Daten/Memo", "Daten/MEMO"));
        // The folder was renamed while the scope was open, and the lookup still finds the file
        // under the folder's new spelling.
        QVERIFY(zpb::readLines(dir.filePath("daten/memo/Klasse 1_Ben.dat")));
    }
}

void TextFileTest::writesAndRemovesWhereTheFileIs_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("onDisk"); // the file written and then removed
    const QStringList ben{"Daten/Memo/Ben.dat"};
    QTest::newRow("exact name") << ben << "Daten/Memo/Ben.dat" << "Daten/Memo/Ben.dat";
    QTest::newRow("other case of the file") << ben << "Daten/Memo/BEN.DAT" << "Daten/Memo/Ben.dat";
    QTest::newRow("other case of folder and file") << ben << "DATEN/memo/ben.dat" << "Daten/Memo/Ben.dat";
    QTest::newRow("exact wins over another case") << QStringList{"Daten/Memo/BEN.dat", "Daten/Memo/ben.dat"}
                                                  << "Daten/Memo/ben.dat" << "Daten/Memo/ben.dat";
    QTest::newRow("missing file in a folder of another case") << ben << "daten/MEMO/Ida.dat" << "Daten/Memo/Ida.dat";
}

// The writer replaces the file in the spelling it has (no second file beside
// it), and deleting takes the same file.
void TextFileTest::writesAndRemovesWhereTheFileIs()
{
    QFETCH(QStringList, present);
    QFETCH(QString, asked);
    QFETCH(QString, onDisk);
    QTemporaryDir dir;
    for (const QString& p : present)
        TestEnv::writeBytes(dir.filePath(p), "alt\r\n");
    // The expected files are those already present, plus the target if the write creates it,
    // sorted.
    QStringList files = present;
    if (!files.contains(onDisk))
        files << onDisk;
    files.sort();
    auto filesNow = [&] {
        QStringList out;
        // Hidden files and subfolders are included, so a leftover temporary file with a dot name
        // would also show up.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    };

    QVERIFY(writeLines(dir.filePath(asked), {"neu"}));
    // Exactly the expected files exist: the write replaced the file in its own spelling and added
    // no second variant.
    QCOMPARE(filesNow(), files);
    QCOMPARE(TestEnv::readBytes(dir.filePath(onDisk)), QByteArray("neu\r\n"));

    QVERIFY(removeFile(dir.filePath(asked)));
    files.removeOne(onDisk);
    QCOMPARE(filesNow(), files);
    // A second removal through the same asked path reports success, because the file is gone.
    QVERIFY(removeFile(dir.filePath(asked))); // gone already
}

void TextFileTest::writeKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Pass.dat");
    TestEnv::writeBytes(path, "alt\r\n");
    // The file gets owner read and write and group read before it is replaced.
    const auto kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, kept));
    QVERIFY(writeLines(path, {"neu"}));
    // The User flags are masked out because Qt reports them for whoever runs the test, so they
    // depend on that account. All other bits must survive the replacement.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), kept);
    QCOMPARE(TestEnv::readBytes(path), QByteArray("neu\r\n"));
}

void TextFileTest::nameCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    // Letters including umlauts, blanks, underscores and digits are accepted. Path separators,
    // "..", a colon, control characters, characters outside Windows-1252 and double quotes are
    // refused.
    QTest::newRow("plain") << "Jeppo" << true;
    QTest::newRow("umlaut, blank, underscore, digit") << QString::fromUtf8("Klasse 2_ä") << true;
    QTest::newRow("parent folder") << "../x" << false;
    QTest::newRow("dots only") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "C:" << false;
    QTest::newRow("control character") << QString("a\tb") << false;
    QTest::newRow("outside 1252") << QString::fromUtf8("名") << false;
    QTest::newRow("double quote") << "a\"b" << false;
}

void TextFileTest::nameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(isSafeName(name), safe);
}

void TextFileTest::tables()
{
    // Episodes are indexed from 0. episodeFolder(4) gives "S5", so the folder number is the index
    // plus one.
    QCOMPARE(episodeTitle(0), QString("Erster Streich"));
    QCOMPARE(episodeTitle(6), QString("Siebter Streich"));
    QCOMPARE(episodeFolder(4), QString("S5"));
    // Each colour constant maps to a pure RGB colour.
    QCOMPARE(colourFromValue(kRot), QColor(255, 0, 0));
    QCOMPARE(colourFromValue(kGelb), QColor(255, 255, 0));
    QCOMPARE(colourFromValue(kGruen), QColor(0, 255, 0));
    QCOMPARE(QString::fromUtf8(slotTable()[9].window), QString("Form5"));
    const auto a = Ausgangszustand();
    // The loop sums every entry of the three-level array, and the total must be 105.
    int ones = 0;
    for (const auto& e : a)
        for (const auto& s : e)
            for (int16_t v : s)
                ones += v;
    QCOMPARE(ones, 105);
    QCOMPARE(int(a[3][9][2]), 1);
    QCOMPARE(int(a[3][10][0]), 0);
}

QTEST_MAIN(TextFileTest)
#include "tst_textfile.moc"
