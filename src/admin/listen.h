#pragma once
// The rules of the group and name lists and the files that go with a child:
// checking a new entry, sorting, moving, deleting a child's or a group's
// files, and removing the login locks.

#include <QString>
#include <QStringList>

namespace zpb {

constexpr int kEntryMaxLength = 25;

enum class EntryRule {
    Empty,        // nothing to add (no message)
    Forbidden,    // one of \ / : * ? < > | "
    Unsavable,    // cannot be part of a file name otherwise (control characters, "..", outside Windows-1252)
    Underscore,   // a new child name with "_" would share a record with another child
    Duplicate,    // already in the list, letter case ignored
    Ok,
};

struct EntryCheck {
    QString entry;      // trimmed, cut to the maximum length
    bool cut = false;   // it was longer than the maximum
    EntryRule rule = EntryRule::Empty;
};

// A typed group (childName false) or child name against the list being edited.
EntryCheck checkEntry(const QString& typed, const QStringList& list, bool childName);

// Alphabetical, letter case ignored (German order), equal entries keep their order.
QStringList sortedEntries(const QStringList& list);
// The entry at p swapped with its neighbour; unchanged when there is none.
QStringList movedUp(const QStringList& list, int p);
QStringList movedDown(const QStringList& list, int p);

// The files of one child that exist under the data folder: its progress
// record and lock in Memo, its recordings in Sound/S1..S7. Names are matched
// whole, letter case ignored ("Tim" never takes "Tim_2" or "Timo" along).
QStringList childFiles(const QString& dataDir, const QString& group, const QString& name);

struct Deletion {
    QStringList failed;  // files that could not be deleted (or why nothing was)
    QStringList playing; // children who logged in meanwhile: their files stay
};
// Deletes them under the short lock of the child's record, after looking
// there whether the child has logged in meanwhile (a login makes its lock
// under the same short lock): then nothing is deleted and the child is named.
Deletion deleteChildFiles(const QString& dataDir, const QString& group, const QString& name);
// Deletes every child's files of the group's names file in that way, then the
// names file itself, unless a child of it logged in meanwhile (the group can
// then be added again to reach that child).
Deletion deleteGroupFiles(const QString& dataDir, const QString& group);

// The list file as it is to be written: `current` (the file as it is now,
// read under its lock) with only the editor's change applied. Entries of
// `opened` (what the editor showed at first) missing from `edited` are left
// out, entries new in `edited` are added (unless the file has them in any
// letter case by now), the entries both show take the order of `edited`.
// Every other line of the file (lines the lists hide, names another
// workstation added meanwhile) stays, behind the entry it followed. A file
// gone or empty meanwhile takes `edited` whole.
QStringList mergedList(const QStringList& current, const QStringList& opened, const QStringList& edited);

// Of `names` of the group, those whose login lock is live: the child is
// playing somewhere.
QStringList playingChildren(const QString& dataDir, const QString& group, const QStringList& names);
// Where the child whose login lock holds `content` plays, for the
// administration's refusal: "an diesem Arbeitsplatz" when the lock names
// `hostHere`, else "am Arbeitsplatz <host>", or "an einem anderen
// Arbeitsplatz" when the lock names none.
QString playingPlace(const QByteArray& content, const QString& hostHere);

// Deletes every login lock (Memo/*.ply); returns those that could not be deleted.
QStringList removeAllLocks(const QString& dataDir);
// Deletes the stale short locks beside the lists and records (*.lck in the
// data folder and in Memo); one in use stays.
void removeStaleFileLocks(const QString& dataDir);

} // namespace zpb
