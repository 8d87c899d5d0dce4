#include "shared/lock/filelock.h"

#include "shared/platform/filejob.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zpb {

namespace {
constexpr qint64 kAbandonedAfterMs = 60 * 1000;
// A break lock stays this long after its break, so that a late breaker of
// the same lock cannot start again.
constexpr qint64 kBreakLockKeptSeconds = 5 * 60;
// Break locks of one judgement whose makers died before they broke it.
constexpr int kBreakSeriesMax = 20;
constexpr int kPauseMs = 20;
constexpr int kRenewEveryMs = 10 * 1000;
// A lock that cannot be read is looked at again this often before the look
// gives up (a share may fail one read now and then).
constexpr int kReadTries = 3;

std::function<QDateTime()>& clockSeam()
{
    static std::function<QDateTime()> now;
    return now;
}

QDateTime wallNow() { return clockSeam() ? clockSeam()() : QDateTime::currentDateTime(); }

QDate today() { return wallNow().date(); }

QString idField(const QString& id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')) ? QStringLiteral("-") : trimmed;
}

struct Holder {
    QString host;
    qint64 pid = 0;
    bool damaged = false; // a process id no process can have
    bool hasIds = false;  // older programs wrote host and process only
    QString machineId;
    QString bootId;
    std::optional<qint64> startTime; // written since processes are told by it
};

bool isWholeNumber(const QString& s)
{
    const qsizetype from = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (s.size() <= from)
        return false;
    for (qsizetype i = from; i < s.size(); ++i)
        if (!s[i].isDigit())
            return false;
    return true;
}

std::optional<Holder> holderOf(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 2)
        return std::nullopt;
    const QStringList fields = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Holder h;
    const qsizetype n = fields.size();
    qsizetype pidAt = -1;
    if (n >= 4 && isWholeNumber(fields[n - 3])) {
        pidAt = n - 3;
        h.machineId = fields[n - 2];
        h.bootId = fields[n - 1];
        h.hasIds = true;
    } else if (n >= 2 && isWholeNumber(fields[n - 1])) {
        pidAt = n - 1;
    } else {
        return std::nullopt;
    }
    h.host = fields.mid(0, pidAt).join(QLatin1Char(' '));
    bool ok = false;
    h.pid = fields[pidAt].toLongLong(&ok);
    h.damaged = !ok || !isProcessId(h.pid);
    const QString start = lines.value(3).trimmed();
    if (h.hasIds && !start.isEmpty() && isWholeNumber(start) && start[0].isDigit())
        h.startTime = start.toLongLong(&ok);
    if (!ok)
        h.startTime.reset();
    return h;
}

bool sameHost(const Holder& h, Workstation& here) { return h.host.compare(here.hostName(), Qt::CaseInsensitive) == 0; }

// ---- the short locks this process holds ------------------------------------

// What a look at a held lock found.
enum class Touch {
    NotOwn,     // gone, or another's
    Unreadable, // there, but it could not be read: no verdict
    Kept,       // still this holder's, its time not renewed
    Renewed,    // still this holder's, its time the server's now
};

struct Entry {
    quint64 id = 0;
    QString path;
    QByteArray token;
    std::thread::id thread;
    bool held = false;           // made (not only about to be)
    bool checkedAtWrite = false; // a whole-file write on its thread asks for it
    std::chrono::steady_clock::time_point renewedAt; // last asked to be renewed
};

// Lives as long as the process: its thread may still be renewing at exit.
class Registry {
public:
    static Registry& get()
    {
        static Registry* r = new Registry;
        return *r;
    }

    quint64 add(const QString& path, const QByteArray& token, bool checkedAtWrite)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        const quint64 id = ++m_next;
        m_entries.push_back(Entry{id, path, token, std::this_thread::get_id(), false, checkedAtWrite, {}});
        return id;
    }

    void markHeld(quint64 id)
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            for (Entry& e : m_entries)
                if (e.id == id) {
                    e.held = true;
                    e.renewedAt = std::chrono::steady_clock::now();
                }
            if (!m_started && m_intervalMs > 0)
                startThread();
        }
        m_wake.notify_all();
    }

    void remove(quint64 id)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }

    bool holds(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        for (const Entry& e : m_entries)
            if (e.token == token && e.path == path)
                return true;
        return false;
    }

    bool holdsToken(const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        for (const Entry& e : m_entries)
            if (e.token == token)
                return true;
        return false;
    }

    // The held locks, those of this thread that its writes ask for, or all.
    std::vector<Entry> held(bool thisThreadsWrites)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        std::vector<Entry> out;
        for (const Entry& e : m_entries)
            if (e.held && (!thisThreadsWrites || (e.checkedAtWrite && e.thread == std::this_thread::get_id())))
                out.push_back(e);
        return out;
    }

    void setInterval(int ms)
    {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_intervalMs = ms;
            if (!m_started && ms > 0)
                startThread();
        }
        m_wake.notify_all();
    }

