#pragma once
// Remembers from what each output file was made, so that a rerun only makes
// the files whose recipe changed or which are missing.

#include <QHash>
#include <QMutex>
#include <QString>

namespace cg {

class Stamps {
public:
    explicit Stamps(QString outDir);

    // A short hash of a recipe (the inputs and the generator version for that kind of file).
    static QString key(const QString& recipe);

    bool upToDate(const QString& relPath, const QString& key) const;
    void record(const QString& relPath, const QString& key);
    bool save(QString* error) const;

    QString absolute(const QString& relPath) const;

private:
    struct Entry {
        QString key;
        qint64 size = -1; // a file changed by hand is made again
    };
    QString m_outDir;
    QHash<QString, Entry> m_entries;
    mutable QMutex m_mutex;
};

} // namespace cg
