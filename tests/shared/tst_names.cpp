/*
 * Tests how a class's names file becomes the names offered. offeredNames filters raw lines, and
 * readNameList gives the same result from a file. NamesFileWatch reports each poll of the file as
 * Read, Unchanged, Unreadable or Missing. takeOverNames turns the names shown before, plus a
 * tick's names, into the next list, chosen name and login state. namesPoll chains a first read, a
 * change on disk, a poll and takeOverNames in that order, as Form1 does on each tick. Every test
 * works in its own TestEnv folder.
 */
#include "shared/names.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class NamesTest : public QObject {
    Q_OBJECT
private slots:
    void offered_data();
    void offered();
    void unreadableFileGivesNothing();
    void namesPoll_data();
    void namesPoll();
    void pollReadsOnlyAfterAChange();
};

void NamesTest::offered_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("plain, in file order") << QStringList{"Mira", "Jeppo", "Ida"} << QStringList{"Mira", "Jeppo", "Ida"};
    QTest::newRow("case doubles: first spelling") << QStringList{"jeppo", "Mira", "Jeppo", "JEPPO"} << QStringList{"jeppo", "Mira"};
    QTest::newRow("umlaut case doubles") << QStringList{"Ömer", "ÖMER", "ömer"} << QStringList{"Ömer"};
    QTest::newRow("blanks differ: two names") << QStringList{"Jeppo", "Jeppo "} << QStringList{"Jeppo", "Jeppo "};
    QTest::newRow("empty and blank lines") << QStringList{"", "Mira", "   ", ""} << QStringList{"Mira"};
    QTest::newRow("path parts") << QStringList{"../Daten2", "a/b", "C:\\x", "..", "Ida"} << QStringList{"Ida"};
    QTest::newRow("control character") << QStringList{"Ma\tx", "Max"} << QStringList{"Max"};
    QTest::newRow("existing C1 names stay") << QStringList{QString("Tom") + QChar(0x9D), "Tom"} << QStringList{QString("Tom") + QChar(0x9D), "Tom"};
    QTest::newRow("existing underscore names stay") << QStringList{"B_C", "b_c"} << QStringList{"B_C"};
    QTest::newRow("nothing fit") << QStringList{"", "../x"} << QStringList{};
}

void NamesTest::offered()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, offered);
    // The filtering is checked twice: in memory, and through a written file that readNameList must
    // read to the same list.
    QCOMPARE(offeredNames(lines), offered);
    TestEnv env;
    const QString file = env.root.filePath("Klasse 1.txt");
    TestEnv::writeFile(file, lines);
    const auto read = readNameList(file);
    // Even when no line fits, the file has bytes, so readNameList still returns a value, an empty
    // list, unlike a missing or empty file.
    QVERIFY(read);
    QCOMPARE(*read, offered);
}

void NamesTest::unreadableFileGivesNothing()
{
    TestEnv env;
    QVERIFY(!readNameList(env.root.filePath("missing.txt")));
    // A file of zero bytes counts as unreadable, not as a list with no names.
    TestEnv::writeBytes(env.root.filePath("empty.txt"), {});
    QVERIFY(!readNameList(env.root.filePath("empty.txt")));
}

namespace {
// How the names file is left before the poll: rewritten with the row's bytes, removed, or turned
// into a folder of the same name that cannot be read as a file.
enum FileKind { Content, Missing, Folder };
}

void NamesTest::namesPoll_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("chosenBefore");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("loginShown");
    // The list the first read gives. Rows whose poll yields no names expect this list unchanged,
    // with Ben still chosen.
    const QStringList start{"Anna", "Ben", "Clara"};
    QTest::newRow("file missing") << int(Missing) << QByteArray() << "Ben" << start << "Ben" << true;
    QTest::newRow("file empty") << int(Content) << QByteArray() << "Ben" << start << "Ben" << true;
    QTest::newRow("file unreadable") << int(Folder) << QByteArray() << "Ben" << start << "Ben" << true;
    QTest::newRow("same names") << int(Content) << QByteArray("Anna\r\nBen\r\nClara\r\n") << "Ben" << start << "Ben" << true;
    QTest::newRow("same count reordered") << int(Content) << QByteArray("Clara\r\nAnna\r\nBen\r\n") << "Ben"
                                          << QStringList{"Clara", "Anna", "Ben"} << "Ben" << true;
    QTest::newRow("name added") << int(Content) << QByteArray("Anna\r\nBen\r\nClara\r\nDora\r\n") << "Ben"
                                << QStringList{"Anna", "Ben", "Clara", "Dora"} << "Ben" << true;
    QTest::newRow("name added, none chosen") << int(Content) << QByteArray("Anna\r\nBen\r\nClara\r\nDora\r\n") << ""
                                             << QStringList{"Anna", "Ben", "Clara", "Dora"} << "" << false;
    QTest::newRow("chosen name removed") << int(Content) << QByteArray("Anna\r\nClara\r\n") << "Ben"
                                         << QStringList{"Anna", "Clara"} << "" << false;
    QTest::newRow("chosen name replaced, same count") << int(Content) << QByteArray("Anna\r\nBert\r\nClara\r\n") << "Ben"
                                                      << QStringList{"Anna", "Bert", "Clara"} << "" << false;
    // BEN still matches the chosen Ben, so the choice follows the new spelling and the login stays
    // shown.
    QTest::newRow("case change") << int(Content) << QByteArray("Anna\r\nBEN\r\nClara\r\n") << "Ben"
                                 << QStringList{"Anna", "BEN", "Clara"} << "BEN" << true;
    QTest::newRow("another child removed") << int(Content) << QByteArray("Ben\r\nClara\r\n") << "Ben"
                                           << QStringList{"Ben", "Clara"} << "Ben" << true;
}

