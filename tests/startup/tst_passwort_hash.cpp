#include "shared/password.h"
#include "support/testenv.h"

#include <QtTest>

using namespace zpb;

class PasswortHashTest : public QObject {
    Q_OBJECT
private slots:
    void knownVectors_data();
    void knownVectors();
    void hashRoundTrip_data();
    void hashRoundTrip();
    void saltDiffers();
    void clearLinesAndBrokenHashes_data();
    void clearLinesAndBrokenHashes();
};

void PasswortHashTest::knownVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("1 round") << QByteArray("password") << QByteArray("salt") << 1 << 32
                             << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("2 rounds") << QByteArray("password") << QByteArray("salt") << 2 << 32
                              << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                                 << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Two output blocks and a key longer than the block size of the hash.
    QTest::newRow("two blocks, long key") << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
                                          << 4096 << 40
                                          << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
    QTest::newRow("long key") << QByteArray(100, 'k') << QByteArray("salt") << 1 << 32
                              << pbkdf2Sha256(QCryptographicHash::hash(QByteArray(100, 'k'), QCryptographicHash::Sha256), "salt", 1).toHex();
}

void PasswortHashTest::knownVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, hex);
    QCOMPARE(pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
}

void PasswortHashTest::hashRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("wrong");
    QTest::newRow("plain") << "Quarz" << "Quarz" << QStringList{"quarz", "QUARZ", "Quarz ", "", "Quar"};
    QTest::newRow("empty") << "" << "" << QStringList{" ", "Quarz"};
    QTest::newRow("umlauts and dollar") << "Bär$1 x" << "Bär$1 x" << QStringList{"Bar$1 x", "bär$1 x"};
}

void PasswortHashTest::hashRoundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, right);
    QFETCH(QStringList, wrong);
    const QString line = hashPassword(password, 1000);
    QVERIFY(isPasswordHash(line));
    QVERIFY(!line.contains(password.isEmpty() ? QStringLiteral("\n") : password));
    QVERIFY(line.startsWith("pbkdf2-sha256$1000$"));
    QVERIFY(verifyPassword(right, line));
    for (const QString& w : wrong)
        QVERIFY2(!verifyPassword(w, line), qPrintable(w));
    // Only ASCII: the line survives the one-line Windows-1252 file.
    for (QChar c : line)
        QVERIFY(c.unicode() > 0x20 && c.unicode() < 0x7F);
}

void PasswortHashTest::saltDiffers()
{
    const QString a = hashPassword("Quarz", 1000);
    const QString b = hashPassword("Quarz", 1000);
    QVERIFY(a != b);
    QVERIFY(verifyPassword("Quarz", a));
    QVERIFY(verifyPassword("Quarz", b));
    QVERIFY(hashPassword("Quarz").startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kPasswordIterations)));
}

void PasswortHashTest::clearLinesAndBrokenHashes_data()
{
    QTest::addColumn<QString>("line");
    const QString good = hashPassword("geheim", 10);
    const QStringList p = good.split('$');
    QTest::newRow("clear word") << "geheim";
    QTest::newRow("empty line") << "";
    QTest::newRow("prefix only") << "pbkdf2-sha256";
    QTest::newRow("no rounds") << (p[0] + "$$" + p[2] + "$" + p[3]);
    QTest::newRow("zero rounds") << (p[0] + "$0$" + p[2] + "$" + p[3]);
    QTest::newRow("bad base64") << (p[0] + "$10$" + p[2] + "$!!!!");
    QTest::newRow("short hash") << (p[0] + "$10$" + p[2] + "$" + QString::fromLatin1(QByteArray(16, 'a').toBase64()));
    QTest::newRow("extra field") << (good + "$x");
    QTest::newRow("other scheme") << ("argon2$10$" + p[2] + "$" + p[3]);
}

void PasswortHashTest::clearLinesAndBrokenHashes()
{
    // A line that is not a complete hash is the password in clear.
    QFETCH(QString, line);
    QVERIFY(!isPasswordHash(line));
    QVERIFY(verifyPassword(line, line));
    QVERIFY(!verifyPassword(line + "x", line));
}

QTEST_MAIN(PasswortHashTest)
#include "tst_passwort_hash.moc"
