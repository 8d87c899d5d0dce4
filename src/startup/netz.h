#pragma once
// Moving the data folder: which folder the choice names and which files are
// carried over from the old folder. Nothing in the new folder is ever
// overwritten or deleted.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zpb {

// The folder of the path the file dialog returned: everything before its last
// separator ("/" or "\"). A file in the root of a drive gives the bare drive
// ("N:"); a file in "/" gives "/".
QString folderOfChosenPath(const QString& path);

// A path with a control character names no folder a teacher meant: a NUL
// cuts it short at the system call, a line break splits ZpbNet.dat.
bool isControlCharacter(QChar c);
bool hasControlCharacter(const QString& path);

// The subfolders copied after the data folder itself, each before its own subfolders.
QStringList dataSubfolders();

// Whether a file of the old folder is carried over: never this workstation's
// ZpbNet.dat, never a login lock (*.ply), which would lock the child out in
// the new folder, and never the temporary file of an interrupted write.
// Letter case does not matter.
bool isCopiedDataFile(const QString& name);

struct CopyCount {
    int copied = 0;
    int failed = 0;
};

// Copies every listed file directly in `from` (no hidden files, no folders)
// that `to` does not hold yet, in name order. `between` runs after each file.
// A folder that cannot be listed copies nothing.
CopyCount copyMissingFiles(const QString& from, const QString& to, const std::function<void()>& between = {});

// One subfolder: creates `to`/`sub` (a failure is ignored), then copies the
// missing files of `from`/`sub` into it unless both folders are the same.
CopyCount copySubfolder(const QString& from, const QString& to, const QString& sub,
                        const std::function<void()>& between = {});

// The message after a move in which `failed` files could not be copied.
QString failedCopiesMessage(int failed);

// The file dialog of the folder choice: the full path of the file chosen or
// typed in the wanted folder, nothing on Cancel.
std::optional<QString> chooseDataFolderFile(const QString& title, const QString& startFolder, const QString& proposedName);
using DataFolderDialog = std::function<std::optional<QString>(const QString& title, const QString& startFolder,
                                                              const QString& proposedName)>;
// Tests answer the dialog; an empty function restores the real one.
void setDataFolderDialog(DataFolderDialog dialog);

} // namespace zpb
