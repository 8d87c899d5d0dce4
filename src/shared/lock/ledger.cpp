/*
 * Keeps this process's lock entries in one vector behind one mutex. Each public method takes the
 * mutex, finds the entry by token and then either changes its state or answers from a copy.
 * Entries are erased in only two places: forgetIfDone, once an entry is GivenBack with no second
 * names, and forgetAll. The first short lock made, or a positive interval set later, starts one
 * detached thread. It sleeps on m_wake until the earliest renewal is due, then renews every due
 * short lock with the mutex released. made() and setRenewInterval() wake it after they change what
 * it waits for.
 */
#include "shared/lock/ledger.h"

#include "shared/lock/held.h"
#include "shared/lock/names.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace zpb::lockimpl {

Ledger& Ledger::get()
{
    // Function-local statics are initialised once, even with racing first calls. The object is
    // never deleted, so run(), which uses this, never touches a destroyed ledger.
    static auto* l = new Ledger;
    return *l;
}

LockEntry* Ledger::find(const QByteArray& token)
{
    // Callers hold m_mutex. The returned pointer is valid only until the next push_back or erase,
    // since either may move the vector's elements.
    for (LockEntry& e : m_entries)
        if (e.token == token)
            return &e;
    return nullptr;
}

// An entry given back whose second names are gone too has nothing left.
void Ledger::forgetIfDone(const QByteArray& token)
{
    // Every push_back follows a failed find, so tokens are unique and this erases at most one
    // entry.
    std::erase_if(m_entries, [&](const LockEntry& e) {
        return e.token == token && e.state == State::GivenBack && e.secondNames.isEmpty();
    });
}

void Ledger::begin(const QString& path, const QByteArray& token, Kind kind, bool checkedAtWrite)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    // A token is new before its first request: a known one is never made
    // anew, least of all one given back.
    if (find(token))
        return;
    LockEntry e;
    e.token = token;
    e.path = path;
    e.kind = kind;
    // The thread and checkedAtWrite let heldShort(true) return only the short locks that a
    // whole-file write on this same thread must still own.
    e.thread = std::this_thread::get_id();
    e.checkedAtWrite = checkedAtWrite;
    m_entries.push_back(e);
}

void Ledger::made(const QByteArray& token)
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        LockEntry* e = find(token);
        // Only a make under way: an end that gave it back (or left it)
        // meanwhile keeps it so.
        if (!e || e->state != State::BeingMade)
            return;
        e->state = State::Held;
        // Renewal is timed from the make. With kRenewEveryMs, a lock made at t=0 is first due at
        // t=10 s.
        e->renewedAt = std::chrono::steady_clock::now();
        // The renewal thread starts lazily, with the first short lock made. An interval of zero or
        // less keeps it off until setRenewInterval gives a positive one.
        if (e->kind == Kind::Short && !m_started && m_intervalMs > 0)
            startThread();
    }
    // Notified after the mutex is released. run() then recomputes its earliest due time, which
    // this entry may have moved earlier.
    m_wake.notify_all();
}

void Ledger::letGo(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    // Left and Aside entries keep their state. A Registered going out of scope therefore does not
    // drop a lock that still owes a give-back or still lies aside.
    if (!e || e->state == State::Left || e->state == State::Aside)
        return;
    e->state = State::GivenBack;
    forgetIfDone(token);
}

void Ledger::releasing(const QString& path, const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    // A known token keeps its state: one given back stays so, whatever a
    // second release finds.
    if (find(token))
        return;
    // Unknown token: the entry is adopted. Its kind comes from the file name, e.g. "x.ply" gives
    // Login and "x.lck" gives Short. Everything else, break and aside names included, counts as
    // Break.
    m_entries.push_back(LockEntry{});
    LockEntry* e = &m_entries.back();
    e->token = token;
    e->path = path;
    switch (lockFileName(QFileInfo(path).fileName())) {
    case LockFileName::LoginLock:
        e->kind = Kind::Login;
        break;
    case LockFileName::ShortLock:
        e->kind = Kind::Short;
        break;
    default:
        e->kind = Kind::Break;
        break;
    }
    // Adopted entries skip BeingMade. heldHere and heldShortLock both exclude adopted entries, so
    // these are never renewed nor reported as held here.
    e->state = State::Held;
    e->adopted = true;
}

