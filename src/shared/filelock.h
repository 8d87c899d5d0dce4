#pragma once
// A short lock beside a shared file ("<file>.lck"), held while a list or a
// progress record is read, changed and written back, so that the changes of
// two workstations on one data folder cannot interleave. Its content is that
// of a login lock (date, workstation, process), so a lock left by a killed
// program can be told stale by the same rule; one older than a minute is
// stale wherever it was made.

#include <QString>
#include <functional>

namespace zpb {

class FileLock {
public:
    explicit FileLock(const QString& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting up to `waitMs` for another holder and breaking
    // a stale lock. While it waits, the events of this program run, except
    // user input. False with a reason when it could not be had.
    bool acquire(int waitMs = 5000, QString* error = nullptr);
    // Removes the lock when this object holds it.
    void release();
    bool held() const { return m_held; }
    QString lockPath() const { return m_lock; }

    static QString lockPathOf(const QString& file);

private:
    QString m_lock;
    bool m_held = false;
};

// Runs `change` while the lock beside `file` is held. False with a reason,
// `change` not run, when the lock cannot be had; otherwise what `change`
// returns.
bool withFileLock(const QString& file, const std::function<bool(QString* error)>& change,
                  QString* error = nullptr, int waitMs = 5000);

} // namespace zpb
