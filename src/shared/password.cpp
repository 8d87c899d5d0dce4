#include "shared/password.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace zpb {

namespace {
const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kBlock = 64;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxIterations = 10000000;

// HMAC-SHA256 with the key pads prepared once; each call hashes two short messages.
class Hmac {
public:
    explicit Hmac(QByteArray key)
    {
        if (key.size() > kBlock)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(kBlock, '\0');
        m_ipad = key;
        m_opad = key;
        for (int i = 0; i < kBlock; ++i) {
            m_ipad[i] = char(m_ipad[i] ^ 0x36);
            m_opad[i] = char(m_opad[i] ^ 0x5c);
        }
    }
    QByteArray mac(const QByteArray& message)
    {
        m_hash.reset();
        m_hash.addData(m_ipad);
        m_hash.addData(message);
        const QByteArray inner = m_hash.result();
        m_hash.reset();
        m_hash.addData(m_opad);
        m_hash.addData(inner);
        return m_hash.result();
    }

private:
    QByteArray m_ipad, m_opad;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& line, Parsed* out)
{
    const QStringList parts = line.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    if (out) {
        out->iterations = iterations;
        out->salt = salt.decoded;
        out->hash = hash.decoded;
    }
    return true;
}
} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    Hmac hmac(password);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray first = salt;
        first.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        QByteArray u = hmac.mac(first);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u);
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
    return kPrefix + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isPasswordHash(const QString& line) { return parse(line, nullptr); }

bool verifyPassword(const QString& typed, const QString& storedLine)
{
    Parsed p;
    if (!parse(storedLine, &p))
        return typed == storedLine;
    return sameBytes(pbkdf2Sha256(typed.toUtf8(), p.salt, p.iterations, int(p.hash.size())), p.hash);
}

} // namespace zpb
