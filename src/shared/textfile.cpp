#include "shared/textfile.h"

#include "shared/lock/names.h"
#include "shared/platform/files.h"
#include "shared/syserror.h"
#include "shared/tempname.h"

#include <QDir>
#include <QHash>
#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cmath>
#include <cstring>
#include <dirent.h>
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
    // Plain ASCII, as most names are, fits without converting (a list of
    // ten thousand names is checked at every change).
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    return ascii || decode1252(encode1252(text)) == text;
}

namespace {

struct LookupCache {
    int depth = 0;
    QHash<QString, QString> folders; // folder as asked -> as it is spelt
};
thread_local LookupCache t_lookup;
std::atomic<long long> g_listings{0};

QString parentOf(const QString& path)
{
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return QStringLiteral(".");
    return cut == 0 ? QStringLiteral("/") : path.left(cut);
}

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString inFolder(const QString& folder, const QString& name)
{
    if (folder == QStringLiteral("/"))
        return QLatin1Char('/') + name;
    if (folder == QStringLiteral("."))
        return name;
    return folder + QLatin1Char('/') + name;
}

// The path with its trailing separators and doubled ones removed.
QString tidy(const QString& path)
{
    QString p = path;
    while (p.contains(QStringLiteral("//")))
        p.replace(QStringLiteral("//"), QStringLiteral("/"));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

enum class Listing { Found, NoMatch, NoFolder };

// One listing of `folder` (a single request; entries are not examined one by
// one): the exact name when it is there, else the first in name order that
// matches without regard to letter case (a data folder may hold thousands of records).
Listing findEntry(const QString& folder, const QString& name, QString* match)
{
    ++g_listings;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return errno == ENOENT || errno == ENOTDIR ? Listing::NoFolder : Listing::NoMatch;
    QString best;
    while (const dirent* e = ::readdir(dir)) {
        const QString entry = QFile::decodeName(e->d_name);
        if (entry == QStringLiteral(".") || entry == QStringLiteral(".."))
            continue;
        if (entry == name) {
            best = entry;
            break;
        }
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (best.isEmpty() || entry < best))
            best = entry;
    }
    ::closedir(dir);
    if (best.isEmpty())
        return Listing::NoMatch;
    *match = best;
    return Listing::Found;
}

// The spelling of a folder, from the scope when known; the folder itself is
// listed only when its parent must be searched. Empty when not found.
QString folderSpelling(const QString& folder);

// Where a path lies whose exact spelling failed: the folder's spelling, then
// the entry in it. `found` tells whether the entry exists.
QString spelling(const QString& path, bool* found)
{
    *found = false;
    const QString parent = parentOf(path);
    const QString name = nameOf(path);
    if (name.isEmpty() || parent == path)
        return path;
    QString folder = parent;
    if (t_lookup.depth > 0)
        folder = t_lookup.folders.value(parent, parent);
    QString match;
    Listing l = findEntry(folder, name, &match);
    if (l == Listing::NoFolder && folder != parent) {
        // Renamed meanwhile by another workstation: search afresh.
        t_lookup.folders.remove(parent);
        folder = parent;
        l = findEntry(folder, name, &match);
    }
    if (l == Listing::NoFolder) {
        folder = folderSpelling(parent);
        if (folder.isEmpty())
            return path;
        l = findEntry(folder, name, &match);
    } else if (t_lookup.depth > 0) {
        t_lookup.folders.insert(parent, folder);
    }
    if (l == Listing::Found) {
        *found = true;
        return inFolder(folder, match);
    }
    return inFolder(folder, name);
}

QString folderSpelling(const QString& folder)
{
    if (t_lookup.depth > 0) {
        const auto it = t_lookup.folders.constFind(folder);
        if (it != t_lookup.folders.constEnd())
            return *it;
    }
    bool found = false;
    const QString spelt = spelling(folder, &found);
    if (!found)
        return QString();
    if (t_lookup.depth > 0)
        t_lookup.folders.insert(folder, spelt);
    return spelt;
}

// The path to try first: in a folder whose other spelling this operation
// has already found, that spelling.
QString firstTry(const QString& path)
{
    if (t_lookup.depth == 0 || t_lookup.folders.isEmpty())
        return path;
    const QString parent = parentOf(path);
    const auto it = t_lookup.folders.constFind(parent);
    if (it == t_lookup.folders.constEnd() || *it == parent)
        return path;
    return inFolder(*it, nameOf(path));
}

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

} // namespace