void Ledger::setAside(const QByteArray& token, const QString& aside)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    if (!e)
        return;
    e->aside = aside;
    if (e->state == State::Left)
        return; // left it stays, aside or not, until given back
    // A non-empty name always sets Aside. An empty one turns only an Aside entry back to Held and
    // leaves every other state as it is.
    if (!aside.isEmpty())
        e->state = State::Aside;
    else if (e->state == State::Aside)
        e->state = State::Held;
}

void Ledger::leave(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    // An adopted lock's failed release is settled by releaseFailed().
    if (LockEntry* e = find(token); e && !e->adopted && e->state != State::GivenBack)
        e->state = State::Left;
}

bool Ledger::givenBack(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    // A second call for the same token returns false, as does an unknown token. So a caller acting
    // on true does so once per lock.
    if (!e || e->state == State::GivenBack)
        return false;
    // Read before the state changes. An adopted login lock is another process's, so its note is
    // not this process's to remove.
    const bool ownLogin = e->kind == Kind::Login && !e->adopted;
    e->state = State::GivenBack;
    e->aside.clear();
    forgetIfDone(token);
    return ownLogin;
}

void Ledger::releaseFailed(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    // An adopted lock that lies aside keeps its entry and state.
    if (!e || !e->adopted || !e->aside.isEmpty())
        return;
    e->state = State::GivenBack;
    forgetIfDone(token);
}

void Ledger::endTries(const QByteArray& token, qint64 endUntil)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (LockEntry* e = find(token))
        e->endTried = endUntil;
}

bool Ledger::claimLeft(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    if (!e || e->state != State::Left || e->trying)
        return false;
    // trying works as a per-entry try-lock under the mutex. Only one caller gets true until
    // tried() clears it.
    e->trying = true;
    return true;
}

void Ledger::tried(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (LockEntry* e = find(token))
        e->trying = false;
}

void Ledger::setNote(const QByteArray& token, const QString& note)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (LockEntry* e = find(token)) {
        // noted with an empty note means a note is under way but not written. takeNote then
        // returns empty yet still clears noted.
        e->noted = true;
        e->note = note;
    }
}

QString Ledger::takeNote(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    if (!e || !e->noted)
        return {};
    e->noted = false;
    // Returns the stored path and empties it in the same step.
    return std::exchange(e->note, QString());
}

void Ledger::addName(const QByteArray& token, const QString& name)
{
    // An empty token names no lock; the call returns before taking the mutex.
    if (token.isEmpty())
        return;
    const std::lock_guard<std::mutex> hold(m_mutex);
    LockEntry* e = find(token);
    // The new entry is already GivenBack, so it exists only for its second names. forgetIfDone
    // erases it once dropName empties the list.
    if (!e) {
        // A lock of another process's given back for it, set aside here.
        m_entries.push_back(LockEntry{});
        e = &m_entries.back();
        e->token = token;
        e->state = State::GivenBack;
        e->adopted = true;
    }
    // Duplicates are skipped, so a single dropName clears the name.
    if (!e->secondNames.contains(name))
        e->secondNames << name;
}

void Ledger::dropName(const QString& name)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    for (LockEntry& e : m_entries)
        if (e.secondNames.removeAll(name)) {
            const QByteArray token = e.token;
            forgetIfDone(token);
            return;
        }
}

