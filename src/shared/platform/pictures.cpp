#include "shared/platform/pictures.h"

#include "shared/textfile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>
#include <atomic>
#include <list>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

// The window pictures live in the core library's resources, which a static
// link leaves out unless they are registered by name.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace zpb {

namespace {

// Decoded file pictures kept at most: the page on show, both neighbours and one
// more while a window lays itself out at a new size.
constexpr int kKeep = 4;

std::atomic<int> g_decodes{0};

QImage decode(const QString& file, const QSize& target)
{
    ++g_decodes;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (target.isValid() && natural.isValid() && target != natural)
        reader.setScaledSize(target);
    return reader.read();
}

QString stampOf(const QFileInfo& fi)
{
    return QString::number(fi.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') + QString::number(fi.size());
}

// The size a picture is decoded at: the shown size, never above its own.
QSize decodeSize(const QSize& natural, const QSize& shown)
{
    if (!shown.isValid() || shown.isEmpty() || !natural.isValid())
        return natural;
    return shown.boundedTo(natural);
}

QString keyOf(const QString& file, const QString& stamp, const QSize& size)
{
    return file + QLatin1Char('|') + stamp + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

struct Cache {
    // Most recently used first.
    std::list<std::pair<QString, QPixmap>> decoded;
    QHash<QString, QFuture<QImage>> pending;
    QHash<QString, QPixmap> resources;
    QThreadPool pool;

    Cache()
    {
#ifdef __GLIBC__
        // Decoded pictures are large and come and go with the pages: served
        // from their own mappings, each gives its memory back when freed
        // instead of leaving the heap (and the decoding threads' heaps) grown.
        mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
        // One neighbour at a time is all paging asks for.
        pool.setMaxThreadCount(2);
    }
    ~Cache() { pool.waitForDone(); }

    QPixmap* find(const QString& key)
    {
        for (auto it = decoded.begin(); it != decoded.end(); ++it) {
            if (it->first == key) {
                decoded.splice(decoded.begin(), decoded, it);
                return &decoded.front().second;
            }
        }
        return nullptr;
    }

    void insert(const QString& key, const QPixmap& pm)
    {
        decoded.emplace_front(key, pm);
        while (int(decoded.size()) > kKeep)
            decoded.pop_back();
    }

    // Background decodes that are done move into the cache.
    void collect()
    {
        for (auto it = pending.begin(); it != pending.end();) {
            if (!it->isFinished()) {
                ++it;
                continue;
            }
            QImage img = it->takeResult();
            if (!img.isNull())
                insert(it.key(), QPixmap::fromImage(std::move(img)));
            it = pending.erase(it);
        }
    }
};

Cache& cache()
{
    static Cache c;
    return c;
}

struct Located {
    QString file;
    QString stamp;
};

std::optional<Located> locate(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString file = resolvePath(path);
    const QFileInfo fi(file);
    if (!fi.isFile())
        return std::nullopt;
    return Located{file, stampOf(fi)};
}

} // namespace

std::optional<PictureInfo> Pictures::probe(const QString& path)
{
    static const bool resourcesReady = (initPictureResources(), true);
    Q_UNUSED(resourcesReady);
    const auto at = locate(path);
    if (!at)
        return std::nullopt;
    QImageReader reader(at->file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return PictureInfo{at->file, size, at->stamp};
}

QPixmap Pictures::load(const QString& path, const QSize& shown)
{
    static const bool resourcesReady = (initPictureResources(), true);
    Q_UNUSED(resourcesReady);
    Cache& c = cache();
    // The window pictures are few and fixed, shared by many controls.
    if (path.startsWith(QLatin1String(":/"))) {
        auto it = c.resources.constFind(path);
        if (it != c.resources.constEnd())
            return *it;
        QImageReader reader(path);
        const QPixmap pm = QPixmap::fromImage(reader.read());
        if (!pm.isNull())
            c.resources.insert(path, pm);
        return pm;
    }

    const auto info = probe(path);
    if (!info)
        return {};
    const QSize size = decodeSize(info->size, shown);
    const QString key = keyOf(info->file, info->stamp, size);
    c.collect();
    if (QPixmap* pm = c.find(key))
        return *pm;
    QImage img;
    auto waiting = c.pending.find(key);
    if (waiting != c.pending.end()) {
        // Its decode is under way: waiting for the rest beats starting over.
        img = waiting->takeResult();
        c.pending.erase(waiting);
    } else {
        img = decode(info->file, size);
    }
    if (img.isNull())
        return {};
    QPixmap pm = QPixmap::fromImage(std::move(img));
    c.insert(key, pm);
    return pm;
}

void Pictures::prefetch(const QString& path, const QSize& shown)
{
    Cache& c = cache();
    c.collect();
    const auto info = probe(path);
    if (!info)
        return;
    const QSize size = decodeSize(info->size, shown);
    const QString key = keyOf(info->file, info->stamp, size);
    if (c.pending.contains(key))
        return;
    for (const auto& entry : c.decoded)
        if (entry.first == key)
            return;
    auto promise = std::make_shared<QPromise<QImage>>();
    c.pending.insert(key, promise->future());
    promise->start();
    c.pool.start([promise, file = info->file, size] {
        promise->addResult(decode(file, size));
        promise->finish();
    });
}

void Pictures::trim()
{
    Cache& c = cache();
    c.pending.clear();
    // A pixmap that is not shared is held by the cache alone.
    c.decoded.remove_if([](const auto& entry) { return entry.second.isDetached(); });
}

void Pictures::clear()
{
    Cache& c = cache();
    c.pending.clear();
    c.decoded.clear();
    c.resources.clear();
}

void Pictures::settle()
{
    Cache& c = cache();
    c.pool.waitForDone();
    c.collect();
}

int Pictures::decodeCount() { return g_decodes.load(); }

QString resourcePath(const QString& name) { return QStringLiteral(":/res/") + name + QStringLiteral(".png"); }

QPixmap resourcePicture(const QString& name) { return Pictures::load(resourcePath(name)); }

} // namespace zpb