private:
    void startThread()
    {
        std::thread([this] { run(); }).detach();
        m_started = true;
    }

    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_entries;
    quint64 m_next = 0;
    int m_intervalMs = kRenewEveryMs;
    bool m_started = false;
};

bool isMissing(int err) { return err == ENOENT || err == ENOTDIR; }

// Opens the lock for reading; errno set on failure.
int openLock(const QString& path)
{
    if (const int injected = fileFault(FileStep::Read, path)) {
        errno = injected;
        return -1;
    }
    return openExact(path, kSmallFileLimit);
}

// Tries `once` again while what it found says the lock could not be read.
template <typename Once, typename Unreadable>
auto retried(Once once, Unreadable unreadable)
{
    for (int attempt = 1;; ++attempt) {
        auto r = once();
        if (!unreadable(r) || attempt >= kReadTries)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
}

// Renews the lock's time when it still holds `token`.
Touch touchIfOurs(const QString& path, const QByteArray& token)
{
    return retried(
        [&] {
            const int fd = openLock(path);
            if (fd < 0)
                return isMissing(errno) ? Touch::NotOwn : Touch::Unreadable;
            const auto content = readAllFrom(fd, kSmallFileLimit);
            Touch result = !content ? Touch::Unreadable : Touch::NotOwn;
            if (content && lockToken(*content) == token) {
                const QByteArray name = QFile::encodeName(path);
                result = ::futimens(fd, nullptr) == 0 || ::utimensat(AT_FDCWD, name.constData(), nullptr, 0) == 0 ? Touch::Renewed
                                                                                                               : Touch::Kept;
            }
            ::close(fd);
            return result;
        },
        [](Touch t) { return t == Touch::Unreadable; });
}

void Registry::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_intervalMs <= 0) {
            m_wake.wait(lock);
            continue;
        }
        const auto every = std::chrono::milliseconds(m_intervalMs);
        std::optional<std::chrono::steady_clock::time_point> due;
        for (const Entry& e : m_entries)
            if (e.held && (!due || e.renewedAt + every < *due))
                due = e.renewedAt + every;
        if (!due) {
            m_wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (*due > now) {
            m_wake.wait_until(lock, *due);
            continue;
        }
        std::vector<Entry> renew;
        for (Entry& e : m_entries)
            if (e.held && e.renewedAt + every <= now) {
                e.renewedAt = now;
                renew.push_back(e);
            }
        // The share may be slow: nobody waits for the registry meanwhile.
        lock.unlock();
        for (const Entry& e : renew)
            touchIfOurs(e.path, e.token);
        lock.lock();
    }
}

QString lostText(const QString& path)
{
    return QString::fromUtf8("Die Sperrdatei %1 gehört nicht mehr zu diesem Arbeitsplatz: ein anderer Arbeitsplatz hat sie für "
                             "verlassen gehalten. Die Änderung wurde nicht gespeichert.")
        .arg(QDir::toNativeSeparators(path));
}

QString unreadableText(const QString& path, int err)
{
    return QString::fromUtf8("Die Sperrdatei %1 kann nicht gelesen werden (%2). Die Änderung wurde nicht gespeichert.")
        .arg(QDir::toNativeSeparators(path), systemErrorText(err));
}

// What a failed look says: not this holder's any more, or no verdict.
QString notHeldText(const QString& path, Touch touch, int err)
{
    return touch == Touch::Unreadable ? unreadableText(path, err) : lostText(path);
}

// Right before a whole-file write takes its file's place: every short lock
// this thread holds must still be its own. Its time is renewed by the look,
// so that nobody takes it for stale while the rename that follows is on its
// way.
bool locksStillHeld(QString* why)
{
    for (const Entry& e : Registry::get().held(true)) {
        const Touch touch = touchIfOurs(e.path, e.token);
        if (touch == Touch::NotOwn || touch == Touch::Unreadable) {
            if (why)
                *why = notHeldText(e.path, touch, errno);
            return false;
        }
    }
    return true;
}

// ---- looking at a lock -----------------------------------------------------

struct Seen {
    QByteArray content;
    qint64 mtimeMs = 0;
};

bool same(const Seen& a, const Seen& b) { return a.content == b.content && a.mtimeMs == b.mtimeMs; }

