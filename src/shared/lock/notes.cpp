#include "shared/lock/notes.h"

#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/names.h"
#include "shared/platform/filejob.h"
#include "shared/platform/host.h"
#include "shared/state.h"
#include "shared/syserror.h"
#include "shared/tempname.h"
#include "shared/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <unistd.h>

// A note "<Lokalordner>/Spielerkontrollen/<token>.dat" holds the lock's
// path, its UTF-8 percent-encoded, on a line of its own, then the lock's
// lines as this process writes them (date, holder, token, start time): the
// holder tells a later start whether the note's process is gone.

namespace zpb {

namespace {
// "<token>.dat" in "<Lokalordner>/Spielerkontrollen".
const QLatin1String kNotesFolder("Spielerkontrollen");
const QLatin1String kNoteSuffix(".dat");
// A note is a line of at most a path percent-encoded and a lock's lines.
constexpr qint64 kNoteLimit = 32 * 1024;
// Anyone may put anything into the machine's folder: a start looks at no
// more than this many entries and notes.
constexpr int kMostEntries = 2000;
constexpr int kMostNotes = 200;
// A share that hangs in a request holds the start's pass up; the login goes
// on after this long (the lock, if still there, refuses as before).
constexpr auto kLongestWait = std::chrono::seconds(30);

bool isDir(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The notes' folder of this workstation; empty while no local folder is known.
QString notesFolder(const QString& localFolder)
{
    if (!QDir::isAbsolutePath(localFolder))
        return {};
    return joinPath(localFolder, kNotesFolder);
}

QString notePath(const QString& folder, const QByteArray& token)
{
    return joinPath(folder, QString::fromLatin1(token) + kNoteSuffix);
}

// The lock's path comes back exactly, whatever Windows-1252 can hold.
QByteArray encodePath(const QString& path) { return path.toUtf8().toPercentEncoding("/"); }

std::optional<QString> decodePath(const QByteArray& line)
{
    for (char c : line)
        if (c <= ' ' || c > '~')
            return std::nullopt;
    const QByteArray raw = QByteArray::fromPercentEncoding(line);
    const QString path = QString::fromUtf8(raw);
    if (path.toUtf8() != raw)
        return std::nullopt; // not UTF-8
    // A NUL would end the name the system is given early.
    if (path.contains(QChar(0)))
        return std::nullopt;
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        return std::nullopt;
    if (lockFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)) != LockFileName::LoginLock)
        return std::nullopt;
    return path;
}

// Written whole as every file is, but as a file of this disk: the share's
// short locks and faults do not concern it.
bool writeNote(const QString& note, const QByteArray& bytes, QString* why) { return writeLocalFileWhole(note, bytes, why); }

bool removeNote(const QString& note, QString* why)
{
    if (::unlink(QFile::encodeName(note).constData()) == 0 || errno == ENOENT)
        return true;
    *why = systemErrorText(errno);
    return false;
}

struct Note {
    QString lock;
    QByteArray token;
    QByteArray holder; // the lock's content as its maker wrote it
};

// A note as it was written; nothing for anything else.
std::optional<Note> readNote(const QString& file, const QByteArray& token)
{
    const int fd = openExact(file, kNoteLimit);
    if (fd < 0)
        return std::nullopt;
    const auto bytes = readAllFrom(fd, kNoteLimit);
    ::close(fd);
    if (!bytes)
        return std::nullopt;
    const qsizetype end = bytes->indexOf("\r\n");
    if (end < 0)
        return std::nullopt;
    const auto lock = decodePath(bytes->left(end));
    const QByteArray holder = bytes->mid(end + 2);
    if (!lock || lockToken(holder) != token || !lockimpl::holderOf(holder))
        return std::nullopt;
    return Note{*lock, token, holder};
}

// The login locks this process noted, by token, and where their notes lie.
struct Noted {
    QString lock;
    QString note; // empty when none was written
};
std::mutex g_notedMutex;
QHash<QByteArray, Noted> g_noted;

void remember(const QByteArray& token, const Noted& noted)
{
    const std::lock_guard<std::mutex> hold(g_notedMutex);
    g_noted.insert(token, noted);
}

// One start's pass at a time; a login waits while one runs.
struct Pass {
    std::mutex mutex;
    std::condition_variable over;
    int running = 0;
    // The last pass kept a note it could not settle.
    bool left = false;
};

Pass& pass()
{
    // Lives as long as the process: a pass may still run at its exit.
    static auto* p = new Pass;
    return *p;
}

void passOver(bool left)
{
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        --p.running;
        p.left = left;
    }
    p.over.notify_all();
}

