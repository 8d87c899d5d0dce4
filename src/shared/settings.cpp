/*
 * Finds the settings file and reads one string value from it in INI format, opening the file anew
 * on every call.
 */
#include "shared/settings.h"

#include "shared/state.h"
#include "shared/textfile.h"

#include <QSettings>

namespace zpb {

QString settingsFile()
{
    const ProgramState& g = G();
    // An explicit Einstellungsdatei wins; when it is empty, the file is zappelbuben.ini inside
    // Programmordner.
    return g.Einstellungsdatei.isEmpty() ? joinPath(g.Programmordner, QStringLiteral("zappelbuben.ini")) : g.Einstellungsdatei;
}

QString setting(const QString& key, const QString& defaultValue)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    return s.value(key, defaultValue).toString();
}

} // namespace zpb