void Ledger::forgetAll()
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    // The short and break locks of a holder further up stay registered.
    std::erase_if(m_entries, [](const LockEntry& e) {
        // Keeps only entries that are not login, not adopted, and are BeingMade, Held or Aside.
        // Everything else goes.
        return e.kind == Kind::Login || e.adopted || (e.state != State::BeingMade && e.state != State::Held && e.state != State::Aside);
    });
    for (LockEntry& e : m_entries) {
        e.secondNames.clear();
        e.aside.clear();
        e.endTried = -1;
        if (e.state == State::Aside)
            e.state = State::Held;
    }
}

std::vector<LockEntry> Ledger::all()
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    // Returns a copy, so callers read it without holding the mutex.
    return m_entries;
}

LockEntry Ledger::entry(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    const LockEntry* e = find(token);
    // An unknown token yields a default entry: empty token, BeingMade, noted false.
    return e ? *e : LockEntry{};
}

QString Ledger::asideOf(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    const LockEntry* e = find(token);
    return e ? e->aside : QString();
}

namespace {
bool heldHere(const LockEntry& e)
{
    // Login, adopted, Left and GivenBack entries never count as held here.
    return e.kind != Kind::Login && !e.adopted
        && (e.state == State::BeingMade || e.state == State::Held || e.state == State::Aside);
}

// A short lock made and not yet given back: renewed while it stands.
bool heldShortLock(const LockEntry& e)
{
    return e.kind == Kind::Short && !e.adopted && (e.state == State::Held || e.state == State::Aside);
}
} // namespace

bool Ledger::holds(const QString& path, const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    const LockEntry* e = find(token);
    return e && heldHere(*e) && e->path == path;
}

bool Ledger::holdsToken(const QByteArray& token)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    const LockEntry* e = find(token);
    return e && heldHere(*e);
}

std::vector<LockEntry> Ledger::heldShort(bool thisThreadsWrites)
{
    const std::lock_guard<std::mutex> hold(m_mutex);
    std::vector<LockEntry> out;
    for (const LockEntry& e : m_entries)
        if (heldShortLock(e) && (!thisThreadsWrites || (e.checkedAtWrite && e.thread == std::this_thread::get_id())))
            out.push_back(e);
    return out;
}

void Ledger::setRenewInterval(int ms)
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_intervalMs = ms;
        // A new interval takes effect in run()'s next pass, which the notify below forces.
        if (!m_started && ms > 0)
            startThread();
    }
    m_wake.notify_all();
}

void Ledger::startThread()
{
    // The caller holds m_mutex, so run() blocks until the caller releases it. m_started is set
    // under the mutex, so only one thread is ever started.
    std::thread([this] { run(); }).detach();
    m_started = true;
}

// Renews every held short lock once its time is due.
void Ledger::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // With an interval of zero or less, the thread sleeps until notified and renews nothing.
        if (m_intervalMs <= 0) {
            m_wake.wait(lock);
            continue;
        }
        const auto every = std::chrono::milliseconds(m_intervalMs);
        std::optional<std::chrono::steady_clock::time_point> due;
        // due is the earliest renewedAt plus the interval. Example: locks renewed at t=0 and t=4 s
        // with a 10 s interval give a due time of t=10 s.
        for (const LockEntry& e : m_entries)
            if (heldShortLock(e) && (!due || e.renewedAt + every < *due))
                due = e.renewedAt + every;
        if (!due) {
            m_wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (*due > now) {
            // A notify or a spurious wake may end the wait early; continue recomputes everything
            // from scratch.
            m_wake.wait_until(lock, *due);
            continue;
        }
        std::vector<LockEntry> renew;
        // Every due entry is stamped before the unlock, so a pass during the touches does not take
        // them again.
        for (LockEntry& e : m_entries)
            if (heldShortLock(e) && e.renewedAt + every <= now) {
                e.renewedAt = now;
                renew.push_back(e);
            }
        // The share may be slow: nobody waits for the ledger meanwhile.
        lock.unlock();
        for (const LockEntry& e : renew)
            touchIfOurs(e.path, e.token);
        // Entries may have changed or gone meanwhile, so the loop reads m_entries afresh.
        lock.lock();
    }
}

} // namespace zpb::lockimpl
