#pragma once
// Group and child names as the lists offer them.

#include <QString>
#include <QStringList>
#include <optional>

namespace zpb {

// The most letters a group or child name may have.
constexpr int kLongestNameLength = 25;

// A line of a group list or names file that can be offered: not blank and
// fit to become part of a file name (isSafeName).
bool isOfferedName(const QString& line);

// A name typed anew: fit to become part of a file name (isSafeName) and
// free of the invisible C1 controls U+0080-U+009F (what the undefined
// Windows-1252 bytes decode to), so that no two children look the same.
// Entries already listed with one are still offered.
bool isSafeNewName(const QString& name);

// The lines that can be offered, in file order. Of lines that differ only in
// letter case the first spelling stays: files are found without regard to
// letter case, so both spellings would share one record and one lock.
QStringList offeredNames(const QStringList& lines);

// offeredNames of a group list or names file; nothing when the file cannot be
// read (missing, unreadable or empty).
std::optional<QStringList> readNameList(const QString& path);

} // namespace zpb

namespace zpb {

// Where a name stands in a list: the same spelling, else the first entry that
// differs only in letter case (the same child: one record, one lock); -1 when
// it is not listed.
int indexOfName(const QStringList& names, const QString& name);

// The login window's name list as the child sees it.
struct NameChoice {
    QStringList names;
    int chosen = -1;         // the highlighted child, -1 none
    bool loginShown = false; // the login button
    bool operator==(const NameChoice&) const = default;
};

// The names poll's decision. `read`: the names the file offers now, nothing
// when it could not be read (missing, empty, unreadable), which changes
// nothing; `groupDeleted`: the group is gone from the data folder and offers
// no children. A list taken over keeps the chosen child when it is still
// listed (also in another letter case), else none is chosen; the login button
// shows exactly when a child is chosen.
NameChoice takeOverNames(const NameChoice& shown, const std::optional<QStringList>& read, bool groupDeleted = false);

// A names file watched by a poll: one request (its size, times and identity)
// per tick while nothing changed, a read only when something did.
class NamesFileWatch {
public:
    enum class State {
        Unchanged,  // as at the last read: not read again
        Read,       // read: `names` holds what it offers
        Unreadable, // there, but empty or not readable
        Missing,    // not there in any letter case
    };
    struct Result {
        State state = State::Missing;
        QStringList names;
    };
    // Reads the file only when it changed since the last read of the same path.
    Result poll(const QString& path);
    // Reads it in any case (a group chosen afresh) and remembers what was read.
    Result read(const QString& path);

    struct Stamp {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modified = 0, changed = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    QString m_path;   // as asked
    QString m_actual; // as found, in its letter case
    std::optional<Stamp> m_stamp;
};

} // namespace zpb