long long caseSearchListings() { return g_listings; }

LookupScope::LookupScope() { ++t_lookup.depth; }

LookupScope::~LookupScope()
{
    if (--t_lookup.depth == 0)
        t_lookup.folders.clear();
}

QString resolvePath(const QString& asked)
{
    if (asked.isEmpty())
        return asked;
    const QString path = tidy(asked);
    const QString first = firstTry(path);
    struct stat st {};
    if (::stat(QFile::encodeName(first).constData(), &st) == 0 || !isMissing(errno))
        return first == path ? asked : first;
    bool found = false;
    const QString spelt = spelling(path, &found);
    if (spelt == path)
        return asked;
    return spelt;
}

// Opens without waiting for a writer or a device and takes only a regular
// file within the limit; the descriptor then blocks again as usual.
int openExact(const QString& path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    else if (st.st_size > limit)
        error = EFBIG;
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool isRefusedFile(int error) { return error == EINVAL || error == EFBIG; }

QString readFailureText(int error)
{
    if (error == EINVAL)
        return QStringLiteral("Es ist keine gewöhnliche Datei.");
    if (error == EFBIG)
        return QStringLiteral("Die Datei ist zu groß.");
    return systemErrorText(error);
}

int openForReading(const QString& asked, qint64 limit, QString* opened, QString* missingAt)
{
    const QString path = tidy(asked);
    QString tried = firstTry(path);
    int fd = openExact(tried, limit);
    if (fd < 0 && isMissing(errno)) {
        const int first = errno;
        bool found = false;
        const QString spelt = spelling(path, &found);
        if (!found || spelt == tried) {
            if (missingAt)
                *missingAt = found ? tried : spelt;
            errno = first;
            return -1;
        }
        tried = spelt;
        fd = openExact(tried, limit);
        if (fd < 0 && isMissing(errno) && missingAt)
            *missingAt = tried;
    }
    if ((fd >= 0 || isRefusedFile(errno)) && opened)
        *opened = tried;
    return fd;
}

std::optional<QByteArray> readAllFrom(int fd, qint64 limit)
{
    // What the file holds, read to its end: a file that grew past the limit
    // since it was opened is not read on.
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const qint64 room = limit - bytes.size() + 1;
        const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(room, qint64(sizeof buffer))));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        if (bytes.size() > limit) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
}

std::optional<QByteArray> readFile(const QString& path, qint64 limit, QString* opened)
{
    const int fd = openForReading(path, limit, opened);
    if (fd < 0)
        return std::nullopt;
    auto bytes = readAllFrom(fd, limit);
    const int error = errno;
    ::close(fd);
    errno = error;
    return bytes;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

std::optional<QStringList> readLines(const QString& path, qint64 limit)
{
    auto bytes = readFile(path, limit);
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

std::optional<QStringList> readItems(const QString& path, qint64 limit)
{
    auto bytes = readFile(path, limit);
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

std::optional<QList<double>> readNumbers(const QString& path, int count, qint64 limit)
{
    auto items = readItems(path, limit);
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
    const int err = errno;
    if (error)
        *error = why;
    errno = err;
    return false;
}

// Failed with a system error: the reason in words, errno kept for the caller.
bool failWith(QString* error, int err)
{
    if (error)
        *error = systemErrorText(err);
    errno = err;
    return false;
}

std::atomic<LitterKeep> g_litterKeep{nullptr};

// Younger litter may be the live temporary file of another workstation
// writing the same file at this moment.
constexpr qint64 kLitterAgeSeconds = 60;

// Removes what interrupted writes left in the folder of `target`, judged by
// the file system's own clock (the file just written), not by this
// workstation's. Once per folder and program run: a folder of thousands of
// records on a share is too slow to list at every save.
void sweepWriteLitterOnce(const QString& target, qint64 writtenAt)
{
    // Saves run on threads of their own.
    static std::mutex mutex;
    static QSet<QString> swept;
    const QString folder = QFileInfo(target).absolutePath();
    {
        const std::lock_guard<std::mutex> hold(mutex);
        if (swept.contains(folder))
            return;
        swept.insert(folder);
    }
    const QDateTime now = QDateTime::fromSecsSinceEpoch(writtenAt);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!isWriteLitter(it.fileName()))
            continue;
        const QFileInfo e(it.filePath());
        const qint64 age = e.lastModified().secsTo(now);
        const LitterKeep keep = g_litterKeep.load();
        if (age >= kLitterAgeSeconds && !(keep && keep(e.absoluteFilePath(), age)))
            QFile::remove(e.absoluteFilePath());
    }
}
} // namespace

