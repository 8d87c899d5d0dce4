/*
 * Makes and recognises the names of temporary files written beside a target: a dot and six letters
 * or digits after the target's name.
 */
#include "shared/tempname.h"

#include <QRandomGenerator>

namespace zpb {

QString temporaryBeside(const QString& target)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = target + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return name;
}

bool isLitterSuffix(QStringView suffix)
{
    // "defekt" has the same shape, so it is excluded by name, in any letter case.
    if (suffix.size() != 6 || suffix.compare(QLatin1String("defekt"), Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : suffix)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

bool isWriteLitterOf(const QString& name, const QString& of)
{
    // Seven extra characters: the dot plus the six-character suffix.
    return name.size() == of.size() + 7 && name.startsWith(of) && name[of.size()] == QLatin1Char('.')
        && isLitterSuffix(QStringView(name).mid(of.size() + 1));
}

QString writeLitterTarget(const QString& name)
{
    // dot < 1 rejects a name whose target part would be empty: ".abc123" has dot 0.
    const qsizetype dot = name.size() - 7;
    if (dot < 1 || name[dot] != QLatin1Char('.') || !isLitterSuffix(QStringView(name).mid(dot + 1)))
        return {};
    return name.left(dot);
}

} // namespace zpb