// Gives back what a note names when its holder is gone; true when the
// note is done with.
bool giveBack(const Note& note)
{
    if (!isStaleLock(note.holder, workstation()))
        return false; // its program still runs (another account's, maybe)
    // A share that is away says "no such file" too: the lock may still be there.
    const QString memo = QFileInfo(note.lock).path();
    if (!isDir(memo))
        return false;
    QString why;
    if (!releaseLock(note.lock, note.token, &why)) {
        std::fprintf(stderr, "Zappelbuben: Spielerkontrolle %s nicht zurückgegeben: %s\n", qUtf8Printable(note.lock),
                     qUtf8Printable(why));
        return false;
    }
    return isDir(memo);
}

// True when a note stays that a later pass may settle.
bool giveBackAllIn(const QString& folder)
{
    bool left = false;
    const QRegularExpression noteName(QStringLiteral("^[0-9a-f]{32}\\.dat$"));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    int entries = 0;
    int notes = 0;
    while (it.hasNext() && entries++ < kMostEntries && notes < kMostNotes) {
        it.next();
        const QString name = it.fileName();
        if (!noteName.match(name).hasMatch()) {
            // A write cut short by a kill; a younger one may be under way.
            const QString of = name.left(name.size() - 7);
            if (noteName.match(of).hasMatch() && isWriteLitterOf(name, of)
                && it.fileInfo().lastModified().secsTo(QDateTime::currentDateTime()) >= 60)
                ::unlink(QFile::encodeName(it.filePath()).constData());
            continue;
        }
        ++notes;
        const QByteArray token = name.left(32).toLatin1();
        const auto note = readNote(it.filePath(), token);
        if (note && giveBack(*note)) {
            QString why;
            if (!removeNote(it.filePath(), &why))
                std::fprintf(stderr, "Zappelbuben: Notiz %s bleibt: %s\n", qUtf8Printable(it.filePath()), qUtf8Printable(why));
        } else if (note) {
            left = true;
        }
    }
    return left;
}
} // namespace

void noteLoginLock(const QString& path, const QByteArray& token)
{
    // Short locks go by themselves: a minute and they count as stale.
    if (!lockimpl::isLockToken(token) || lockFileName(QFileInfo(path).fileName()) != LockFileName::LoginLock)
        return;
    remember(token, Noted{path, {}});
    const QString folder = notesFolder(G().Lokalordner);
    if (folder.isEmpty())
        return;
    // Only the notes' own folder is made: a local folder that is missing stays so.
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "Zappelbuben: Ordner %s nicht angelegt: %s\n", qUtf8Printable(folder), std::strerror(errno));
        return;
    }
    const QString note = notePath(folder, token);
    QString why;
    if (!writeNote(note, encodePath(path) + "\r\n" + lockimpl::ownContent(token), &why)) {
        std::fprintf(stderr, "Zappelbuben: Notiz zu %s nicht geschrieben: %s\n", qUtf8Printable(path), qUtf8Printable(why));
        return;
    }
    remember(token, Noted{path, note});
}

void forgetLoginLock(const QByteArray& token)
{
    Noted noted;
    {
        const std::lock_guard<std::mutex> hold(g_notedMutex);
        const auto it = g_noted.constFind(token);
        if (it == g_noted.constEnd())
            return;
        noted = *it;
        g_noted.erase(it);
    }
    if (noted.note.isEmpty())
        return;
    QString why;
    // One left behind costs the next start a look at a lock that is gone.
    if (!removeNote(noted.note, &why))
        std::fprintf(stderr, "Zappelbuben: Notiz %s bleibt: %s\n", qUtf8Printable(noted.note), qUtf8Printable(why));
}

bool loginDataFolderAway(const QString& path)
{
    QStringList memos;
    {
        const std::lock_guard<std::mutex> hold(g_notedMutex);
        for (const Noted& noted : std::as_const(g_noted))
            memos << QFileInfo(noted.lock).path();
    }
    const QString asked = QDir::cleanPath(path);
    for (const QString& memo : std::as_const(memos)) {
        const QString data = QFileInfo(memo).path();
        if ((asked.compare(data, Qt::CaseInsensitive) == 0 || asked.startsWith(data + QLatin1Char('/'), Qt::CaseInsensitive))
            && !isDir(memo))
            return true;
    }
    return false;
}

void startGivingBackLeftLoginLocks()
{
    const QString folder = notesFolder(G().Lokalordner);
    if (folder.isEmpty())
        return;
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        ++p.running;
    }
    try {
        std::thread([folder] {
            passOver(giveBackAllIn(folder));
        }).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "Zappelbuben: Spielerkontrollen nicht geprüft: %s\n", e.what());
        passOver(true);
    }
}

void retryLeftLoginNotes()
{
    {
        Pass& p = pass();
        const std::lock_guard<std::mutex> hold(p.mutex);
        if (p.running > 0 || !p.left)
            return;
    }
    startGivingBackLeftLoginLocks();
}

void waitForLeftLoginLocks()
{
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        if (p.running == 0)
            return;
    }
    runFileJob([&p] {
        std::unique_lock<std::mutex> hold(p.mutex);
        p.over.wait_for(hold, kLongestWait, [&p] { return p.running == 0; });
    });
}

} // namespace zpb