bool isWriteLitter(const QString& name)
{
    // The lock code's files are told by the lock code.
    switch (lockFileName(name)) {
    case LockFileName::BreakLock:
    case LockFileName::Aside:
        return true;
    case LockFileName::LoginLock:
    case LockFileName::ShortLock:
    case LockFileName::OlderBreakLock:
        return false;
    case LockFileName::None:
        break;
    }
    const QString of = writeLitterTarget(name);
    static const QStringList kinds{QStringLiteral(".dat"), QStringLiteral(".txt"), QStringLiteral(".lst"), QStringLiteral(".wav")};
    for (const QString& kind : kinds)
        if (of.endsWith(kind, Qt::CaseInsensitive))
            return true;
    return false;
}

void setLitterKeep(LitterKeep keep) { g_litterKeep = keep; }

namespace {
struct ShareTime {
    qint64 serverMs = 0;
    std::chrono::steady_clock::time_point at;
};
std::mutex g_shareTimesMutex;
QHash<QString, ShareTime> g_shareTimes; // folder -> last time the server gave a file written there

qint64 mtimeMs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000; }

// A file just written in `folder` got this time from the server.
void noteShareTime(const QString& folder, const struct stat& st)
{
    const std::lock_guard<std::mutex> hold(g_shareTimesMutex);
    g_shareTimes.insert(folder, ShareTime{mtimeMs(st), std::chrono::steady_clock::now()});
}

std::atomic<ReplaceCheck> g_replaceCheck{nullptr};
} // namespace

void setReplaceCheck(ReplaceCheck check) { g_replaceCheck = check; }

namespace {
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Writes all of `bytes` into a newly made file and syncs it (a network
// folder may report a lost write only then). 0 when the file holds them all,
// the errno of a failed step, or kShortFile (`st` then has its size).
constexpr int kShortFile = -1;
int writeSynced(int fd, const QByteArray& bytes, struct stat& st)
{
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || ::fstat(fd, &st) != 0)
        return errno;
    return st.st_size == bytes.size() ? 0 : kShortFile;
}
} // namespace

bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // One look at the file: the spelling it has, and the permissions the new
    // content keeps.
    const QString first = firstTry(tidy(path));
    struct stat st {};
    if (::stat(QFile::encodeName(first).constData(), &st) == 0)
        return replaceFileWhole(first, bytes, int(st.st_mode & 07777), error);
    if (!isMissing(errno))
        return replaceFileWhole(first, bytes, -1, error);
    bool found = false;
    const QString spelt = spelling(tidy(path), &found);
    if (found && ::stat(QFile::encodeName(spelt).constData(), &st) == 0)
        return replaceFileWhole(spelt, bytes, int(st.st_mode & 07777), error);
    return replaceFileWhole(spelt, bytes, -1, error);
}

namespace {
// `onShare`: a file of the data folder, which tests make fail as a share
// would and whose short locks are asked for right before the rename; a file
// on this workstation's own disk is neither.
bool replaceWhole(const QString& target, const QByteArray& bytes, int mode, QString* error, bool onShare);
} // namespace

bool replaceFileWhole(const QString& target, const QByteArray& bytes, int mode, QString* error)
{
    return replaceWhole(target, bytes, mode, error, true);
}

bool writeLocalFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    return replaceWhole(path, bytes, ::stat(name.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1, error, false);
}