// The lock read through one open, its time from the open file. `missing`
// tells a lock that is not there from one that cannot be read (errno then
// tells why).
std::optional<Seen> look(const QString& path, bool* missing = nullptr)
{
    bool notThere = false;
    int err = 0;
    auto seen = retried(
        [&]() -> std::optional<Seen> {
            const int fd = openLock(path);
            if (fd < 0) {
                err = errno;
                notThere = isMissing(err);
                return std::nullopt;
            }
            auto content = readAllFrom(fd, kSmallFileLimit);
            err = errno;
            struct stat st {};
            const bool stated = ::fstat(fd, &st) == 0;
            if (!stated)
                err = errno;
            ::close(fd);
            if (!content || !stated)
                return std::nullopt;
            return Seen{*content, qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
        },
        [&](const std::optional<Seen>& s) { return !s && !notThere; });
    // Not there is a verdict: no second look.
    if (missing)
        *missing = notThere;
    if (!seen)
        errno = err;
    return seen;
}

// Older than a minute by the file server's clock (this workstation's may be
// minutes wrong). Not old when the server's time cannot be had.
bool oldByShare(const Seen& s, const QString& path, qint64 ms = kAbandonedAfterMs)
{
    const auto now = shareNowMs(path);
    return now && *now - s.mtimeMs > ms;
}

bool staleSeen(const Seen& s, LockKind kind, const QString& path)
{
    Workstation& here = workstation();
    if (kind == LockKind::Login) {
        // Empty: an older version killed between making and writing it.
        if (s.content.isEmpty())
            return oldByShare(s, path);
        return isStaleLock(s.content, here);
    }
    const QByteArray token = lockToken(s.content);
    if (!token.isEmpty() && Registry::get().holds(path, token))
        return false; // held further up in this very process
    if (oldByShare(s, path))
        return true;
    if (s.content.isEmpty())
        return false;
    if (!isOtherLogin(s.content, here))
        return !token.isEmpty(); // this process's, and not held any more
    return isStaleLock(s.content, here);
}

// "<path>." and six letters or digits: a name of this process's own, which
// the litter sweep knows should it stay behind.
QString asideName(const QString& path)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return name;
}