// A tick of the login window's poll on a real names file: the watch reads,
// the decision takes over, as Form1 does.
void NamesTest::namesPoll()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, chosenBefore);
    QFETCH(QStringList, listed);
    QFETCH(QString, chosen);
    QFETCH(bool, loginShown);
    TestEnv env;
    const QString file = env.root.filePath("Klasse 1.txt");
    TestEnv::writeBytes(file, "Anna\r\nBen\r\nClara\r\n");
    NamesFileWatch watch;
    const auto first = watch.read(file);
    QCOMPARE(first.state, NamesFileWatch::State::Read);
    // indexOf gives -1 when chosenBefore is empty or not in the list; the login counts as shown
    // only when a name was chosen.
    NameChoice shown{first.names, int(first.names.indexOf(chosenBefore)), !chosenBefore.isEmpty()};

    // Removed first, so the Folder case can create a directory at the very same path.
    QVERIFY(QFile::remove(file));
    if (kind == Content)
        TestEnv::writeBytes(file, bytes);
    else if (kind == Folder)
        QVERIFY(QDir().mkpath(file));
    const auto tick = watch.poll(file);
    // Only a Read tick hands names over. Unchanged, Missing and Unreadable pass nullopt, so
    // takeOverNames keeps what was shown.
    const NameChoice next
        = takeOverNames(shown, tick.state == NamesFileWatch::State::Read ? std::optional(tick.names) : std::nullopt);
    QCOMPARE(next.names, listed);
    // A chosen index of -1 is compared as an empty name.
    QCOMPARE(next.chosen >= 0 ? next.names.value(next.chosen) : QString(), chosen);
    QCOMPARE(next.loginShown, loginShown);
}

void NamesTest::pollReadsOnlyAfterAChange()
{
    TestEnv env;
    const QString file = env.root.filePath("Klasse 1.txt");
    TestEnv::writeBytes(file, "Anna\r\nBen\r\n");
    NamesFileWatch watch;
    // A fresh watch reads on its first poll; with nothing changed, the next poll reads nothing.
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Read);
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Unchanged);
    // Rewritten in place, same size (another workstation's older program):
    // its change time tells.
    QTest::qWait(20);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // "Otto\r\nBen\r\n" has the same 11 bytes as "Anna\r\nBen\r\n". Opened ReadWrite without
        // truncation, the file keeps its size and only its content changes.
        f.write("Otto\r\nBen\r\n");
    }
    auto tick = watch.poll(file);
    QCOMPARE(tick.state, NamesFileWatch::State::Read);
    QCOMPARE(tick.names, (QStringList{"Otto", "Ben"}));
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Unchanged);
    // Stored in another letter case: found, and then watched there.
    QVERIFY(QFile::rename(file, env.root.filePath("KLASSE 1.TXT")));
    // Still polled by the lower-case name, although only the upper-case file exists now.
    tick = watch.poll(file);
    QCOMPARE(tick.state, NamesFileWatch::State::Read);
    QCOMPARE(tick.names, (QStringList{"Otto", "Ben"}));
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Unchanged);
    // Empty for a moment: not offered, and read again once it is filled.
    TestEnv::writeBytes(env.root.filePath("KLASSE 1.TXT"), "");
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Unreadable);
    // The empty state is reported once and then counts as unchanged, so a file left empty does not
    // trigger a report on every tick.
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Unchanged);
    TestEnv::writeBytes(env.root.filePath("KLASSE 1.TXT"), "Ida\r\n");
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Read);
    QVERIFY(QFile::remove(env.root.filePath("KLASSE 1.TXT")));
    // Once the file is gone, the poll says so even though the last read had found it.
    QCOMPARE(watch.poll(file).state, NamesFileWatch::State::Missing);
}

QTEST_MAIN(NamesTest)
#include "tst_names.moc"
