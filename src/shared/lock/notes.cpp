#include "shared/lock/notes.h"

#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/ledger.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/wait.h"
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
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

// A note "<Lokalordner>/Spielerkontrollen/<token>.dat" holds the lock's
// path, its UTF-8 percent-encoded, on a line of its own, then the lock's
// lines as this process writes them (date, holder, token, start time). The
// note only says where to look: a later start judges the lock by the lock's
// own lines, and a note whose lines are not its lock's gives nothing back.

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
constexpr qint64 kLongestWaitMs = 30 * 1000;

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

// A login lock this process noted and holds still: the ledger keeps its note.
bool isOwnNote(const QByteArray& token) { return lockimpl::Ledger::get().entry(token).noted; }

// A lock's path as a login compares it with a note's: the share may ignore
// letter case.
QString pathKey(const QString& path) { return QDir::cleanPath(path).toCaseFolded(); }

bool isIn(const QString& path, const QString& folder)
{
    return !folder.isEmpty()
        && (path.compare(folder, Qt::CaseInsensitive) == 0 || path.startsWith(folder + QLatin1Char('/'), Qt::CaseInsensitive));
}

// A data folder the start made because it was missing: the folder a note's
// lock was made in may come back in its place. Known by its inode, so that
// the real one back under the same name counts again.
struct MadeAnew {
    QString path;
    dev_t dev = 0;
    ino_t ino = 0;

    bool holds(const QString& folder) const
    {
        if (!isIn(folder, path))
            return false;
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }
};

// What a pass goes over.
struct PassOrder {
    QString folder;     // the notes' folder
    QString dataFolder; // the data folder of this start: its notes come first
    MadeAnew madeAnew;
    bool start = false; // the start's pass, which logins wait for
};

// The passes over the notes, one set of state for all: the start's pass,
// and a pass again at the next chance. A login waits only for its own lock
// in the start's pass.
struct Pass {
    std::mutex mutex;
    std::condition_variable settled;
    int running = 0;
    PassOrder last; // the start's, which a pass again repeats
    // The last pass kept a note it could not settle (the share away).
    bool left = false;
    // Start's passes that have not yet read their notes.
    int reading = 0;
    // The locks a start's pass has still to settle, by pathKey().
    QHash<QString, int> unsettled;
    // Locks a login waited for as long as it may: no login waits for them again.
    QSet<QString> waitedOut;
};

Pass& pass()
{
    // Lives as long as the process: a pass may still run at its exit.
    static auto* p = new Pass;
    return *p;
}

void settledOne(const QString& lock)
{
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        const QString key = pathKey(lock);
        if (--p.unsettled[key] <= 0)
            p.unsettled.remove(key);
    }
    p.settled.notify_all();
}

void passOver(bool left)
{
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        --p.running;
        p.left = left;
    }
    p.settled.notify_all();
}

// The lock's lines past its date: holder, token, start time.
QStringList holderLines(const QByteArray& content) { return splitLines(decode1252(content)).mid(1); }

// The lines name a process of this very machine (never a damaged id).
bool namesThisMachine(const QByteArray& content, Workstation& here)
{
    const auto h = lockimpl::holderOf(content);
    if (!h || h->damaged || !h->hasIds || !lockimpl::sameHost(*h, here))
        return false;
    const QString machine = lockimpl::idField(here.machineId());
    return machine != QStringLiteral("-") && h->machineId == machine;
}

enum class Settled {
    Done, // the note goes: its lock is given back, gone, or never was the note's to give back
    Kept, // its program still runs (another account's, maybe)
    Left, // the share is away, or the lock's folder is not the one it was made in
};

