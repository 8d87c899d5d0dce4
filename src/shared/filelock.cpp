#include "shared/filelock.h"

#include "shared/platform/filejob.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zpb {

namespace {
constexpr qint64 kAbandonedAfterMs = 60 * 1000;
constexpr int kPauseMs = 20;
constexpr int kRenewEveryMs = 10 * 1000;

std::function<QDateTime()>& clockSeam()
{
    static std::function<QDateTime()> now;
    return now;
}

QDate today() { return clockSeam() ? clockSeam()().date() : QDate::currentDate(); }

QString idField(const QString& id)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')) ? QStringLiteral("-") : trimmed;
}

struct Holder {
    QString host;
    qint64 pid = 0;
    bool hasIds = false; // older programs wrote host and process only
    QString machineId;
    QString bootId;
};

std::optional<Holder> holderOf(const QByteArray& content)
{
    const QStringList lines = splitLines(decode1252(content));
    if (lines.size() < 2)
        return std::nullopt;
    const QStringList fields = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto pidAt = [&](qsizetype i) {
        bool ok = false;
        const qint64 pid = fields.value(i).toLongLong(&ok);
        return ok && pid > 0 ? pid : 0;
    };
    Holder h;
    const qsizetype n = fields.size();
    if (n >= 4 && pidAt(n - 3) > 0) {
        h.pid = pidAt(n - 3);
        h.host = fields.mid(0, n - 3).join(QLatin1Char(' '));
        h.machineId = fields[n - 2];
        h.bootId = fields[n - 1];
        h.hasIds = true;
    } else if (n >= 2 && pidAt(n - 1) > 0) {
        h.pid = pidAt(n - 1);
        h.host = fields.mid(0, n - 1).join(QLatin1Char(' '));
    } else {
        return std::nullopt;
    }
    return h;
}

bool sameHost(const Holder& h, Workstation& here) { return h.host.compare(here.hostName(), Qt::CaseInsensitive) == 0; }

// ---- the short locks this process holds ------------------------------------

// What a look at a held lock found.
enum class Touch {
    NotOwn,  // gone, or another's
    Kept,    // still this holder's, its time not renewed
    Renewed, // still this holder's, its time the server's now
};

struct Entry {
    quint64 id = 0;
    QString path;
    QByteArray token;
    std::thread::id thread;
    bool held = false;         // made (not only about to be)
    bool checkedAtWrite = false; // a whole-file write on its thread asks for it
    std::chrono::steady_clock::time_point renewedAt; // last asked to be renewed
    std::chrono::steady_clock::time_point seenOwnAt;  // last found holding its token
    bool lost = false;                                // found without its token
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
                    e.renewedAt = e.seenOwnAt = std::chrono::steady_clock::now();
                }
            if (!m_started && m_intervalMs > 0)
                startThread();
        }
        m_wake.notify_all();
    }

    // What a look at the lock found.
    void seen(quint64 id, Touch touch)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        noteSeen(id, touch);
    }

    std::optional<Entry> entry(quint64 id)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        for (const Entry& e : m_entries)
            if (e.id == id)
                return e;
        return std::nullopt;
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

    void noteSeen(quint64 id, Touch touch)
    {
        for (Entry& e : m_entries)
            if (e.id == id) {
                if (touch == Touch::Renewed)
                    e.seenOwnAt = std::chrono::steady_clock::now();
                else if (touch == Touch::NotOwn)
                    e.lost = true;
            }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_entries;
    quint64 m_next = 0;
    int m_intervalMs = kRenewEveryMs;
    bool m_started = false;
};

// Renews the lock's time when it still holds `token`.
Touch touchIfOurs(const QString& path, const QByteArray& token)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = openExact(path, kSmallFileLimit);
    if (fd < 0)
        return Touch::NotOwn;
    const auto content = readAllFrom(fd, kSmallFileLimit);
    Touch result = Touch::NotOwn;
    if (content && lockToken(*content) == token)
        result = ::futimens(fd, nullptr) == 0 || ::utimensat(AT_FDCWD, name.constData(), nullptr, 0) == 0 ? Touch::Renewed : Touch::Kept;
    ::close(fd);
    return result;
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
        std::vector<std::pair<quint64, Touch>> found;
        for (const Entry& e : renew)
            found.emplace_back(e.id, touchIfOurs(e.path, e.token));
        lock.lock();
        for (const auto& [id, touch] : found)
            noteSeen(id, touch);
    }
}

QString lostText(const QString& path)
{
    return QString::fromUtf8("Die Sperrdatei %1 gehört nicht mehr zu diesem Arbeitsplatz: ein anderer Arbeitsplatz hat sie für "
                             "verlassen gehalten. Die Änderung wurde nicht gespeichert.")
        .arg(QDir::toNativeSeparators(path));
}

