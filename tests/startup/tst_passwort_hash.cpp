/*
 * Tests the password-line functions directly: pbkdf2Sha256 against fixed vectors, hashPassword and
 * verifyPassword round trips, and how classifyPasswordLine sorts a stored line into Argon2id,
 * Pbkdf2, TooCostly or Clear. The helpers build lines in the pbkdf2-sha256$rounds$salt$hash form
 * and swap the cost fields of an argon2id line, so limits can be checked without paying for them.
 * initTestCase makes one hash that later slots reuse. A line that is not a complete, recognised
 * hash counts as a clear password.
 */
#include "shared/password.h"
#include "support/testenv.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zpb;

namespace {
// A line as the previous release wrote it.
QString pbkdf2Line(const QString& password, int iterations)
{
    // A fixed 16-byte salt keeps the lines reproducible. With 10 rounds the result is
    // "pbkdf2-sha256$10$" followed by the base64 salt, "$", and the base64 hash.
    const QByteArray salt("0123456789abcdef");
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(pbkdf2Sha256(password.toUtf8(), salt, iterations).toBase64()));
}

// The line with its cost fields replaced (the hash no longer matches, but the
// cost check must come first).
QString withCost(QString line, const QString& cost)
{
    line.replace(QRegularExpression(QStringLiteral("m=[0-9]+,t=[0-9]+,p=[0-9]+")), cost);
    return line;
}
} // namespace

class PasswortHashTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void knownVectors_data();
    void knownVectors();
    void hashRoundTrip_data();
    void hashRoundTrip();
    void saltDiffers();
    void previousReleaseLines_data();
    void previousReleaseLines();
    void costLimit_data();
    void costLimit();
    void clearLinesAndBrokenHashes_data();
    void clearLinesAndBrokenHashes();

private:
    QString m_quarz; // one hash made once: each costs a tenth of a second
};

void PasswortHashTest::initTestCase()
{
    // Made once and shared by saltDiffers and costLimit.
    m_quarz = hashPassword("Quarz");
    QVERIFY(!m_quarz.isEmpty());
}

void PasswortHashTest::knownVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    // length is the number of bytes derived. The third row asks for 40, more than one 32-byte
    // block.
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("1 round") << QByteArray("password") << QByteArray("salt") << 1 << 32
                             << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                                 << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    QTest::newRow("two blocks, long key") << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
                                          << 4096 << 40
                                          << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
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
    QTest::addColumn<QStringList>("wrong");
    // "Quarz " is refused here, so the trimming the dialog does happens before verifyPassword.
    QTest::newRow("plain") << "Quarz" << QStringList{"quarz", "QUARZ", "Quarz ", "", "Quar"};
    QTest::newRow("empty") << "" << QStringList{" ", "Quarz"};
    // A dollar must not break the $-separated line.
    QTest::newRow("umlauts and dollar") << "Bär$1 x" << QStringList{"Bar$1 x", "bär$1 x"};
}

