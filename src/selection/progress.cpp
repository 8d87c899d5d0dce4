#include "selection/progress.h"

#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

QString progressRecordPath()
{
    return joinPath(G().Speicherpfad, QStringLiteral("Memo"), G().Klasse + QLatin1Char('_') + G().Spielername + QStringLiteral(".dat"));
}

bool SpielstandLaden(QString*) { return false; }
bool SpielstandSpeichern(QString*) { return false; }
bool AusgangszustandSchreiben(QString*) { return false; }

} // namespace zpb
