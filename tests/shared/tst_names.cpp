#include "shared/names.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class NamesTest : public QObject {
    Q_OBJECT
private slots:
    void offered_data();
    void offered();
    void unreadableFileGivesNothing();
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
    QTest::newRow("existing underscore names stay") << QStringList{"B_C", "b_c"} << QStringList{"B_C"};
    QTest::newRow("nothing fit") << QStringList{"", "../x"} << QStringList{};
}

void NamesTest::offered()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, offered);
    QCOMPARE(offeredNames(lines), offered);
    TestEnv env;
    const QString file = env.root.filePath("Klasse 1.txt");
    TestEnv::writeFile(file, lines);
    const auto read = readNameList(file);
    QVERIFY(read);
    QCOMPARE(*read, offered);
}

void NamesTest::unreadableFileGivesNothing()
{
    TestEnv env;
    QVERIFY(!readNameList(env.root.filePath("missing.txt")));
    TestEnv::writeBytes(env.root.filePath("empty.txt"), {});
    QVERIFY(!readNameList(env.root.filePath("empty.txt")));
}

QTEST_MAIN(NamesTest)
#include "tst_names.moc"