// The note says where to look; the lock's own lines say whose it is: the
// anyone-writable notes' folder never decides what is removed.
Settled settle(const Note& note, const MadeAnew& madeAnew)
{
    const QString memo = QFileInfo(note.lock).path();
    // A share that is away says "no such file" too: the lock may still be there.
    if (!isDir(memo) || madeAnew.holds(memo))
        return Settled::Left;
    lockimpl::Retry retry;
    bool missing = false;
    const auto seen = lockimpl::look(note.lock, retry, &missing);
    if (!seen)
        return missing && isDir(memo) ? Settled::Done : Settled::Left;
    Workstation& here = workstation();
    // Another's by now (the teacher's repair, a login elsewhere since), or
    // lines that are not the note's: nothing of it is the note's to remove.
    if (lockToken(seen->content) != note.token || holderLines(seen->content) != holderLines(note.holder)
        || !namesThisMachine(seen->content, here))
        return Settled::Done;
    if (!isOtherLogin(seen->content, here) || !isStaleLock(seen->content, here))
        return Settled::Kept;
    QString why;
    if (!releaseLock(note.lock, note.token, &why)) {
        std::fprintf(stderr, "Zappelbuben: Spielerkontrolle %s nicht zurückgegeben: %s\n", qUtf8Printable(note.lock),
                     qUtf8Printable(why));
        return Settled::Left;
    }
    return isDir(memo) ? Settled::Done : Settled::Left;
}

struct NoteFile {
    QString file;
    Note note;
};

// Every note a process of this workstation left, this process's own not
// counted; litter of a note's write cut short by a kill goes.
std::vector<NoteFile> readNotes(const QString& folder)
{
    std::vector<NoteFile> found;
    const QRegularExpression noteName(QStringLiteral("^[0-9a-f]{32}\\.dat$"));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    int entries = 0;
    int notes = 0;
    while (it.hasNext() && entries++ < kMostEntries && notes < kMostNotes) {
        it.next();
        const QString name = it.fileName();
        if (!noteName.match(name).hasMatch()) {
            // A write cut short by a kill; a younger one may be under way.
            const QString of = writeLitterTarget(name);
            if (!of.isEmpty() && noteName.match(of).hasMatch()
                && it.fileInfo().lastModified().secsTo(QDateTime::currentDateTime()) >= 60)
                ::unlink(QFile::encodeName(it.filePath()).constData());
            continue;
        }
        ++notes;
        const QByteArray token = name.left(32).toLatin1();
        if (isOwnNote(token))
            continue;
        if (auto note = readNote(it.filePath(), token))
            found.push_back(NoteFile{it.filePath(), std::move(*note)});
    }
    return found;
}

// True when a note stays that a later pass may settle.
bool runPass(const PassOrder& order)
{
    Pass& p = pass();
    std::vector<NoteFile> notes = readNotes(order.folder);
    // The data folder logins go to first; a share that hangs elsewhere holds none of them up.
    std::stable_partition(notes.begin(), notes.end(),
                          [&order](const NoteFile& n) { return isIn(QDir::cleanPath(n.note.lock), order.dataFolder); });
    if (order.start) {
        {
            const std::lock_guard<std::mutex> hold(p.mutex);
            for (const NoteFile& n : notes)
                ++p.unsettled[pathKey(n.note.lock)];
            --p.reading;
        }
        p.settled.notify_all();
    }
    bool left = false;
    for (const NoteFile& n : notes) {
        // A login of this process may have made its own lock there meanwhile.
        const Settled settled = isOwnNote(n.note.token) ? Settled::Kept : settle(n.note, order.madeAnew);
        if (settled == Settled::Done) {
            QString why;
            if (!removeNote(n.file, &why))
                std::fprintf(stderr, "Zappelbuben: Notiz %s bleibt: %s\n", qUtf8Printable(n.file), qUtf8Printable(why));
        }
        left = left || settled == Settled::Left;
        if (order.start)
            settledOne(n.note.lock);
    }
    return left;
}

void startPass(const PassOrder& order)
{
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        ++p.running;
        if (order.start)
            ++p.reading;
    }
    try {
        std::thread([order] { passOver(runPass(order)); }).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "Zappelbuben: Spielerkontrollen nicht geprüft: %s\n", e.what());
        if (order.start) {
            const std::lock_guard<std::mutex> hold(p.mutex);
            --p.reading;
        }
        passOver(true);
    }
}

