#include "voice/recordings.h"

#include "shared/childfiles.h"
#include "shared/platform/controls.h"
#include "shared/textfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <dirent.h>

namespace zpb {

namespace {
struct Cache {
    int depth = 0;
    QHash<QString, QSet<QString>> folders; // folder path -> lower-case file names
    long long listings = 0;
};
Cache& cache()
{
    static Cache c;
    return c;
}

// The folder as named, and only when it is not there in its other spelling:
// one request for the usual case.
QSet<QString> listFolder(const QString& dir)
{
    ++cache().listings;
    QSet<QString> names;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d) {
        const QString spelt = resolvePath(dir);
        if (spelt == dir || !(d = ::opendir(QFile::encodeName(spelt).constData())))
            return names;
    }
    while (const dirent* e = ::readdir(d)) {
        if (e->d_type == DT_DIR)
            continue;
        const QString entry = QFile::decodeName(e->d_name);
        names.insert(entry.toLower());
    }
    ::closedir(d);
    return names;
}
} // namespace

RecordingPass::RecordingPass()
{
    if (cache().depth++ == 0)
        cache().folders.clear();
}

RecordingPass::~RecordingPass()
{
    if (--cache().depth == 0)
        cache().folders.clear();
}

long long recordingListings() { return cache().listings; }

QString recordingPath(const QString& dataDir, const QString& folder, const QString& klasse,
                      const QString& name, int page, const QString& ending)
{
    return ChildFiles(dataDir, klasse, name).take(folder, page, ending);
}

int countRecordings(const QString& dataDir, const QString& folder, const QString& klasse,
                    const QString& name, int pages)
{
    // Names become part of a path: an unsafe one has no recordings.
    const ChildFiles child(dataDir, klasse, name);
    if (!child.named() || !isSafeName(folder))
        return 0;
    const QString dir = takesFolder(dataDir, folder);
    QSet<QString> fresh;
    const QSet<QString>* names = &fresh;
    if (cache().depth > 0) {
        auto it = cache().folders.find(dir);
        if (it == cache().folders.end())
            it = cache().folders.insert(dir, listFolder(dir));
        names = &it.value();
    } else {
        fresh = listFolder(dir);
    }
    int count = 0;
    for (int p = 1; p <= pages + 1; ++p)
        if (names->contains(child.takeName(p, QStringLiteral(".wav")).toLower()))
            ++count;
    return count;
}

QString takeNotStoredText()
{
    return QString::fromUtf8("Deine Aufnahme konnte leider nicht gespeichert werden.\r\n"
                             "Sag bitte deiner Lehrerin oder deinem Lehrer Bescheid.\r\n");
}

QString takeNotStoredNote(const QString& path, const QString& error)
{
    return QStringLiteral("Für die Lehrkraft: Die Aufnahme konnte nicht gespeichert werden.\r\n%1: %2")
        .arg(QDir::toNativeSeparators(path), error);
}

} // namespace zpb
