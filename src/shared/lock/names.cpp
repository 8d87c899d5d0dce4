/*
 * Builds and classifies lock file names. lockFileName first tries the name as it stands: the
 * break-lock pattern, then the three suffixes, with letter case ignored. Failing that, it tries
 * the name with a temporary-file tail stripped by writeLitterTarget, which yields Aside. A
 * break-lock name carries 16 hex digits of a SHA-256 over the judged content and mtime, so the
 * same judgement of the same lock always gives the same name.
 */
#include "shared/lock/names.h"

#include "shared/tempname.h"

#include <QCryptographicHash>

namespace zpb {

namespace {
constexpr QLatin1String kLoginSuffix(".ply");
constexpr QLatin1String kShortSuffix(".lck");
constexpr QLatin1String kOlderBreakSuffix(".brk");
constexpr QLatin1String kBreakInfix(".brk-");
// The first 16 hex digits are the first 8 bytes of the digest.
constexpr int kBreakDigits = 16;

bool isHexDigit(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    // An empty view is not all digits, so a "-" with no number after it is rejected.
    return !s.isEmpty();
}

LockFileName lockProper(const QString& name)
{
    if (name.endsWith(kLoginSuffix, Qt::CaseInsensitive))
        return LockFileName::LoginLock;
    if (name.endsWith(kShortSuffix, Qt::CaseInsensitive))
        return LockFileName::ShortLock;
    if (name.endsWith(kOlderBreakSuffix, Qt::CaseInsensitive))
        return LockFileName::OlderBreakLock;
    return LockFileName::None;
}

// "<lock>.brk-<16 hex>" or "<lock>.brk-<16 hex>-<n>", `lock` a lock proper.
bool isBreakLockName(const QString& name)
{
    // The last ".brk-" is taken, so the parse goes by the name's tail.
    const qsizetype at = name.lastIndexOf(kBreakInfix, -1, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const QStringView rest = QStringView(name).mid(at + kBreakInfix.size());
    if (rest.size() < kBreakDigits)
        return false;
    for (QChar c : rest.left(kBreakDigits))
        if (!isHexDigit(c))
            return false;
    const QStringView series = rest.mid(kBreakDigits);
    // After the digits comes either nothing or "-" with one or more digits.
    // "a.lck.brk-0123456789abcdef-2" passes; a bare trailing "-" fails.
    if (!series.isEmpty() && !(series[0] == QLatin1Char('-') && allDigits(series.mid(1))))
        return false;
    // The part before ".brk-" must itself be a lock proper. "a.lck" qualifies, and so does
    // "a.lck.brk", an older breaker.
    return isLockName(lockProper(name.left(at)));
}

LockFileName direct(const QString& name)
{
    return isBreakLockName(name) ? LockFileName::BreakLock : lockProper(name);
}
} // namespace

bool isLockName(LockFileName kind)
{
    return kind == LockFileName::LoginLock || kind == LockFileName::ShortLock || kind == LockFileName::OlderBreakLock;
}

LockFileName lockFileName(const QString& name)
{
    if (const LockFileName kind = direct(name); kind != LockFileName::None)
        return kind;
    // Set aside as a write sets its temporary file: "." and six letters or digits.
    const QString of = writeLitterTarget(name);
    // Aside only when the stripped name is a direct lock name, break locks included. A stripped
    // name that is itself an aside gives None.
    return !of.isEmpty() && direct(of) != LockFileName::None ? LockFileName::Aside : LockFileName::None;
}

QString loginLockName(const QString& stem) { return stem + kLoginSuffix; }

QString shortLockPath(const QString& file) { return file + kShortSuffix; }

QString lockedFileOf(const QString& lock)
{
    // chopped keeps the rest of the path in its own letter case.
    return lock.endsWith(kShortSuffix, Qt::CaseInsensitive) ? lock.chopped(kShortSuffix.size()) : lock;
}

QString olderBreakLockPath(const QString& lock) { return lock + kOlderBreakSuffix; }

QString breakLockPath(const QString& lock, const QByteArray& judgedContent, qint64 judgedMtimeMs, int n)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(judgedContent);
    // The mtime is hashed as decimal text after the content, so equal content with a different
    // mtime gives a different name.
    hash.addData(QByteArray::number(judgedMtimeMs));
    const QString first = lock + kBreakInfix + QString::fromLatin1(hash.result().toHex().left(kBreakDigits));
    // n of 1 or less gives the first name; n=2 appends "-2".
    return n <= 1 ? first : first + QStringLiteral("-%1").arg(n);
}

QString asidePath(const QString& lock) { return temporaryBeside(lock); }

} // namespace zpb
