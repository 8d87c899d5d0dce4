/*
 * Qt Test cases for the profile functions in admin/profile.h. They check how text is read as a
 * number (runtimeVal) and how a value is shown as text (profileText). They also check how an
 * episode, slot and kind map to a file line (profileLine) and how writeProfile lays out the file,
 * checked against the reader readNumbers. Writing must use a decimal point under any default
 * locale, and a non-finite value is refused without touching the file.
 */
#include "admin/profile.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QLocale>
#include <QtTest>
#include <limits>

using namespace zpb;
using zpb::test::TestEnv;

class ProfileTest : public QObject {
    Q_OBJECT
private slots:
    void val_data();
    void val();
    void shownText_data();
    void shownText();
    void fileOrderAndRoundTrip();
    void decimalPointWhateverTheLocale();
    void impossibleValueNeverReachesTheFile();
};

void ProfileTest::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "45" << 45.0;
    QTest::newRow("point") << "2.5" << 2.5;
    // Reading stops at the first character that cannot continue a number, so the comma leaves 2.
    QTest::newRow("comma gives the whole part") << "2,5" << 2.0;
    // Blanks are skipped anywhere, so " 1 2 . 5 " reads as 12.5.
    QTest::newRow("blanks inside") << " 1 2 . 5 " << 12.5;
    QTest::newRow("minus") << "-5" << -5.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing text") << "30 Sekunden" << 30.0;
    // With no digits, including a sign or point alone, the result is 0.
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("exponent") << "1E3" << 1000.0;
    // An exponent marker without digits is ignored, and a second point ends the number.
    QTest::newRow("exponent without digits") << "4e" << 4.0;
    QTest::newRow("two points") << "1.2.3" << 1.2;
}

void ProfileTest::val()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(runtimeVal(text), value);
}

void ProfileTest::shownText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("thirty") << 30.0f << "30";
    QTest::newRow("two and a half") << 2.5f << "2.5";
    // Whole values show no point, and fractions below one have no leading zero.
    QTest::newRow("zero") << 0.0f << "0";
    QTest::newRow("negative") << -5.0f << "-5";
    QTest::newRow("a tenth") << 0.1f << ".1";
}

void ProfileTest::shownText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(profileText(value), text);
}

void ProfileTest::fileOrderAndRoundTrip()
{
    TestEnv env;
    // The rows give line = e*45 + k*3 + t. For example, 6*45 + 14*3 + 2 = 314, the last of 315
    // lines.
    QCOMPARE(profileLine(0, 0, 0), 0);
    QCOMPARE(profileLine(0, 1, 0), 3);
    QCOMPARE(profileLine(1, 0, 0), 45);
    QCOMPARE(profileLine(6, 14, 2), 314);
    ProfilArray p{};
    for (int e = 0; e < kEpisodes; ++e)
        for (int k = 0; k < kGradedSlots; ++k)
            for (int t = 0; t < kKinds; ++t)
                p[e][k][t] = float(profileLine(e, k, t)) + (t == 1 ? 0.5f : 0.0f);
    p[2][11][0] = 2.5f;
    p[3][4][2] = -5.0f;
    QVERIFY(writeProfile(p));
    const QByteArray bytes = TestEnv::readBytes(env.programDir + "/Listen/Profil.dat");
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting on '\n' after the final CR LF leaves an empty last piece, hence 316.
    QCOMPARE(lines.size(), 316); // 315 lines, each ended by CR LF
    QVERIFY(lines.last().isEmpty());
    // A positive value is written with a leading blank, a negative one with its minus, and each is
    // followed by a blank and CR LF.
    QCOMPARE(lines[profileLine(0, 0, 1)], QByteArray(" 1.5 \r"));
    QCOMPARE(lines[profileLine(2, 11, 0)], QByteArray(" 2.5 \r"));
    QCOMPARE(lines[profileLine(3, 4, 2)], QByteArray("-5 \r"));
    QCOMPARE(lines[profileLine(6, 14, 2)], QByteArray(" 314 \r"));
    // The start-up's reader reads every fractional value back as one number.
    const auto numbers = readNumbers(profileFilePath(), kProfileNumbers);
    QVERIFY(numbers);
    for (int e = 0; e < kEpisodes; ++e)
        for (int k = 0; k < kGradedSlots; ++k)
            for (int t = 0; t < kKinds; ++t)
                QCOMPARE(float(numbers->at(profileLine(e, k, t))), p[e][k][t]);
}

void ProfileTest::decimalPointWhateverTheLocale()
{
    TestEnv env;
    const QLocale before;
    // The German locale uses a comma as decimal separator. The default is restored before
    // checking, so a failed check cannot leave it set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ProfilArray p{};
    p[0][0][0] = 2.5f;
    QVERIFY(writeProfile(p));
    QLocale::setDefault(before);
    QVERIFY(TestEnv::readBytes(env.programDir + "/Listen/Profil.dat").startsWith(" 2.5 \r\n"));
}

// A value the start-up would refuse is not written; the file stays as it was.
void ProfileTest::impossibleValueNeverReachesTheFile()
{
    TestEnv env;
    ProfilArray p{};
    QVERIFY(writeProfile(p));
    const QByteArray before = TestEnv::readBytes(profileFilePath());
    p[4][2][1] = std::numeric_limits<float>::infinity();
    QString why;
    // The refusal returns false and gives a reason. The earlier file is still byte for byte the
    // same and still readable.
    QVERIFY(!writeProfile(p, &why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(TestEnv::readBytes(profileFilePath()), before);
    QVERIFY(readProfile(profileFilePath()));
}

QTEST_MAIN(ProfileTest)
#include "tst_profile.moc"
