/*
 * Recognises a stored password line as an Argon2id string, a PBKDF2-SHA256 line or plain text, and
 * refuses hash lines whose cost exceeds the configured limits times kPasswordCostFactor. New
 * passwords are hashed with libsodium's Argon2id. verifyPassword classifies the stored line and
 * then compares in the matching way. readPasswordFile reads only the first line of a small
 * password file and reports a missing file apart from an unreadable one.
 */
#include "shared/password.h"

#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QFile>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
#include <unistd.h>

namespace zpb {

namespace {
const QString kPbkdf2Prefix = QStringLiteral("pbkdf2-sha256");
constexpr int kPbkdf2HashBytes = 32;

// libsodium is initialised once, by the first call; a negative result leaves every Argon2id check
// and every PBKDF2 comparison failing.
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
    // The digit limits bound each field before it is converted; any other shape falls through to
    // the PBKDF2 parser and then to plain text.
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

// The product check catches a line that passes each bound alone: memory and passes each at f times
// their limits cost f squared times the base work, which is over the f times allowed when f is
// above 1.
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

// Expects "pbkdf2-sha256$iterations$salt$hash" with strictly decoded base64, a salt that is not
// empty and a hash of exactly 32 bytes.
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
    // A line that only looks like a hash but fails both parsers is treated as a plain-text
    // password.
    return PasswordLine::Clear;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    if (iterations < 1 || length < 1)
        return {};
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, quint64(length));
}

QString hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray typed = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Writes a NUL-terminated ASCII string of at most crypto_pwhash_STRBYTES bytes into out; any
    // failure gives an empty string.
    if (crypto_pwhash_str_alg(out, typed.constData(), static_cast<unsigned long long>(typed.size()), kPasswordOpsLimit,
                              static_cast<size_t>(kPasswordMemKiB * 1024), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

// Also true for lines refused as too costly.
bool isPasswordHash(const QString& line) { return classifyPasswordLine(line) != PasswordLine::Clear; }

bool verifyPassword(const QString& typed, const QString& storedLine)
{
    switch (classifyPasswordLine(storedLine)) {
    case PasswordLine::Clear:
        return typed == storedLine;
    case PasswordLine::TooCostly:
        // A stored line beyond the cost limits never matches, so one check never costs more than
        // the factor allows.
        return false;
    case PasswordLine::Argon2id: {
        if (!sodiumReady())
            return false;
        const QByteArray line = storedLine.toLatin1();
        const QByteArray t = typed.toUtf8();
        return crypto_pwhash_str_verify(line.constData(), t.constData(), static_cast<unsigned long long>(t.size())) == 0;
    }
    case PasswordLine::Pbkdf2: {
        // Cannot be empty here: classification has just parsed this line as PBKDF2.
        const auto p = parsePbkdf2(storedLine);
        const QByteArray h = pbkdf2Sha256(typed.toUtf8(), p->salt, int(p->iterations), kPbkdf2HashBytes);
        // sodium_memcmp takes the same time wherever the bytes differ; if libsodium failed to
        // start, the check fails.
        return sodiumReady() && h.size() == p->hash.size()
            && sodium_memcmp(h.constData(), p->hash.constData(), size_t(h.size())) == 0;
    }
    }
    return false;
}

PasswordFile readPasswordFile(const QString& path)
{
    // Plain system calls: the reason of a failure must tell a file that is
    // not there from one that is there but cannot be read.
    PasswordFile out;
    out.path = resolvePath(path);
    // Never waits on a FIFO or a device; a regular file of a few KB at most.
    const int fd = openExact(out.path, kSmallFileLimit);
    if (fd < 0) {
        const int e = errno;
        // A missing file or folder returns the default status with no reason text.
        if (e == ENOENT || e == ENOTDIR)
            return out;
        out.status = PasswordFile::Unreadable;
        out.reason = readFailureText(e);
        return out;
    }
    QByteArray bytes;
    char buf[4096];
    // Only the first line counts; a file without a line end (a symbolic link
    // to a device, say) must not keep the dialog reading.
    while (bytes.size() < 65536 && !bytes.contains('\n') && !bytes.contains('\r')) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, n);
            continue;
        }
        // A read interrupted by a signal is tried again rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.status = PasswordFile::Unreadable;
            out.reason = systemErrorText(errno);
        }
        break;
    }
    ::close(fd);
    // A read error drops any bytes read before it.
    if (out.status == PasswordFile::Unreadable)
        return out;
    if (bytes.isEmpty()) {
        out.status = PasswordFile::Empty;
        return out;
    }
    out.status = PasswordFile::Line;
    const QStringList lines = splitLines(decode1252(bytes));
    out.line = lines.isEmpty() ? QString() : lines.first();
    return out;
}

} // namespace zpb
