#include "stamps.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <algorithm>

namespace cg {

namespace {
const char* const kStampFile = ".contentgen-stamps";
}

Stamps::Stamps(QString outDir)
    : m_outDir(std::move(outDir))
{
    QFile f(absolute(QString::fromLatin1(kStampFile)));
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            m_keys.insert(line.mid(tab + 1), line.left(tab));
    }
}

QString Stamps::key(const QString& recipe)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(recipe.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

bool Stamps::upToDate(const QString& relPath, const QString& key) const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_keys.value(relPath) != key)
            return false;
    }
    return QFileInfo::exists(absolute(relPath));
}

void Stamps::record(const QString& relPath, const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_keys.insert(relPath, key);
}

bool Stamps::save(QString* error) const
{
    QMutexLocker lock(&m_mutex);
    QStringList paths = m_keys.keys();
    std::sort(paths.begin(), paths.end());
    QSaveFile f(absolute(QString::fromLatin1(kStampFile)));
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    for (const QString& p : paths)
        f.write((m_keys.value(p) + QLatin1Char('\t') + p + QLatin1Char('\n')).toUtf8());
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

QString Stamps::absolute(const QString& relPath) const
{
    return m_outDir + QLatin1Char('/') + relPath;
}

} // namespace cg