// Renames; errno set on failure.
bool renameStep(const QString& from, const QString& to)
{
    if (const int injected = fileFault(FileStep::Rename, from)) {
        errno = injected;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// How a file took a name that had to be free.
enum class Took {
    Linked,      // a second name: the first one still to go
    Renamed,     // the first name gone with it
    Taken,       // the name was not free
    Unsupported, // the share can do neither
    Failed,      // errno tells why
};

// A share that reconnects fails every request for a second or two, and a
// read-only spell passes too: worth trying again.
bool isTransient(int err)
{
    switch (err) {
    case EIO:
    case ESTALE:
    case EAGAIN:
    case EINTR:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
    case EROFS:
        return true;
    default:
        return false;
    }
}

// A share without hard links may say so as EPERM, or (a Samba server whose
// disk has none, through its client) as "access denied".
bool linkUnsupported(int err) { return err == EPERM || err == EACCES || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

bool exclusiveRenameUnsupported(int err) { return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// A request answered "there already" may have been done: NFS sends it again
// when its reply was lost, and the second one finds the first one's work.
// Done when `from` has its second name `to`, or `to` holds `content` (a
// token makes it this holder's and no one else's).
bool doneAfterAll(const QString& from, const QString& to, const QByteArray& content)
{
    struct stat f {};
    struct stat t {};
    if (::stat(QFile::encodeName(from).constData(), &f) == 0 && f.st_nlink == 2
        && ::stat(QFile::encodeName(to).constData(), &t) == 0 && f.st_dev == t.st_dev && f.st_ino == t.st_ino)
        return true;
    if (content.isEmpty())
        return false;
    const auto there = look(to);
    return there && there->content == content;
}

// Tries a request that takes a name again while the share fails it for a
// moment; 0 or the errno it ended with.
int triedAgain(const std::function<int()>& once)
{
    return retried(once, [](int err) { return isTransient(err); });
}

// Gives `from` (holding `content`, empty when unknown) the name `to` only
// while nothing has that name: a hard link, or where the share has none a
// rename that replaces nothing.
Took takeName(const QString& from, const QString& to, const QByteArray& content)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    int err = triedAgain([&] {
        if (const int injected = fileFault(FileStep::Link, to))
            return injected;
        return ::link(f.constData(), t.constData()) == 0 ? 0 : errno;
    });
    if (!err)
        return Took::Linked;
    if (err == EEXIST)
        return doneAfterAll(from, to, content) ? Took::Linked : Took::Taken;
    if (!linkUnsupported(err)) {
        errno = err;
        return Took::Failed;
    }
    int tries = 0;
    err = triedAgain([&] {
        ++tries;
        if (const int injected = fileFault(FileStep::Link, to))
            return injected;
        return ::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    });
    if (!err)
        return Took::Renamed;
    // Tried again, a rename done before finds nothing left to rename.
    if ((err == EEXIST || (err == ENOENT && tries > 1)) && !content.isEmpty() && doneAfterAll(from, to, content))
        return QFileInfo::exists(from) ? Took::Linked : Took::Renamed;
    errno = err;
    if (err == EEXIST)
        return Took::Taken;
    return exclusiveRenameUnsupported(err) ? Took::Unsupported : Took::Failed;
}

enum class PutBack {
    Back,  // under its name again
    Aside, // a new lock stands there, or the folder lets nothing be done
};

// Puts a lock set aside back where nothing stands now. Where a new lock
// stands it stays aside, under its name of its own, for its holder: nobody
// else removes it (the litter sweep does once its holder is gone).
PutBack putBack(const QString& aside, const QString& path, const QByteArray& content)
{
    switch (takeName(aside, path, content)) {
    case Took::Linked:
        ::unlink(QFile::encodeName(aside).constData());
        return PutBack::Back;
    case Took::Renamed:
        return PutBack::Back;
    case Took::Unsupported:
        if (!QFileInfo::exists(path) && ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0)
            return PutBack::Back;
        return PutBack::Aside;
    case Took::Taken:
    case Took::Failed:
        break;
    }
    return PutBack::Aside;
}

// What became of a lock set aside to be removed if it is the one meant.
enum class SetAside {
    Removed,    // the one meant, gone
    Vanished,   // nothing there to set aside
    NotMoved,   // it could not be set aside: under its name still
    Unreadable, // not readable where it was set: back, or aside for its holder
    Other,      // not the one meant: back, or aside for its holder
    Kept,       // the one meant, not removable: back under its name
    Stranded,   // the one meant, neither removed nor back: aside, where it locks nothing
};

struct Removal {
    SetAside what = SetAside::Removed;
    QString why;       // the reason, where something could not be done
    int err = 0;       // its errno
    QString aside;     // the name it was set aside under
    bool lies = false; // it lies there still, its fate not settled
};

// Reads the lock set aside at `aside` and removes it when `meant` says it is
// the one meant; anything else goes back to `path`, or where a new lock
// stands by then, stays aside for its holder.
Removal settleAside(const QString& aside, const QString& path, const std::function<bool(const Seen&)>& meant)
{
    Removal r;
    r.aside = aside;
    bool missing = false;
    const auto moved = look(aside, &missing);
    if (!moved && missing) {
        r.what = SetAside::Vanished;
        return r;
    }
    if (!moved || !meant(*moved)) {
        r.what = moved ? SetAside::Other : SetAside::Unreadable;
        r.err = errno;
        r.why = systemErrorText(r.err);
        r.lies = putBack(aside, path, moved ? moved->content : QByteArray()) != PutBack::Back;
        return r;
    }
    if (!removeFile(aside, &r.why)) {
        r.err = errno;
        r.lies = putBack(aside, path, moved->content) != PutBack::Back;
        r.what = r.lies ? SetAside::Stranded : SetAside::Kept;
    }
    return r;
}

// Sets the lock at `path` aside under a name of its own, reads it there and
// removes it only when `meant` says it is the one meant: what goes is what
// was read (see settleAside()).
Removal removeIfMeant(const QString& path, const std::function<bool(const Seen&)>& meant)
{
    const QString aside = asideName(path);
    if (!renameStep(path, aside)) {
        Removal r;
        r.err = errno;
        r.what = isMissing(r.err) ? SetAside::Vanished : SetAside::NotMoved;
        r.why = systemErrorText(r.err);
        return r;
    }
    return settleAside(aside, path, meant);
}

// "<path>.brk-" and 16 hex digits of what was judged: one name for one
// judgement of one lock.
QString breakLockName(const QString& path, const Seen& judged)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(judged.content);
    hash.addData(QByteArray::number(judged.mtimeMs));
    return path + QStringLiteral(".brk-") + QString::fromLatin1(hash.result().toHex().left(16));
}

// The lock content of this process on `here`, with `token`.
QByteArray contentOf(const QDate& date, Workstation& here, const QByteArray& token)
{
    return lockContent(date, here.hostName(), here.processId(), here.machineId(), here.bootId(), token,
                       here.startTime(here.processId()));
}

QByteArray ownContent(const QByteArray& token) { return contentOf(today(), workstation(), token); }

// The litter sweep keeps a break lock some minutes after its break, and a
// lock set aside (or the file it was made from) while its holder may still
// look for it: held by this process, or by a process of this machine that
// still runs. A lock that cannot be read stays too.
bool keepLockLitter(const QString& path, qint64 ageSeconds)
{
    switch (lockFileName(QFileInfo(path).fileName())) {
    case LockFileName::BreakLock:
        return ageSeconds < kBreakLockKeptSeconds;
    case LockFileName::Aside:
        break;
    case LockFileName::None:
    case LockFileName::Lock:
        return false;
    }
    bool missing = false;
    const auto seen = look(path, &missing);
    if (!seen)
        return !missing;
    const QByteArray token = lockToken(seen->content);
    if (!token.isEmpty() && Registry::get().holdsToken(token))
        return true;
    Workstation& here = workstation();
    const auto h = holderOf(seen->content);
    return h && h->hasIds && sameHost(*h, here) && h->machineId == idField(here.machineId())
        && !isStaleLock(seen->content, here);
}

void installChecks()
{
    setReplaceCheck(&locksStillHeld);
    setLitterKeep(&keepLockLitter);
}

// Also before the first lock of a run: the first write into a folder sweeps it.
const bool g_checksInstalled = (installChecks(), true);

// The holder's own: the token, or for a lock without one, one naming this process.
bool isOwn(const QByteArray& content, const QByteArray& token)
{
    if (!token.isEmpty())
        return lockToken(content) == token;
    return !content.isEmpty() && !isOtherLogin(content, workstation());
}

// The window repaints and its timers run while another workstation holds
// the lock or the share fails a release for a moment; input given meanwhile
// is dropped (delivered later, it would start the waiting action a second
// time), and a busy cursor shows. Off the GUI thread it just sleeps.
class Wait {
public:
    void pause(int ms = kPauseMs)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        if (!m_busy)
            m_busy.emplace();
        // The loop sleeps until the timer's event, or any other, wakes it.
        bool due = false;
        QTimer::singleShot(ms, app, [&due] { due = true; });
        while (!due)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

private:
    std::optional<Busy> m_busy; // from the first pause on
};

// A registration that ends with its scope unless kept.
struct Registered {
    quint64 id;
    ~Registered()
    {
        if (id)
            Registry::get().remove(id);
    }
};

// Makes the lock at `path`, whole before it has its name: its content goes
// into a file of its own beside `tempOf`'s lock first (a name the litter
// sweep knows), which then takes the lock's name only while it is free.
// Where the share can neither link nor rename exclusively, it is made in
// place and written at once, as older versions did.
bool makeWhole(const QString& path, const QByteArray& content, QString* error, const QString& tempOf)
{
    installChecks();
    QString temp;
    bool written = false;
    // Another workstation may be writing a file of the same name just now.
    for (int attempt = 0; !written && attempt < 5; ++attempt) {
        temp = asideName(tempOf);
        written = createExclusive(temp, content, error, path);
        if (!written && errno != EEXIST)
            return false;
    }
    if (!written)
        return false;
    const QByteArray tempName = QFile::encodeName(temp);
    const Took took = takeName(temp, path, content);
    const int err = errno;
    if (took != Took::Renamed)
        ::unlink(tempName.constData());
    switch (took) {
    case Took::Linked:
    case Took::Renamed:
        return true;
    case Took::Unsupported:
        return createExclusive(path, content, error);
    case Took::Taken:
        if (error)
            *error = systemErrorText(EEXIST);
        errno = EEXIST;
        return false;
    case Took::Failed:
        break;
    }
    if (error)
        *error = systemErrorText(err);
    errno = err;
    return false;
}

// The break lock of one judgement of `path`, made by this breaker; empty
// when another breaker is at work on it (`result` Live) or none can be made
// (NotRemovable). A break lock whose maker is gone before it broke anything
// (it no longer runs on this machine, or it is a minute old by the share's
// clock) gives way to the next of its series "-2", "-3", ...
QString makeBreakLock(const QString& path, const Seen& judged, const QByteArray& token, Registered& registered,
                      LockBreak* result, QString* why)
{
    const QString first = breakLockName(path, judged);
    const QByteArray content = ownContent(token);
    for (int n = 1; n <= kBreakSeriesMax; ++n) {
        const QString name = n == 1 ? first : first + QStringLiteral("-%1").arg(n);
        registered.id = Registry::get().add(name, token, false);
        QString reason;
        if (makeWhole(name, content, &reason, path))
            return name;
        const int err = errno;
        Registry::get().remove(std::exchange(registered.id, 0));
        if (err != EEXIST && !QFileInfo::exists(name)) {
            if (why)
                *why = reason;
            *result = LockBreak::NotRemovable;
            return {};
        }
        bool missing = false;
        const auto other = look(name, &missing);
        if (!other || !staleSeen(*other, LockKind::Short, name))
            break;
    }
    *result = LockBreak::Live;
    return {};
}


// ---- releasing -------------------------------------------------------------

// A share that reconnects fails every request for a second or two: a
// release tries again this long before it leaves the lock.
constexpr int kReleaseRetryMs = 10 * 1000;
// Between two tries, growing up to this.
constexpr int kReleasePauseMaxMs = 500;

std::function<qint64()>& retryClockSeam()
{
    static std::function<qint64()> now;
    return now;
}

qint64 retryNowMs()
{
    if (retryClockSeam())
        return retryClockSeam()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What one try at a release came to.
struct ReleaseTry {
    bool gone = false; // this holder's lock is not there any more
    int err = 0;       // why not
    QString why;
    QString aside;     // lies aside under this name still, for the next try to settle
    bool stranded = false;
};

// One try: look, set aside, read there, remove; or, where an earlier try left
// the lock aside, settle that.
ReleaseTry releaseOnce(const QString& path, const QByteArray& token, const QString& aside)
{
    const auto own = [&](const Seen& s) { return isOwn(s.content, token); };
    ReleaseTry t;
    Removal r;
    if (aside.isEmpty()) {
        bool missing = false;
        const auto seen = look(path, &missing);
        if (!seen) {
            // No verdict: what cannot be read is not moved.
            t.gone = missing;
            t.err = errno;
            t.why = systemErrorText(t.err);
            return t;
        }
        if (!own(*seen)) {
            t.gone = true; // another holder's since this one's was broken or repaired
            return t;
        }
        r = removeIfMeant(path, own);
    } else {
        r = settleAside(aside, path, own);
    }
    switch (r.what) {
    case SetAside::Removed:
    case SetAside::Vanished:
    case SetAside::Other:
        t.gone = true;
        return t;
    case SetAside::NotMoved:
    case SetAside::Unreadable: // no verdict: back, or aside to be read again
    case SetAside::Kept:
    case SetAside::Stranded:
        break;
    }
    t.err = r.err;
    t.why = r.why;
    if (r.lies)
        t.aside = r.aside;
    t.stranded = r.what == SetAside::Stranded;
    return t;
}

// releaseLock(), trying again for `retryMs` while the share fails it for a
// moment: asleep between tries off the GUI thread, on it with the window
// going on and a busy cursor.
bool releaseWithin(const QString& path, const QByteArray& token, int retryMs, QString* error = nullptr)
{
    installChecks();
    const qint64 until = retryNowMs() + retryMs;
    Wait wait;
    int pauseMs = kPauseMs;
    QString aside;
    for (;;) {
        const ReleaseTry t = releaseOnce(path, token, aside);
        if (t.gone)
            return true;
        aside = t.aside;
        if (!isTransient(t.err) || retryNowMs() >= until) {
            if (error)
                *error = !t.stranded ? t.why
                                     // Neither removed nor back: under its name there is no lock any more.
                                     : QString::fromUtf8("%1. Sie liegt jetzt als %2 daneben, sperrt nichts mehr und wird entfernt, sobald der "
                                                         "Datenordner es zulässt")
                                           .arg(t.why, QFileInfo(t.aside).fileName());
            return false;
        }
        wait.pause(pauseMs);
        pauseMs = std::min(pauseMs * 2, kReleasePauseMaxMs);
    }
}

// Short locks whose release failed: this process tries again at its next
// acquire and at the logout, rather than leave them blocking the others
// for a minute.
struct LeftLock {
    QString path;
    QByteArray token;
};

class LeftLocks {
public:
    static LeftLocks& get()
    {
        static LeftLocks* l = new LeftLocks;
        return *l;
    }
    void add(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_left.push_back(LeftLock{path, token});
    }
    std::vector<LeftLock> take()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(m_left, {});
    }

private:
    std::mutex m_mutex;
    std::vector<LeftLock> m_left;
};

// Login locks made by this process and not released yet: an end of the
// program in the middle of a login or a logout gives them back.
class HeldLogins {
public:
    static HeldLogins& get()
    {
        static HeldLogins* h = new HeldLogins;
        return *h;
    }
    void add(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_held.push_back(LeftLock{path, token});
    }
    void forget(const QString& path, const QByteArray& token)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        std::erase_if(m_held, [&](const LeftLock& l) { return l.path == path && l.token == token; });
    }
    std::vector<LeftLock> all()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_held;
    }

private:
    std::mutex m_mutex;
    std::vector<LeftLock> m_held;
};

} // namespace