namespace {
bool replaceWhole(const QString& target, const QByteArray& bytes, int mode, QString* error, bool onShare)
{
    QString temp;
    int fd = -1;
    // Another workstation may be writing a temporary file of the same name.
    for (int attempt = 0; fd < 0 && attempt < 5; ++attempt) {
        temp = temporaryBeside(target);
        fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failWith(error, errno);
    const QByteArray tempName = QFile::encodeName(temp);
    auto cancel = [&](int err) {
        ::close(fd);
        ::unlink(tempName.constData());
        return failWith(error, err);
    };
    if (const int injected = onShare ? fileFault(FileStep::Write, target) : 0)
        return cancel(injected);
    struct stat st {};
    if (const int err = writeSynced(fd, bytes, st)) {
        if (err != kShortFile)
            return cancel(err);
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(error, QStringLiteral("%1 von %2 Bytes geschrieben").arg(st.st_size).arg(bytes.size()));
    }
    // The file keeps the permissions it had, as the teacher may have set them.
    if (mode >= 0 && int(st.st_mode & 07777) != mode)
        ::fchmod(fd, mode_t(mode));
    noteShareTime(parentOf(tidy(target)), st);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return failWith(error, err);
    }
    if (const ReplaceCheck check = onShare ? g_replaceCheck.load() : nullptr; check) {
        QString why;
        if (!check(&why)) {
            ::unlink(tempName.constData());
            errno = EPERM;
            return fail(error, why);
        }
    }
    if (const int injected = onShare ? fileFault(FileStep::Rename, target) : 0) {
        ::unlink(tempName.constData());
        return failWith(error, injected);
    }
    if (::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return failWith(error, err);
    }
    // The rename itself should survive a power cut too; not every file system
    // can sync a folder, so that is not an error.
    const int dirFd = ::open(QFile::encodeName(parentOf(target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    sweepWriteLitterOnce(target, st.st_mtim.tv_sec);
    return true;
}
} // namespace

bool removeFile(const QString& path, QString* error)
{
    // Removed as named; the letter-case search only when that name is missing.
    QString target = firstTry(tidy(path));
    for (int look = 0; look < 2; ++look) {
        if (const int injected = fileFault(FileStep::Remove, target))
            return failWith(error, injected);
        if (::unlink(QFile::encodeName(target).constData()) == 0)
            return true;
        if (!isMissing(errno))
            return failWith(error, errno);
        if (look > 0)
            break;
        bool found = false;
        const QString spelt = spelling(tidy(path), &found);
        const bool again = found && spelt != target;
        target = spelt; // also the folder as it is spelt, for the check below
        if (!again)
            break;
    }
    // A vanished folder also says "no such file": the file may still be there.
    struct stat st {};
    if (::stat(QFile::encodeName(parentOf(target)).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = ENOENT;
    return fail(error, QStringLiteral("Der Ordner %1 ist nicht erreichbar.").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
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

bool createExclusive(const QString& path, const QByteArray& bytes, QString* error, const QString& faultsAs)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failWith(error, errno);
    // Created, it already counts as a lock: a lock that is not written whole
    // must go again, or it would lock out whoever it names.
    auto undo = [&](int err) {
        ::close(fd);
        ::unlink(name.constData());
        return failWith(error, err);
    };
    if (const int injected = fileFault(FileStep::Write, faultsAs.isEmpty() ? path : faultsAs))
        return undo(injected);
    struct stat st {};
    if (const int err = writeSynced(fd, bytes, st))
        return undo(err == kShortFile ? ENOSPC : err);
    noteShareTime(parentOf(tidy(path)), st);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(name.constData());
        return failWith(error, err);
    }
    return true;
}

std::optional<qint64> shareNowMs(const QString& beside)
{
    // Half a minute of this computer's steady clock is close enough to the
    // server's; a server whose clock is set anew is then asked again.
    constexpr auto kFresh = std::chrono::seconds(30);
    const QString folder = parentOf(tidy(beside));
    // The server's time then, carried forward by the steady clock.
    auto known = [&](bool freshOnly) -> std::optional<qint64> {
        const std::lock_guard<std::mutex> hold(g_shareTimesMutex);
        const auto it = g_shareTimes.constFind(folder);
        if (it == g_shareTimes.constEnd())
            return std::nullopt;
        const auto since = std::chrono::steady_clock::now() - it->at;
        if (freshOnly && since >= kFresh)
            return std::nullopt;
        return it->serverMs + std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    };
    if (const auto now = known(true))
        return now;
    // Asked by a file of the name the litter sweep knows, in case this program is killed meanwhile.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString probe = temporaryBeside(tidy(beside));
        if (createExclusive(probe, QByteArray())) {
            removeFile(probe);
            return known(false);
        }
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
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
