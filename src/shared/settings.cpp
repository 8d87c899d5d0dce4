#include "shared/settings.h"

#include "shared/state.h"
#include "shared/textfile.h"

#include <QSettings>

namespace zpb {

QString settingsFile() { return joinPath(G().Programmordner, QStringLiteral("zappelbuben.ini")); }

QString setting(const QString& key, const QString& defaultValue)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    return s.value(key, defaultValue).toString();
}

} // namespace zpb
