/*
 * Keeps, for each output file, the recipe key and byte size it had when last made, in a
 * tab-separated stamp file inside the output directory. The constructor loads that file, upToDate
 * compares a fresh key and the file's current size against the stored entry, record stores the
 * size after a file is written, and save rewrites the stamp file. A mutex guards the table across
 * calls from different threads.
 */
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
        // Each line is "key<TAB>size<TAB>path"; save ends every line with '\n', which chopped(1)
        // drops, and lines without exactly three fields are skipped.
        const QStringList parts = QString::fromUtf8(f.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (parts.size() == 3)
            m_entries.insert(parts[2], Entry{parts[0], parts[1].toLongLong()});
    }
}

QString Stamps::key(const QString& recipe)
{
    // Keeps the first 20 hex digits of the SHA-1, so 80 bits of the hash.
    return QString::fromLatin1(
        QCryptographicHash::hash(recipe.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

bool Stamps::upToDate(const QString& relPath, const QString& key) const
{
    Entry e;
    {
        QMutexLocker lock(&m_mutex);
        e = m_entries.value(relPath);
    }
    // An unknown path yields a default Entry with an empty key and size -1, so it never matches.
    if (e.key != key)
        return false;
    const QFileInfo info(absolute(relPath));
    // A size that differs from the recorded one means the file was changed by hand and is made
    // again.
    return info.exists() && info.size() == e.size;
}

void Stamps::record(const QString& relPath, const QString& key)
{
    // The file must already be written, because its size is read here.
    const qint64 size = QFileInfo(absolute(relPath)).size();
    QMutexLocker lock(&m_mutex);
    m_entries.insert(relPath, Entry{key, size});
}

bool Stamps::save(QString* error) const
{
    QMutexLocker lock(&m_mutex);
    QStringList paths = m_entries.keys();
    // Sorting keeps the stamp file's line order the same from run to run.
    std::sort(paths.begin(), paths.end());
    QSaveFile f(absolute(QString::fromLatin1(kStampFile)));
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    for (const QString& p : paths)
        f.write(QStringLiteral("%1\t%2\t%3\n").arg(m_entries.value(p).key).arg(m_entries.value(p).size).arg(p).toUtf8());
    // Only commit replaces the old stamp file; if any step fails, the previous file stays as it
    // was.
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