// ---- content ---------------------------------------------------------------

QByteArray newLockToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId,
                       const QByteArray& token, std::optional<qint64> startTime)
{
    QByteArray out = date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n"
                   + encode1252(host + QLatin1Char(' ') + QString::number(pid) + QLatin1Char(' ') + idField(machineId)
                                + QLatin1Char(' ') + idField(bootId))
                   + "\r\n";
    if (!token.isEmpty()) {
        out += token + "\r\n";
        if (startTime)
            out += QByteArray::number(*startTime) + "\r\n";
    }
    return out;
}

QByteArray lockContent(const QDate& date, Workstation& here) { return contentOf(date, here, newLockToken()); }

QByteArray lockToken(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 3)
        return {};
    const QString token = lines[2].trimmed();
    if (token.size() != 32)
        return {};
    for (QChar c : token)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return {};
    return token.toLatin1();
}

bool isStaleLock(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h)
        return false;
    if (h->damaged)
        return true;
    if (!h->hasIds || !sameHost(*h, here))
        return false;
    // Without a machine id of its own a clone cannot be told from this machine.
    const QString machine = idField(here.machineId());
    if (machine == QStringLiteral("-") || h->machineId != machine)
        return false;
    const QString boot = idField(here.bootId());
    if (boot != QStringLiteral("-") && h->bootId != QStringLiteral("-") && h->bootId != boot)
        return true; // restarted since: nothing of that boot runs any more
    if (h->pid == here.processId())
        return true;
    return h->startTime ? !here.runningSince(h->pid, *h->startTime) : !here.programRunning(h->pid);
}

