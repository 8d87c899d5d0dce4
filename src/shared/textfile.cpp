#include "shared/textfile.h"

#include "shared/platform/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

QString decode1252(const QByteArray& bytes)
{
    // Made once: a name check or a list of ten thousand names converts often.
    thread_local QStringDecoder dec("Windows-1252", QStringConverter::Flag::Stateless);
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray encode1252(const QString& text)
{
    thread_local QStringEncoder enc("Windows-1252", QStringConverter::Flag::Stateless);
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

bool fitsIn1252(const QString& text)
{
    return decode1252(encode1252(text)) == text;
}

QString resolvePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    QString built = absolute ? QStringLiteral("") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = current == QStringLiteral("/") ? QLatin1Char('/') + part : current + QLatin1Char('/') + part;
        if (!QFileInfo::exists(next)) {
            // Read unsorted (a data folder may hold thousands of records);
            // of several matches the first in name order wins.
            QString match;
            QDirIterator it(current, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                it.next();
                const QString e = it.fileName();
                if (e.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || e < match))
                    match = e;
            }
            if (match.isEmpty())
                return path;
            next = current == QStringLiteral("/") ? QLatin1Char('/') + match : current + QLatin1Char('/') + match;
        }
        current = next;
    }
    if (!absolute && current.startsWith(QStringLiteral("./")))
        current = current.mid(2);
    return current;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString line;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            lines << line;
            line.clear();
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

