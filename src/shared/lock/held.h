#pragma once
// The short locks this process holds, and their renewal (internal).

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zpb::lockimpl {

// How often a held short lock's time is renewed.
constexpr int kRenewEveryMs = 10 * 1000;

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

    // Every lock registered: held, or being made.
    std::vector<Entry> all()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_entries;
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

// A registration that ends with its scope unless kept.
struct Registered {
    quint64 id;
    ~Registered()
    {
        if (id)
            Registry::get().remove(id);
    }
};

// Renews the lock's time when it still holds `token`. A look the share
// fails for a moment is tried again for a while (wait.h).
Touch touchIfOurs(const QString& path, const QByteArray& token);

// What a failed look says: not this holder's any more, or no verdict.
QString notHeldText(const QString& path, Touch touch, int err);

// Right before a whole-file write takes its file's place: every short lock
// this thread holds must still be its own.
bool locksStillHeld(QString* why);

} // namespace zpb::lockimpl
