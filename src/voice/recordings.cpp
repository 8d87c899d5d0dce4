#include "voice/recordings.h"

#include "shared/textfile.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace zpb {

QString recordingPath(const QString& dataDir, const QString& folder, const QString& klasse,
                      const QString& name, int page, const QString& ending)
{
    return joinPath(dataDir, QStringLiteral("Sound"), folder,
                    klasse + QLatin1Char('_') + name + QStringLiteral("_ES") + QString::number(page) + ending);
}

int countRecordings(const QString& dataDir, const QString& folder, const QString& klasse,
                    const QString& name, int pages)
{
    // Names become part of a path: an unsafe one has no recordings.
    if (!isSafeName(klasse) || !isSafeName(name) || !isSafeName(folder))
        return 0;
    // One listing of the folder, looked up without regard to case (.wav / .WAV).
    const QString dir = resolvePath(joinPath(dataDir, QStringLiteral("Sound"), folder));
    QHash<QString, QString> byLower;
    const QStringList entries = QDir(dir).entryList(QDir::Files);
    for (const QString& e : entries)
        byLower.insert(e.toLower(), e);
    int count = 0;
    for (int p = 1; p <= pages + 1; ++p) {
        const QString want = (klasse + QLatin1Char('_') + name + QStringLiteral("_ES") + QString::number(p) + QStringLiteral(".wav")).toLower();
        const auto it = byLower.constFind(want);
        if (it == byLower.constEnd())
            continue;
        QFile f(joinPath(dir, it.value()));
        if (f.open(QIODevice::ReadOnly))
            ++count;
    }
    return count;
}

} // namespace zpb
