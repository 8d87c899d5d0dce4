#pragma once
// The one ledger of this process's locks, by token: each lock's path, its
// kind, where it stands, the names of its own its files still have, and
// whether the running end tried it. Every change of a lock's state is one
// function here; the rooms of the lock code (take, release, break, the
// renewal) act on it, and an end walks it once (internal).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zpb::lockimpl {

// How often a held short lock's time is renewed.
constexpr int kRenewEveryMs = 10 * 1000;

enum class Kind {
    Login, // a child's login lock: noted on this workstation's disk while held
    Short, // a short lock beside a shared file: renewed while held
    Break, // a break lock: stays after its break as a tombstone
};

enum class State {
    BeingMade, // registered before its first request: whatever of it the share made is this process's
    Held,      // made
    Aside,     // a release set it aside under `aside` and goes on from there
    Left,      // a release, or a make that gave up, could not give it back: tried again at the
               // next chance (releaseLeftLocks()) and at every end; `aside` where it lies aside
    GivenBack, // nothing of it stands for this process; only its second names may still go
};

struct LockEntry {
    QByteArray token;
    QString path;
    Kind kind = Kind::Short;
    State state = State::BeingMade;
    QString aside;           // the name it lies under while set aside
    QStringList secondNames; // its content file, names it was set aside under: an end removes them
    bool adopted = false;    // another process's (a killed run's), given back for it: no end tries it
    qint64 endTried = -1;    // the end's time (endUntilMs()) of the end that tried it
    bool trying = false;     // left, and being tried again on some thread just now
    // A login lock's note on this workstation's disk (notes.h), from before
    // its make until it is given back; `note` empty when none was written.
    bool noted = false;
    QString note;
    // Short locks only.
    std::thread::id thread;
    bool checkedAtWrite = false; // a whole-file write on its thread asks for it
    std::chrono::steady_clock::time_point renewedAt;
};

// Lives as long as the process: its renewal thread may still run at exit.
class Ledger {
public:
    static Ledger& get();

    // ---- changes of state ----
    // These, and no others:
    //   (new)      -> BeingMade  begin()
    //   (new)      -> Held       releasing(), adopted: another process's lock given back for it
    //   BeingMade  -> Held       made()
    //   BeingMade, Held -> Aside  setAside() (a release, an end's of one being made);
    //                            Aside -> Held when it is under its name again
    //   any but GivenBack -> Left  leave(), own locks only: a make or release gave up
    //                            without seeing its token gone from the share
    //   any but GivenBack -> GivenBack  givenBack(): seen gone, or another's token there
    //   BeingMade, Held -> GivenBack  letGo(): its holder is done with it, nothing of
    //                            it left to give back
    //   adopted, not aside -> GivenBack  releaseFailed()
    // An entry leaves the ledger only as GivenBack with no second names left.
    //
    // Before the lock's first request (BeingMade); nothing for a token known.
    void begin(const QString& path, const QByteArray& token, Kind kind, bool checkedAtWrite = false);
    // It has its name (Held); a short one is renewed from now on. Nothing
    // unless it is being made.
    void made(const QByteArray& token);
    // Its holder is done with it without a give-back left to do (nothing
    // made, a tombstone kept, its release already settled): it goes, unless
    // a failed give-back left it or a second name of it stays.
    void letGo(const QByteArray& token);
    // A release begins; a token not in the ledger is another process's
    // lock given back for it (adopted). A known token keeps its state.
    void releasing(const QString& path, const QByteArray& token);
    // A release set it aside under `aside`; empty: it is under its name again.
    void setAside(const QByteArray& token, const QString& aside);
    // Its release could not give it back: tried again at the next chance.
    void leave(const QByteArray& token);
    // Gone from the share, or another holder's now. True when it was a
    // login lock of this process's own (its note goes too).
    bool givenBack(const QByteArray& token);
    // A release of an adopted lock that failed: forgotten unless it lies aside.
    void releaseFailed(const QByteArray& token);
    // The running end tried it (nothing when no end runs).
    void endTries(const QByteArray& token, qint64 endUntil);
    // A lock left is tried again by one thread at a time: false when another
    // tries it just now, or it is not left (any more). `tried` ends the try.
    bool claimLeft(const QByteArray& token);
    void tried(const QByteArray& token);

    // Its note is (being) written at `note`; empty while not written.
    void setNote(const QByteArray& token, const QString& note);
    // Ends its note: the note's path, empty when none was written.
    QString takeNote(const QByteArray& token);

    // `name` holds the lock with `token` as a name of this process's own;
    // `dropName`: that name is gone.
    void addName(const QByteArray& token, const QString& name);
    void dropName(const QString& name);

    // Tests: forgets what a new process would not know; the short and break
    // locks held or being made further up stay.
    void forgetAll();

    // ---- questions ----
    std::vector<LockEntry> all();
    LockEntry entry(const QByteArray& token); // an empty token when unknown
    QString asideOf(const QByteArray& token);
    // A short or break lock held or being made here, not one left.
    bool holds(const QString& path, const QByteArray& token);
    bool holdsToken(const QByteArray& token);
    // The short locks held: those of this thread that its writes ask for, or all.
    std::vector<LockEntry> heldShort(bool thisThreadsWrites);

    void setRenewInterval(int ms);

private:
    Ledger() = default;
    LockEntry* find(const QByteArray& token);
    void forgetIfDone(const QByteArray& token);
    void startThread();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<LockEntry> m_entries; // in the order they began
    int m_intervalMs = kRenewEveryMs;
    bool m_started = false;
};

// A lock registered for a scope: let go with it unless kept.
struct Registered {
    QByteArray token;
    ~Registered()
    {
        if (!token.isEmpty())
            Ledger::get().letGo(token);
    }
};

} // namespace zpb::lockimpl