// Waits until `done` or until `now` (in ms) says the longest wait is over,
// whichever is first; an end that begins meanwhile ends it: the end has its
// own time, for what this process holds. False when the time ran out.
bool waitForPass(const std::function<bool(Pass&)>& done, const std::function<qint64()>& now)
{
    Pass& p = pass();
    {
        const std::lock_guard<std::mutex> hold(p.mutex);
        if (done(p))
            return true;
    }
    return runFileJob([&p, &done, &now] {
        const qint64 until = now() + kLongestWaitMs;
        std::unique_lock<std::mutex> hold(p.mutex);
        while (!done(p)) {
            if (endTimeRuns())
                return true;
            if (now() >= until)
                return false;
            // An end's beginning is not told here: looked at this often.
            p.settled.wait_for(hold, std::chrono::milliseconds(50));
        }
        return true;
    });
}

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void noteLoginLock(const QString& path, const QByteArray& token)
{
    // Short locks go by themselves: a minute and they count as stale.
    if (!lockimpl::isLockToken(token) || lockFileName(QFileInfo(path).fileName()) != LockFileName::LoginLock)
        return;
    lockimpl::Ledger::get().setNote(token, {});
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
    lockimpl::Ledger::get().setNote(token, note);
}

void forgetLoginLock(const QByteArray& token)
{
    const QString note = lockimpl::Ledger::get().takeNote(token);
    if (note.isEmpty())
        return;
    QString why;
    // One left behind costs the next start a look at a lock that is gone.
    if (!removeNote(note, &why))
        std::fprintf(stderr, "Zappelbuben: Notiz %s bleibt: %s\n", qUtf8Printable(note), qUtf8Printable(why));
}

bool loginDataFolderAway(const QString& path)
{
    QStringList memos;
    for (const lockimpl::LockEntry& e : lockimpl::Ledger::get().all())
        if (e.noted)
            memos << QFileInfo(e.path).path();
    const QString asked = QDir::cleanPath(path);
    for (const QString& memo : std::as_const(memos)) {
        const QString data = QFileInfo(memo).path();
        if (isIn(asked, data) && !isDir(memo))
            return true;
    }
    return false;
}

void startGivingBackLeftLoginLocks(const QString& madeAnew)
{
    const QString folder = notesFolder(G().Lokalordner);
    if (folder.isEmpty())
        return;
    PassOrder order{folder, QDir::cleanPath(G().Speicherpfad), {}, true};
    struct stat st {};
    if (!madeAnew.isEmpty() && ::stat(QFile::encodeName(madeAnew).constData(), &st) == 0)
        order.madeAnew = MadeAnew{QDir::cleanPath(madeAnew), st.st_dev, st.st_ino};
    {
        Pass& p = pass();
        const std::lock_guard<std::mutex> hold(p.mutex);
        p.last = order;
        p.waitedOut.clear();
    }
    startPass(order);
}

void retryLeftLoginNotes()
{
    PassOrder order;
    {
        Pass& p = pass();
        const std::lock_guard<std::mutex> hold(p.mutex);
        if (p.running > 0 || !p.left)
            return;
        // Asked for once: a pass that settles nothing is asked for again by the next chance.
        p.left = false;
        order = p.last;
        order.start = false;
    }
    startPass(order);
}

void waitForLeftLoginLock(const QString& lock)
{
    const QString key = pathKey(lock);
    {
        Pass& p = pass();
        const std::lock_guard<std::mutex> hold(p.mutex);
        if (p.waitedOut.contains(key))
            return;
    }
    // By the lock code's clock, which tests make go faster.
    if (waitForPass([&key](Pass& p) { return p.reading == 0 && !p.unsettled.contains(key); }, lockimpl::retryNowMs))
        return;
    Pass& p = pass();
    const std::lock_guard<std::mutex> hold(p.mutex);
    p.waitedOut.insert(key);
}

void waitForLeftLoginLocks()
{
    waitForPass([](Pass& p) { return p.running == 0; }, steadyNowMs);
}

} // namespace zpb