static std::optional<QByteArray> readAll(const QString& path)
{
    QFile f(resolvePath(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QStringList> readLines(const QString& path)
{
    auto bytes = readAll(path);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return splitLines(decode1252(*bytes));
}

QStringList splitItems(const QString& text)
{
    QStringList items;
    for (const QString& line : splitLines(text)) {
        if (line.trimmed().isEmpty())
            continue;
        for (const QString& item : line.split(QLatin1Char(',')))
            items << item.trimmed();
    }
    return items;
}

std::optional<QStringList> readItems(const QString& path)
{
    auto bytes = readAll(path);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return splitItems(decode1252(*bytes));
}

std::optional<double> parseNumber(const QString& item)
{
    bool ok = false;
    const double v = item.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QList<double>> readNumbers(const QString& path, int count)
{
    auto items = readItems(path);
    if (!items || items->size() < count)
        return std::nullopt;
    QList<double> numbers;
    numbers.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto v = parseNumber(items->at(i));
        if (!v)
            return std::nullopt;
        numbers << *v;
    }
    return numbers;
}

long long roundHalfEven(double value)
{
    return static_cast<long long>(std::nearbyint(value)); // default rounding mode: to nearest, ties to even
}

std::optional<int16_t> toInt16(double value)
{
    if (!std::isfinite(value) || value < -32768.5 || value > 32767.5)
        return std::nullopt;
    const long long r = roundHalfEven(value);
    if (r < -32768 || r > 32767)
        return std::nullopt;
    return static_cast<int16_t>(r);
}

QString printNumber(double value, int significantDigits)
{
    QString digits;
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        digits = QString::number(static_cast<long long>(std::fabs(value)));
    else
        digits = QString::number(std::fabs(value), 'g', significantDigits);
    if (digits.startsWith(QStringLiteral("0.")))
        digits = digits.mid(1); // the runtime writes .5, not 0.5
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

namespace {
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool isLitterSuffix(QStringView suffix)
{
    if (suffix.size() != 6 || suffix.compare(QLatin1String("defekt"), Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : suffix)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// Younger litter may be the live temporary file of another workstation
// writing the same file at this moment.
constexpr qint64 kLitterAgeSeconds = 60;

// Removes what interrupted writes left in the folder of `target`, judged by
// the file system's own clock (the file just written), not by this
// workstation's. Once per folder and program run: a folder of thousands of
// records on a share is too slow to list at every save.
void sweepWriteLitterOnce(const QString& target)
{
    static QSet<QString> swept;
    const QFileInfo written(target);
    const QString folder = written.absolutePath();
    if (swept.contains(folder))
        return;
    swept.insert(folder);
    const QDateTime now = written.lastModified();
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!isWriteLitter(it.fileName()))
            continue;
        const QFileInfo e(it.filePath());
        if (e.lastModified().secsTo(now) >= kLitterAgeSeconds)
            QFile::remove(e.absoluteFilePath());
    }
}
} // namespace

bool isWriteLitterOf(const QString& name, const QString& of)
{
    return name.size() == of.size() + 7 && name.startsWith(of) && name[of.size()] == QLatin1Char('.')
        && isLitterSuffix(QStringView(name).mid(of.size() + 1));
}

bool isWriteLitter(const QString& name)
{
    if (name.size() < 8 || name[name.size() - 7] != QLatin1Char('.'))
        return false;
    const QString of = name.left(name.size() - 7);
    static const QStringList kinds{QStringLiteral(".dat"), QStringLiteral(".txt"), QStringLiteral(".lst"), QStringLiteral(".wav")};
    for (const QString& kind : kinds)
        if (of.endsWith(kind, Qt::CaseInsensitive))
            return isWriteLitterOf(name, of);
    return false;
}

bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString target = resolvePath(path);
    QSaveFile f(target);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, f.errorString());
    auto cancel = [&](const QString& why) {
        f.cancelWriting();
        return fail(error, why);
    };
    if (f.write(bytes) != bytes.size())
        return cancel(f.errorString());
    // The write is buffered: a full disk only shows here, and commit() alone
    // would rename an empty file over the old one and call it a success.
    if (!f.flush())
        return cancel(f.errorString());
    if (const int injected = fileFault(FileStep::Write, target))
        return cancel(qt_error_string(injected));
    // A network folder may report a lost write only when asked to sync.
    if (::fsync(f.handle()) != 0)
        return cancel(qt_error_string(errno));
    struct stat st {};
    if (::fstat(f.handle(), &st) != 0)
        return cancel(qt_error_string(errno));
    if (st.st_size != bytes.size())
        return cancel(QStringLiteral("%1 von %2 Bytes geschrieben").arg(st.st_size).arg(bytes.size()));
    if (!f.commit())
        return fail(error, f.errorString());
    // The rename itself should survive a power cut too; not every file system
    // can sync a folder, so that is not an error.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    const QFileInfo written(target);
    if (!written.exists() || written.size() != bytes.size())
        return fail(error, QStringLiteral("Die Datei %1 hat nach dem Schreiben nicht die erwartete Größe.").arg(QDir::toNativeSeparators(target)));
    sweepWriteLitterOnce(target);
    return true;
}

bool removeFile(const QString& path, QString* error)
{
    const QString target = resolvePath(path);
    if (const int injected = fileFault(FileStep::Remove, target))
        return fail(error, qt_error_string(injected));
    if (::unlink(QFile::encodeName(target).constData()) == 0 || errno == ENOENT) {
        // A vanished folder also says "no such file": the file may still be there.
        if (QFileInfo(QFileInfo(target).absolutePath()).isDir() && !QFileInfo::exists(target))
            return true;
        return fail(error, QStringLiteral("Der Ordner %1 ist nicht erreichbar.").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    }
    return fail(error, qt_error_string(errno));
}

bool writeLines(const QString& path, const QStringList& lines, QString* error)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return writeFileWhole(path, encode1252(text), error);
}

bool writeNumbers(const QString& path, const QList<double>& numbers, QString* error)
{
    QStringList lines;
    lines.reserve(numbers.size());
    for (double v : numbers)
        lines << printNumber(v);
    return writeLines(path, lines, error);
}

bool createExclusive(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
    // Created, it already counts as a lock: a lock that is not written whole
    // must go again, or it would lock out whoever it names.
    auto undo = [&](int err) {
        ::close(fd);
        ::unlink(name.constData());
        return fail(error, qt_error_string(err));
    };
    if (const int injected = fileFault(FileStep::Write, path))
        return undo(injected);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return undo(n < 0 ? errno : ENOSPC);
        done += n;
    }
    // A network folder may report a lost write only when asked to sync.
    if (::fsync(fd) != 0)
        return undo(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return undo(errno);
    if (st.st_size != bytes.size())
        return undo(ENOSPC);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(name.constData());
        return fail(error, qt_error_string(err));
    }
    return true;
}

bool isSafeName(const QString& name)
{
    if (name == QStringLiteral(".") || name == QStringLiteral("..") || name.contains(QStringLiteral("..")))
        return false;
    static const QString forbidden = QStringLiteral("\\/:*?<>|\"");
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            return false;
    }
    return fitsIn1252(name);
}

QString joinPath(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const bool aSlash = a.endsWith(QLatin1Char('/'));
    const bool bSlash = b.startsWith(QLatin1Char('/'));
    if (aSlash && bSlash)
        return a + b.mid(1);
    if (aSlash || bSlash)
        return a + b;
    return a + QLatin1Char('/') + b;
}

} // namespace zpb
