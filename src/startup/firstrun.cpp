/*
 * Builds the default data folder of a fresh machine under a temporary name beside it and renames
 * it into place, and sweeps away such temporary folders left by interrupted runs; ensureDataFolder
 * sweeps before checking whether the folder exists.
 */
#include "startup/firstrun.h"

#include "shared/childfiles.h"
#include "shared/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zpb {

namespace {
// A start at this moment may be building its folder still.
constexpr qint64 kLitterAgeSeconds = 60;

bool isFirstRunLitter(const QString& name)
{
    // Matches only the names made from the "Daten-neu-XXXXXX" template: six letters or digits.
    static const QRegularExpression shape(QStringLiteral("^Daten-neu-[A-Za-z0-9]{6}$"));
    return shape.match(name).hasMatch();
}
} // namespace

void removeFirstRunLitter(const QString& localFolder)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(localFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        // Links are never followed into; a folder younger than a minute may still be in use by a
        // start.
        if (isFirstRunLitter(e.fileName()) && !e.isSymLink() && e.lastModified().secsTo(now) >= kLitterAgeSeconds)
            QDir(e.absoluteFilePath()).removeRecursively();
    }
}

bool ensureDataFolder(const QString& dataFolder)
{
    const QString parent = QFileInfo(dataFolder).absolutePath();
    removeFirstRunLitter(parent);
    // An existing path counts only as a folder; a file there gives false and nothing is built.
    if (QFileInfo::exists(dataFolder))
        return QFileInfo(dataFolder).isDir();
    if (!QDir().mkpath(parent))
        return false;

    // Built aside and renamed into place, so a second program starting at the
    // same moment never sees a half-made folder.
    QTemporaryDir tmp(joinPath(parent, QStringLiteral("Daten-neu-XXXXXX")));
    if (!tmp.isValid())
        return false;
    const QString root = tmp.path();
    QDir dir(root);
    bool ok = dir.mkpath(QStringLiteral("Memo"));
    for (int i = 1; i <= 7; ++i)
        ok = ok && dir.mkpath(QStringLiteral("Sound/S%1").arg(i));
    const QString group = QString::fromLatin1(kFirstGroup);
    ok = ok && writeLines(joinPath(root, QStringLiteral("Gruppen.lst")), {group});
    ok = ok && writeLines(namesFilePath(root, group), {QString::fromLatin1(kFirstName)});
    ok = ok && writeNumbers(joinPath(root, QStringLiteral("Anmeldung.dat")), {1});
    if (ok && QDir().rename(root, dataFolder))
        tmp.setAutoRemove(false);
    // Checked afresh: when another start renamed its folder first, this one still gives true.
    return QFileInfo(dataFolder).isDir();
}

} // namespace zpb
