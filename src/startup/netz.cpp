/*
 * Works out which folder a chosen path names and which files of the old data folder are carried
 * over, then copies those files without replacing anything, calling an optional callback after
 * each step. copySubfolder makes a subfolder and passes its files to copyMissingFiles, which
 * filters them through isCopiedDataFile. The folder choice goes through a replaceable function
 * kept in one static: setDataFolderDialog swaps it, and chooseDataFolderFile asks it first.
 */
#include "startup/netz.h"

#include "shared/lock/filelock.h"
#include "shared/platform/form.h"
#include "shared/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

namespace zpb {

namespace {
// A function-local static, so it exists from its first use and lasts for the process; while it is
// empty, the real file dialog is used.
DataFolderDialog& folderDialog()
{
    static DataFolderDialog d;
    return d;
}
} // namespace

bool isControlCharacter(QChar c) { return c.category() == QChar::Other_Control; }

bool hasControlCharacter(const QString& path) { return std::any_of(path.cbegin(), path.cend(), isControlCharacter); }

QString folderOfChosenPath(const QString& path)
{
    // The later of the two separators decides: N:\sub\x.dat cuts at 6 and gives N:\sub, N:\x.dat
    // cuts at 2 and gives N:, and a path with neither separator gives an empty string.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return QString();
    if (cut == 0)
        return path.left(1);
    return path.left(cut);
}

QStringList dataSubfolders()
{
    // Memo and Sound come before Sound/S1 to Sound/S7, so Sound exists before its seven subfolders
    // are made.
    QStringList subs{QStringLiteral("Memo"), QStringLiteral("Sound")};
    for (int i = 1; i <= 7; ++i)
        subs << QStringLiteral("Sound/S%1").arg(i);
    return subs;
}

bool isCopiedDataFile(const QString& name)
{
    if (name.compare(QStringLiteral("ZpbNet.dat"), Qt::CaseInsensitive) == 0)
        return false;
    // Login locks, the short locks beside shared files, the break locks and
    // what the locks set aside belong to the programs running on the old folder.
    if (lockFileName(name) != LockFileName::None)
        return false;
    // Left by an interrupted write, not data.
    if (isWriteLitter(name))
        return false;
    return true;
}

CopyCount copyMissingFiles(const QString& from, const QString& to, const std::function<void()>& between)
{
    CopyCount count;
    const QDir source(resolvePath(from));
    if (!source.exists())
        return count;
    // Only files, sorted by name regardless of letter case; this list sets the copy order.
    const QStringList names = source.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (isCopiedDataFile(name)) {
            const QString target = joinPath(to, name);
            // An existing file wins, also one whose name differs only in letter case.
            if (!QFileInfo::exists(resolvePath(target))) {
                // A failed copy counts as failed only while the target is still absent; a file
                // that turned up there meanwhile counts as neither copied nor failed.
                if (QFile::copy(source.filePath(name), target))
                    ++count.copied;
                else if (!QFileInfo::exists(target))
                    ++count.failed;
            }
        }
        // Runs for every listed name, including files that are skipped or already present.
        if (between)
            between();
    }
    return count;
}

CopyCount copySubfolder(const QString& from, const QString& to, const QString& sub, const std::function<void()>& between)
{
    QString target = resolvePath(joinPath(to, sub));
    // Made even when both folders are the same; between then runs once and nothing is copied.
    QDir().mkpath(target);
    if (between)
        between();
    if (from == to)
        return {};
    return copyMissingFiles(joinPath(from, sub), target, between);
}

QString failedCopiesMessage(int failed)
{
    // One file takes the singular; 3 gives "3 Dateien konnten".
    const QString files = failed == 1 ? QStringLiteral("1 Datei konnte") : QStringLiteral("%1 Dateien konnten").arg(failed);
    return files + QStringLiteral(" nicht in das neue Verzeichnis kopiert werden. Sie liegen weiterhin im alten Verzeichnis.");
}

std::optional<QString> chooseDataFolderFile(const QString& title, const QString& startFolder, const QString& proposedName)
{
    if (folderDialog())
        return folderDialog()(title, startFolder, proposedName);
    QFileDialog dialog(Forms::top(), title, startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The file need not exist: only the folder it lies in counts.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposedName);
    prepareModal(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void setDataFolderDialog(DataFolderDialog dialog) { folderDialog() = std::move(dialog); }

} // namespace zpb
