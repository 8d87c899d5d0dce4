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
// The takes of a folder by child: "<group>_<name>" in lower case -> the
// pages it has a take of. A pass over a large group then looks up each
// child once instead of building a file name for every page.
using Takes = QHash<QString, QSet<int>>;

struct Cache {
    int depth = 0;
    QHash<QString, Takes> folders; // folder path -> its takes
    long long listings = 0;
};
Cache& cache()
{
    static Cache c;
    return c;
}

// The folder as named, and only when it is not there in its other spelling:
// one request for the usual case.
Takes listFolder(const QString& dir)
{
    ++cache().listings;
    Takes takes;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d) {
        const QString spelt = resolvePath(dir);
        if (spelt == dir || !(d = ::opendir(QFile::encodeName(spelt).constData())))
            return takes;
    }
    while (const dirent* e = ::readdir(d)) {
        if (e->d_type == DT_DIR)
            continue;
        QString stem;
        int page = 0;
        if (ChildFiles::parseTakeName(QFile::decodeName(e->d_name), &stem, &page))
            takes[stem].insert(page);
    }
    ::closedir(d);
    return takes;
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
    Takes fresh;
    const Takes* takes = &fresh;
    if (cache().depth > 0) {
        auto it = cache().folders.find(dir);
        if (it == cache().folders.end())
            it = cache().folders.insert(dir, listFolder(dir));
        takes = &it.value();
    } else {
        fresh = listFolder(dir);
    }
    const auto own = takes->constFind(child.stem().toLower()); // as parseTakeName gives it
    if (own == takes->constEnd())
        return 0;
    int count = 0;
    for (int p : *own)
        if (p >= 1 && p <= pages + 1)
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
