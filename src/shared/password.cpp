#include "shared/password.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>

namespace zpb {

namespace {
const QString kPbkdf2Prefix = QStringLiteral("pbkdf2-sha256");
constexpr int kPbkdf2HashBytes = 32;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

struct Argon2Cost {
    unsigned long long memKiB = 0;
    unsigned long long ops = 0;
    unsigned long long lanes = 0;
};

// The fields of an Argon2id line; nothing when the line does not have its shape.
std::optional<Argon2Cost> parseArgon2id(const QString& line)
{
    static const QRegularExpression shape(QStringLiteral(
        "^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,3})\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    const QRegularExpressionMatch m = shape.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    Argon2Cost c;
    c.memKiB = m.captured(1).toULongLong();
    c.ops = m.captured(2).toULongLong();
    c.lanes = m.captured(3).toULongLong();
    return c;
}

bool argon2WithinLimit(const Argon2Cost& c)
{
    // Time grows with memory times passes; lanes share the same memory.
    const unsigned long long f = kPasswordCostFactor;
    return c.memKiB <= kPasswordMemKiB * f && c.ops <= kPasswordOpsLimit * f
        && c.memKiB * c.ops <= kPasswordMemKiB * kPasswordOpsLimit * f && c.lanes >= 1 && c.lanes <= f;
}

struct Pbkdf2Line {
    long long iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Pbkdf2Line> parsePbkdf2(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPbkdf2Prefix)
        return std::nullopt;
    bool ok = false;
    const long long iterations = parts[1].toLongLong(&ok);
    if (!ok || iterations < 1)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kPbkdf2HashBytes)
        return std::nullopt;
    return Pbkdf2Line{iterations, salt.decoded, hash.decoded};
}
} // namespace

PasswordLine classifyPasswordLine(const QString& line)
{
    if (auto c = parseArgon2id(line))
        return argon2WithinLimit(*c) ? PasswordLine::Argon2id : PasswordLine::TooCostly;
    if (auto p = parsePbkdf2(line))
        return p->iterations <= static_cast<long long>(kPasswordIterations) * kPasswordCostFactor ? PasswordLine::Pbkdf2
                                                                                                  : PasswordLine::TooCostly;
    return PasswordLine::Clear;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return {};
    return out;
}

QString hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray typed = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, typed.constData(), static_cast<unsigned long long>(typed.size()), kPasswordOpsLimit,
                              static_cast<size_t>(kPasswordMemKiB * 1024), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& line) { return classifyPasswordLine(line) != PasswordLine::Clear; }

bool verifyPassword(const QString& typed, const QString& storedLine)
{
    switch (classifyPasswordLine(storedLine)) {
    case PasswordLine::Clear:
        return typed == storedLine;
    case PasswordLine::TooCostly:
        return false;
    case PasswordLine::Argon2id: {
        if (!sodiumReady())
            return false;
        const QByteArray line = storedLine.toLatin1();
        const QByteArray t = typed.toUtf8();
        return crypto_pwhash_str_verify(line.constData(), t.constData(), static_cast<unsigned long long>(t.size())) == 0;
    }
    case PasswordLine::Pbkdf2: {
        const auto p = parsePbkdf2(storedLine);
        const QByteArray h = pbkdf2Sha256(typed.toUtf8(), p->salt, int(p->iterations), kPbkdf2HashBytes);
        return h.size() == p->hash.size() && CRYPTO_memcmp(h.constData(), p->hash.constData(), size_t(h.size())) == 0;
    }
    }
    return false;
}

} // namespace zpb