bool isOtherLogin(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h)
        return false;
    if (!sameHost(*h, here) || h->pid != here.processId())
        return true;
    if (h->startTime) {
        const auto own = here.startTime(here.processId());
        if (own && *own != *h->startTime)
            return true; // an earlier process under this id
    }
    return h->hasIds && (h->machineId != idField(here.machineId()) || h->bootId != idField(here.bootId()));
}

bool makeLock(const QString& path, const QByteArray& content, QString* error)
{
    return makeWhole(path, content, error, path);
}

// ---- judging and breaking --------------------------------------------------

LockBreak breakStaleLock(const QString& path, LockKind kind, QString* why)
{
    installChecks();
    bool missing = false;
    const auto seen = look(path, &missing);
    if (!seen)
        return missing ? LockBreak::Gone : LockBreak::Live;
    if (!staleSeen(*seen, kind, path))
        return LockBreak::Live;
    // A breaker of an older version holds "<lock>.brk" while it breaks; one
    // it left behind is broken as any stale lock, first.
    if (!path.endsWith(QStringLiteral(".brk"))) {
        const QString older = path + QStringLiteral(".brk");
        if (QFileInfo::exists(older)) {
            const LockBreak b = breakStaleLock(older, LockKind::Short, why);
            if (b != LockBreak::Gone)
                return b;
        }
    }
    // Only the maker of this judgement's break lock acts on the lock.
    const QByteArray token = newLockToken();
    Registered registered{0};
    LockBreak result = LockBreak::Live;
    const QString guard = makeBreakLock(path, *seen, token, registered, &result, why);
    if (guard.isEmpty())
        return result;
    // Judged again: only the very lock judged is set aside.
    bool broken = false;
    const auto again = look(path, &missing);
    if (!again)
        result = missing ? LockBreak::Gone : LockBreak::Live;
    else if (!same(*again, *seen))
        result = LockBreak::Live;
    else {
        const Removal r = removeIfMeant(path, [&](const Seen& s) { return same(s, *seen); });
        // Stranded, it stays aside, where it locks nothing, for the litter sweep.
        broken = r.what == SetAside::Removed || r.what == SetAside::Stranded;
        const bool failed = r.what == SetAside::NotMoved || r.what == SetAside::Kept;
        if (why && (failed || r.what == SetAside::Stranded))
            *why = r.why;
        result = broken || r.what == SetAside::Vanished ? LockBreak::Gone : failed ? LockBreak::NotRemovable : LockBreak::Live;
    }
    // After a break its break lock stays, so that a late breaker of the same
    // lock cannot start again; otherwise it goes.
    // One try: a break lock left behind makes the others wait no more than
    // the minute after which it gives way.
    if (!broken)
        releaseWithin(guard, token, 0);
    return result;
}