// Right before a whole-file write takes its file's place: every short lock
// this thread holds must still be its own.
bool locksStillHeld(QString* why)
{
    for (const Entry& e : Registry::get().held(true)) {
        const Touch touch = touchIfOurs(e.path, e.token);
        Registry::get().seen(e.id, touch);
        if (touch == Touch::NotOwn) {
            if (why)
                *why = lostText(e.path);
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
// tells a lock that is not there from one that cannot be read.
std::optional<Seen> look(const QString& path, bool* missing = nullptr)
{
    if (missing)
        *missing = false;
    const int fd = openExact(path, kSmallFileLimit);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return std::nullopt;
    }
    auto content = readAllFrom(fd, kSmallFileLimit);
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!content || !stated)
        return std::nullopt;
    return Seen{*content, qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

// Older than a minute by the file server's clock (this workstation's may be
// minutes wrong). Not old when the server's time cannot be had.
bool oldByShare(const Seen& s, const QString& path)
{
    const auto now = shareNowMs(path);
    return now && *now - s.mtimeMs > kAbandonedAfterMs;
}

bool staleSeen(const Seen& s, LockKind kind, const QString& path)
{
    Workstation& here = workstation();
    if (kind == LockKind::Login) {
        // Empty: the program was killed between making and writing it.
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

// Puts a lock set aside back, unless a new one is there by now (it is not
// replaced); what cannot go back goes.
void putBack(const QString& aside, const QString& path)
{
    const QByteArray from = QFile::encodeName(aside);
    const QByteArray to = QFile::encodeName(path);
    fileFault(FileStep::Rename, aside);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) { // not every share knows it
        if (::link(from.constData(), to.constData()) == 0 || errno == EEXIST) {
            ::unlink(from.constData());
            return;
        }
        if (!QFileInfo::exists(path) && ::rename(from.constData(), to.constData()) == 0)
            return;
    }
    ::unlink(from.constData());
}

// Sets the lock at `path` aside and removes it when it is what was judged.
LockBreak breakAside(const QString& path, const Seen& judged, QString* why)
{
    const QString aside = asideName(path);
    if (!renameStep(path, aside)) {
        if (errno == ENOENT || errno == ENOTDIR)
            return LockBreak::Gone;
        if (why)
            *why = systemErrorText(errno);
        return LockBreak::NotRemovable;
    }
    const auto moved = look(aside);
    if (!moved || !same(*moved, judged)) {
        putBack(aside, path);
        return LockBreak::Live;
    }
    if (!removeFile(aside, why)) {
        putBack(aside, path);
        return LockBreak::NotRemovable;
    }
    return LockBreak::Gone;
}

// The holder's own: the token, or for a lock without one, one naming this process.
bool isOwn(const QByteArray& content, const QByteArray& token)
{
    if (!token.isEmpty())
        return lockToken(content) == token;
    return !content.isEmpty() && !isOtherLogin(content, workstation());
}

// The window repaints and its timers run while another workstation holds
// the lock; input given meanwhile is dropped (delivered later, it would
// start the waiting action a second time), and a busy cursor shows.
class Wait {
public:
    Wait() = default;
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    ~Wait()
    {
        if (!m_started)
            return;
        QCoreApplication::instance()->removeEventFilter(&m_drop);
        if (m_cursor)
            QGuiApplication::restoreOverrideCursor();
    }

    void pause()
    {
        QCoreApplication* app = QCoreApplication::instance();
        const bool mainThread = app && QThread::currentThread() == app->thread();
        if (mainThread && !m_started) {
            m_started = true;
            app->installEventFilter(&m_drop);
            if (qobject_cast<QGuiApplication*>(app)) {
                QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                m_cursor = true;
            }
        }
        QThread::msleep(kPauseMs);
        // Last, so that what was given during the sleep is dropped too.
        if (mainThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, kPauseMs);
    }

private:
    InputDrop m_drop;
    bool m_started = false;
    bool m_cursor = false;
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
} // namespace

// ---- content ---------------------------------------------------------------

QByteArray newLockToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray lockContent(const QDate& date, const QString& host, qint64 pid, const QString& machineId, const QString& bootId,
                       const QByteArray& token)
{
    QByteArray out = date.toString(QStringLiteral("MM-dd-yyyy")).toLatin1() + "\r\n"
                   + encode1252(host + QLatin1Char(' ') + QString::number(pid) + QLatin1Char(' ') + idField(machineId)
                                + QLatin1Char(' ') + idField(bootId))
                   + "\r\n";
    if (!token.isEmpty())
        out += token + "\r\n";
    return out;
}

QByteArray lockContent(const QDate& date, Workstation& here)
{
    return lockContent(date, here.hostName(), here.processId(), here.machineId(), here.bootId(), newLockToken());
}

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
    if (!h || !h->hasIds || !sameHost(*h, here))
        return false;
    // Without a machine id of its own a clone cannot be told from this machine.
    const QString machine = idField(here.machineId());
    if (machine == QStringLiteral("-") || h->machineId != machine)
        return false;
    const QString boot = idField(here.bootId());
    if (boot != QStringLiteral("-") && h->bootId != QStringLiteral("-") && h->bootId != boot)
        return true; // restarted since: nothing of that boot runs any more
    return h->pid == here.processId() || !here.programRunning(h->pid);
}

bool isOtherLogin(const QByteArray& content, Workstation& here)
{
    const auto h = holderOf(content);
    if (!h)
        return false;
    if (!sameHost(*h, here) || h->pid != here.processId())
        return true;
    return h->hasIds && (h->machineId != idField(here.machineId()) || h->bootId != idField(here.bootId()));
}

// ---- judging and breaking --------------------------------------------------

LockBreak breakStaleLock(const QString& path, LockKind kind, QString* why)
{
    bool missing = false;
    const auto seen = look(path, &missing);
    if (!seen)
        return missing ? LockBreak::Gone : LockBreak::Live;
    if (!staleSeen(*seen, kind, path))
        return LockBreak::Live;
    // Only the maker of the break lock breaks; the others wait for it.
    const QString guard = path + QStringLiteral(".brk");
    const QByteArray guardToken = newLockToken();
    Registered registered{Registry::get().add(guard, guardToken, false)};
    Workstation& here = workstation();
    QString reason;
    if (!createExclusive(guard, lockContent(today(), here.hostName(), here.processId(), here.machineId(), here.bootId(), guardToken),
                         &reason)) {
        if (errno == EEXIST || QFileInfo::exists(guard)) {
            // A breaker killed at work left it.
            const auto other = look(guard);
            if (other && staleSeen(*other, LockKind::Short, guard))
                breakAside(guard, *other, nullptr);
            return LockBreak::Live;
        }
        if (why)
            *why = reason;
        return LockBreak::NotRemovable;
    }
    LockBreak result = LockBreak::Live;
    const auto again = look(path, &missing);
    if (!again)
        result = missing ? LockBreak::Gone : LockBreak::Live;
    else if (same(*again, *seen) || staleSeen(*again, kind, path))
        result = breakAside(path, *again, why);
    releaseLock(guard, guardToken);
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

bool releaseLock(const QString& path, const QByteArray& token, QString* error)
{
    bool missing = false;
    const auto seen = look(path, &missing);
    if (!seen) {
        if (missing)
            return true;
        if (error)
            *error = systemErrorText(errno);
        return false;
    }
    if (!isOwn(seen->content, token))
        return true; // another holder's since this one's was broken or repaired
    const QString aside = asideName(path);
    if (!renameStep(path, aside)) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        if (error)
            *error = systemErrorText(errno);
        return false;
    }
    const auto moved = look(aside);
    if (!moved || !isOwn(moved->content, token)) {
        putBack(aside, path);
        return true;
    }
    if (!removeFile(aside, error)) {
        putBack(aside, path);
        return false;
    }
    return true;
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
    setReplaceCheck(&locksStillHeld);
    m_token = newLockToken();
    Workstation& here = workstation();
    const QByteArray content = lockContent(today(), here.hostName(), here.processId(), here.machineId(), here.bootId(), m_token);
    Registered registered{Registry::get().add(m_lock, m_token, true)};
    Wait wait;
    QElapsedTimer waited;
    waited.start();
    int vanished = 0;
    for (;;) {
        QString why;
        if (createExclusive(m_lock, content, &why)) {
            Registry::get().markHeld(registered.id);
            m_registration = std::exchange(registered.id, 0);
            m_held = true;
            return true;
        }
        if (errno != EEXIST && !QFileInfo::exists(m_lock)) {
            // Not there and not creatable: the folder is full, read-only or gone.
            if (error)
                *error = QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden (%2). Der Datenordner ist voll oder nicht beschreibbar.")
                             .arg(QDir::toNativeSeparators(m_lock), why);
            return false;
        }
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
    // Renewed less than half a minute ago: nobody may take it for stale
    // before a minute, so it is still this holder's and goes at once. Found
    // without its token: another's now, not to be touched.
    const auto e = Registry::get().entry(m_registration);
    if (e && !e->lost) {
        if (std::chrono::steady_clock::now() - e->seenOwnAt < std::chrono::seconds(30))
            removeFile(m_lock);
        else
            releaseLock(m_lock, m_token);
    }
    Registry::get().remove(m_registration);
    m_registration = 0;
    m_held = false;
}

bool FileLock::stillHeld(QString* why) const
{
    const Touch touch = m_held ? touchIfOurs(m_lock, m_token) : Touch::NotOwn;
    if (m_held)
        Registry::get().seen(m_registration, touch);
    if (touch != Touch::NotOwn)
        return true;
    if (why)
        *why = lostText(m_lock);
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
        Registry::get().seen(e.id, touchIfOurs(e.path, e.token));
}

void setLockRenewInterval(int ms) { Registry::get().setInterval(ms); }

void setLockClock(std::function<QDateTime()> now) { clockSeam() = std::move(now); }

} // namespace zpb
