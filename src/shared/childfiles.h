#pragma once
// Where a child's files lie in the data folder, named in this one place:
//   Memo/<Klasse>_<Spielername>.dat             the progress record
//   Memo/<Klasse>_<Spielername>.ply             the login lock
//   Sound/S<n>/<Klasse>_<Spielername>_ES<p>.WAV the takes
//   <Klasse>.txt                                the group's names file
// Paths are as asked: a file is opened as named and looked for in another
// letter case only when that fails (openForReading, resolvePath); the
// patterns match whole names without regard to letter case.

#include <QRegularExpression>
#include <QString>

namespace zpb {

class ChildFiles {
public:
    ChildFiles(const QString& dataDir, const QString& group, const QString& name);
    // The child of this session: Speicherpfad, Klasse and Spielername.
    static ChildFiles current();

    // Both names are given and fit to be part of a file name (isSafeName):
    // only then may a path of these be looked at or deleted.
    bool named() const;

    QString record() const;
    QString loginLock() const;
    QString recordName() const;
    QString lockName() const;
    // A take of an episode's folder ("S1".."S7"): its whole path and its name.
    QString take(const QString& folder, int page, const QString& ending = QStringLiteral(".WAV")) const;
    QString takeName(int page, const QString& ending = QStringLiteral(".WAV")) const;
    // The record and the lock by name, and every take by name, whole.
    QRegularExpression recordOrLockPattern() const;
    QRegularExpression takePattern() const;

    // "<group>_<name>": the start of every one of these names.
    QString stem() const;
    // A take's file name, whatever its letter case, read back: its stem in
    // lower case and its page, written as takeName writes it (digits, no
    // sign, no leading zero) before a ".wav" ending; false for any other name.
    static bool parseTakeName(const QString& fileName, QString* stemLower, int* page);

private:
    QString m_dataDir;
    QString m_group;
    QString m_name;
};

// Memo in the data folder: the records and the login locks.
QString memoFolder(const QString& dataDir);
// Sound/<folder> in the data folder: an episode's takes.
QString takesFolder(const QString& dataDir, const QString& folder);
// A group's names file.
QString namesFilePath(const QString& dataDir, const QString& group);
// The same in the data folder in use (Speicherpfad).
QString namesFilePath(const QString& group);

} // namespace zpb