bool isStaleLockFile(const QString& path, bool anyOld)
{
    const auto seen = look(path);
    return seen && staleSeen(*seen, anyOld ? LockKind::Short : LockKind::Login, path);
}

bool removeStaleLock(const QString& path, bool anyOld)
{
    return breakStaleLock(path, anyOld ? LockKind::Short : LockKind::Login) == LockBreak::Gone;
}

bool isLiveLock(const QString& path)
{
    bool missing = false;
    const auto seen = look(path, &missing);
    if (!seen)
        return !missing;
    return !staleSeen(*seen, LockKind::Login, path);
}

LockFileName lockFileName(const QString& name)
{
    static const QRegularExpression breakLock(QStringLiteral("\\.(ply|lck|brk)\\.brk-[0-9a-f]{16}(-[0-9]+)?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto direct = [](const QString& n) {
        if (breakLock.match(n).hasMatch())
            return LockFileName::BreakLock;
        for (const char* kind : {".ply", ".lck", ".brk"})
            if (n.endsWith(QLatin1String(kind), Qt::CaseInsensitive))
                return LockFileName::Lock;
        return LockFileName::None;
    };
    if (const LockFileName kind = direct(name); kind != LockFileName::None)
        return kind;
    // Set aside as a write sets its temporary file: "." and six letters or digits.
    const QString of = name.left(name.size() - 7);
    return isWriteLitterOf(name, of) && direct(of) != LockFileName::None ? LockFileName::Aside : LockFileName::None;
}

bool releaseLock(const QString& path, const QByteArray& token, QString* error)
{
    const bool gone = releaseWithin(path, token, kReleaseRetryMs, error);
    if (gone)
        HeldLogins::get().forget(path, token);
    return gone;
}

void setLockRetryClock(std::function<qint64()> nowMs) { retryClockSeam() = std::move(nowMs); }

void releaseLeftLocks()
{
    for (const LeftLock& left : LeftLocks::get().take())
        if (!releaseWithin(left.path, left.token, 0))
            LeftLocks::get().add(left.path, left.token);
}

void holdUntilReleased(const QString& path, const QByteArray& token) { HeldLogins::get().add(path, token); }

void releaseAllAtEnd()
{
    for (const LeftLock& login : HeldLogins::get().all())
        if (releaseWithin(login.path, login.token, kReleaseRetryMs))
            HeldLogins::get().forget(login.path, login.token);
    for (const LeftLock& left : LeftLocks::get().take())
        if (!releaseWithin(left.path, left.token, kReleaseRetryMs))
            LeftLocks::get().add(left.path, left.token);
    // Held by a handler below the end, which does not come back to release them.
    for (const Entry& e : Registry::get().held(false))
        releaseWithin(e.path, e.token, kReleaseRetryMs);
}

QString folderFaultAdvice(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("Der Datenordner ist voll oder nicht beschreibbar.");
    case EIO:
    case ESTALE:
    case EAGAIN:
    case EINTR:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
        return QStringLiteral("Der Datenordner im Netzwerk antwortet gerade nicht. Bitte in einem Moment noch einmal versuchen.");
    default:
        return {};
    }
}

