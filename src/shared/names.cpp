#include "shared/names.h"

#include "shared/textfile.h"

#include <QSet>

namespace zpb {

bool isOfferedName(const QString& line)
{
    return !line.trimmed().isEmpty() && isSafeName(line);
}

QStringList offeredNames(const QStringList& lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& l : lines) {
        if (!isOfferedName(l))
            continue;
        const QString key = l.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << l;
    }
    return out;
}

std::optional<QStringList> readNameList(const QString& path)
{
    auto lines = readLines(path);
    if (!lines)
        return std::nullopt;
    return offeredNames(*lines);
}

} // namespace zpb
