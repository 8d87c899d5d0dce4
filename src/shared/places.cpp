/*
 * Works out, from the executable's folder, where the shipped content and the settings file lie,
 * and hands the result to the shared program state. findProgramPlaces chooses between the
 * installed layout and the layout with everything beside the program. usePlaces must run after it,
 * so that later code reading the program folder and the settings file sees that choice.
 */
#include "shared/places.h"

#include "shared/state.h"
#include "shared/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace zpb {

namespace {
const QString kSettingsName = QStringLiteral("zappelbuben.ini");
}

QString configFolderOf(const QString& prefix)
{
    const QString p = QDir::cleanPath(prefix);
    // Example: prefix /usr gives /etc, and /opt/x/usr gives /opt/x/etc; /usr/local does not end in
    // /usr and gets /usr/local/etc.
    if (p == QStringLiteral("/usr") || p.endsWith(QStringLiteral("/usr")))
        return QDir::cleanPath(p + QStringLiteral("/../etc"));
    return joinPath(p, QStringLiteral("etc"));
}

ProgramPlaces findProgramPlaces(const QString& exeDir, const QString& dataFromBin, const QString& prefixFromBin)
{
    ProgramPlaces places;
    const QString installedContent = QDir::cleanPath(joinPath(exeDir, dataFromBin));
    // The build tree has no share folder above the program; a program copied
    // into a folder of its own keeps its content beside it, too.
    if (!QFileInfo::exists(joinPath(exeDir, QStringLiteral("Listen"))) && QFileInfo(installedContent).isDir()) {
        places.content = installedContent;
        const QString prefix = QDir::cleanPath(joinPath(exeDir, prefixFromBin));
        places.settingsFile = joinPath(configFolderOf(prefix), QStringLiteral("zappelbuben"), kSettingsName);
        places.installed = true;
        return places;
    }
    places.content = QDir::cleanPath(exeDir);
    places.settingsFile = joinPath(places.content, kSettingsName);
    return places;
}

ProgramPlaces findProgramPlaces(const QString& exeDir)
{
    return findProgramPlaces(exeDir, QStringLiteral(ZPB_DATA_FROM_BIN), QStringLiteral(ZPB_PREFIX_FROM_BIN));
}

void usePlaces(const ProgramPlaces& places)
{
    ProgramState& g = G();
    g.Programmordner = places.content;
    g.Einstellungsdatei = places.settingsFile;
    g.ProfilImMaschinenordner = places.installed;
}

} // namespace zpb