// ---- the short lock --------------------------------------------------------

FileLock::FileLock(const QString& file)
    : m_lock(lockPathOf(file))
{
}

FileLock::~FileLock() { release(); }

QString FileLock::lockPathOf(const QString& file) { return file + QStringLiteral(".lck"); }

bool FileLock::acquire(int waitMs, QString* error)
{
    if (m_held)
        return true;
    installChecks();
    releaseLeftLocks();
    m_token = newLockToken();
    const QByteArray content = ownContent(m_token);
    Registered registered{Registry::get().add(m_lock, m_token, true)};
    Wait wait;
    QElapsedTimer waited;
    waited.start();
    int vanished = 0;
    for (;;) {
        QString why;
        QElapsedTimer making;
        making.start();
        const QDateTime wallBefore = wallNow();
        if (makeLock(m_lock, content, &why)) {
            // Made slowly, or this computer slept meanwhile (its steady clock
            // stood still while the wall clock went on): it may have been
            // taken for stale already, and is this holder's only when its
            // token is there.
            const qint64 took = std::max(making.elapsed(), wallBefore.msecsTo(wallNow()));
            if (took <= kAbandonedAfterMs / 2 || touchIfOurs(m_lock, m_token) != Touch::NotOwn) {
                Registry::get().markHeld(registered.id);
                m_registration = std::exchange(registered.id, 0);
                m_held = true;
                return true;
            }
        } else if (errno != EEXIST && !QFileInfo::exists(m_lock)) {
            // Not there and not creatable: the folder is full, read-only or gone.
            if (error)
                *error = QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden (%2). Der Datenordner ist voll oder nicht beschreibbar.")
                             .arg(QDir::toNativeSeparators(m_lock), why);
            return false;
        } else {
            switch (breakStaleLock(m_lock, LockKind::Short, &why)) {
            case LockBreak::Gone:
                // Broken, or released just between the two looks: try again at
                // once (a few times, then wait as for a holder).
                if (++vanished <= 3)
                    continue;
                break;
            case LockBreak::NotRemovable:
                if (error)
                    *error = QString::fromUtf8("Die Sperrdatei %1 ist von einem beendeten Programm übrig und kann nicht entfernt werden "
                                               "(%2). Der Datenordner ist voll oder nicht beschreibbar.")
                                 .arg(QDir::toNativeSeparators(m_lock), why);
                return false;
            case LockBreak::Live:
                break;
            }
        }
        if (waited.elapsed() >= waitMs) {
            if (error)
                *error = QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz geändert.")
                             .arg(QDir::toNativeSeparators(m_lock.chopped(4)));
            return false;
        }
        wait.pause();
    }
}

void FileLock::release()
{
    if (!m_held)
        return;
    // Removed only after its token was read there, however recently it was
    // renewed: it may have been broken and made anew meanwhile.
    if (!releaseLock(m_lock, m_token))
        LeftLocks::get().add(m_lock, m_token);
    Registry::get().remove(m_registration);
    m_registration = 0;
    m_held = false;
}

bool FileLock::stillHeld(QString* why) const
{
    const Touch touch = m_held ? touchIfOurs(m_lock, m_token) : Touch::NotOwn;
    if (touch == Touch::Kept || touch == Touch::Renewed)
        return true;
    if (why)
        *why = notHeldText(m_lock, touch, errno);
    return false;
}

bool withFileLock(const QString& file, const std::function<bool(QString* error)>& change, QString* error, int waitMs)
{
    FileLock lock(file);
    if (!lock.acquire(waitMs, error))
        return false;
    return change(error);
}

void renewHeldLocks()
{
    for (const Entry& e : Registry::get().held(false))
        touchIfOurs(e.path, e.token);
}

void setLockRenewInterval(int ms) { Registry::get().setInterval(ms); }

void setLockClock(std::function<QDateTime()> now) { clockSeam() = std::move(now); }

} // namespace zpb