void PasswortHashTest::hashRoundTrip()
{
    QFETCH(QString, password);
    QFETCH(QStringList, wrong);
    const QString line = hashPassword(password);
    QCOMPARE(classifyPasswordLine(line), PasswordLine::Argon2id);
    // New hashes always use the current memory and pass settings with one lane.
    QVERIFY(line.startsWith(QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$").arg(kPasswordMemKiB).arg(kPasswordOpsLimit)));
    // The empty password is exempt, since every string contains it.
    QVERIFY(password.isEmpty() || !line.contains(password));
    QVERIFY(verifyPassword(password, line));
    for (const QString& w : wrong)
        QVERIFY2(!verifyPassword(w, line), qPrintable(w));
    // Only ASCII: the line survives the one-line Windows-1252 file.
    for (QChar c : line)
        QVERIFY(c.unicode() > 0x20 && c.unicode() < 0x7F);
}

void PasswortHashTest::saltDiffers()
{
    const QString other = hashPassword("Quarz");
    // A new salt each time gives two different lines, and both verify.
    QVERIFY(other != m_quarz);
    QVERIFY(verifyPassword("Quarz", other));
    QVERIFY(verifyPassword("Quarz", m_quarz));
}

void PasswortHashTest::previousReleaseLines_data()
{
    QTest::addColumn<int>("iterations");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as written") << kPasswordIterations << true;
    QTest::newRow("few rounds") << 10 << true;
    // The limit is inclusive: exactly kPasswordIterations * kPasswordCostFactor rounds is
    // accepted, one more is refused.
    QTest::newRow("at the limit") << kPasswordIterations * kPasswordCostFactor << true;
    // Computing these would take as long as the limit allows; only the line is checked.
    QTest::newRow("above the limit") << kPasswordIterations * kPasswordCostFactor + 1 << false;
    QTest::newRow("crafted") << 10000000 << false;
}

void PasswortHashTest::previousReleaseLines()
{
    QFETCH(int, iterations);
    QFETCH(bool, accepted);
    // Refused rows are built with one round and then have "$1$" rewritten to the count, for
    // example "$10000000$", so no costly derivation runs.
    const QString line = accepted ? pbkdf2Line("geheim", iterations)
                                  : pbkdf2Line("geheim", 1).replace(QStringLiteral("$1$"), QStringLiteral("$%1$").arg(iterations));
    QCOMPARE(classifyPasswordLine(line), accepted ? PasswordLine::Pbkdf2 : PasswordLine::TooCostly);
    // Even a TooCostly line counts as a hash, so it is never read as a clear password.
    QVERIFY(isPasswordHash(line));
    QCOMPARE(verifyPassword("geheim", line), accepted);
    QVERIFY(!verifyPassword("Geheim", line));
    QVERIFY(!verifyPassword(line, line)); // never taken as a clear password
}

void PasswortHashTest::costLimit_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("within");
    // The products such as m * f are computed in unsigned long long.
    const unsigned long long m = kPasswordMemKiB, t = kPasswordOpsLimit, f = kPasswordCostFactor;
    QTest::newRow("ours") << QStringLiteral("m=%1,t=%2,p=1").arg(m).arg(t) << true;
    QTest::newRow("cheaper") << QStringLiteral("m=8192,t=1,p=1") << true;
    QTest::newRow("memory at the limit") << QStringLiteral("m=%1,t=%2,p=1").arg(m * f).arg(t) << true;
    QTest::newRow("memory above") << QStringLiteral("m=%1,t=%2,p=1").arg(m * f + 1).arg(t) << false;
    QTest::newRow("passes above") << QStringLiteral("m=%1,t=%2,p=1").arg(m).arg(t * f + 1) << false;
    // Memory and passes each lie within their own limit, but m*f times 2t is twice the allowed
    // product of memory and passes, so the limit applies to that product.
    QTest::newRow("both within, product above") << QStringLiteral("m=%1,t=%2,p=1").arg(m * f).arg(t * 2) << false;
    QTest::newRow("lanes above") << QStringLiteral("m=%1,t=%2,p=%3").arg(m).arg(t).arg(f + 1) << false;
    QTest::newRow("huge") << QStringLiteral("m=4194304,t=100,p=1") << false;
}

void PasswortHashTest::costLimit()
{
    QFETCH(QString, cost);
    QFETCH(bool, within);
    // The changed cost is classified before the hash is compared.
    const QString line = withCost(m_quarz, cost);
    QCOMPARE(classifyPasswordLine(line), within ? PasswordLine::Argon2id : PasswordLine::TooCostly);
    // An out-of-limit line never verifies, not even against itself typed in.
    if (!within) {
        QVERIFY(!verifyPassword("Quarz", line));
        QVERIFY(!verifyPassword(line, line));
    }
}

void PasswortHashTest::clearLinesAndBrokenHashes_data()
{
    QTest::addColumn<QString>("line");
    const QString good = pbkdf2Line("geheim", 10);
    // Split on '$': p[0] is the prefix, p[1] the rounds, p[2] the salt, p[3] the hash.
    const QStringList p = good.split('$');
    QTest::newRow("clear word") << "geheim";
    QTest::newRow("empty line") << "";
    QTest::newRow("prefix only") << "pbkdf2-sha256";
    QTest::newRow("no rounds") << (p[0] + "$$" + p[2] + "$" + p[3]);
    QTest::newRow("zero rounds") << (p[0] + "$0$" + p[2] + "$" + p[3]);
    QTest::newRow("bad base64") << (p[0] + "$10$" + p[2] + "$!!!!");
    // A 16-byte hash where the derivation gives 32.
    QTest::newRow("short hash") << (p[0] + "$10$" + p[2] + "$" + QString::fromLatin1(QByteArray(16, 'a').toBase64()));
    QTest::newRow("extra field") << (good + "$x");
    QTest::newRow("argon2 prefix only") << "$argon2id$";
    // Only argon2id is recognised, so this variant counts as clear.
    QTest::newRow("argon2i") << "$argon2i$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g";
    QTest::newRow("argon2id without hash") << "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ";
}

void PasswortHashTest::clearLinesAndBrokenHashes()
{
    // A line that is not a complete hash is the password in clear.
    QFETCH(QString, line);
    // Every broken or foreign line is compared as plain text: it matches itself exactly and
    // nothing longer.
    QCOMPARE(classifyPasswordLine(line), PasswordLine::Clear);
    QVERIFY(verifyPassword(line, line));
    QVERIFY(!verifyPassword(line + "x", line));
}

QTEST_MAIN(PasswortHashTest)
#include "tst_passwort_hash.moc"
