#include "shared/platform/pictures.h"

#include "shared/textfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <mutex>

// The window pictures live in the core library's resources, which a static
// link leaves out unless they are registered by name.
static void initPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace zpb {

namespace {

// Decoded file pictures kept at most: the page on show, the one before, three
// ahead and one more while a window lays itself out at a new size; and no
// more bytes than that many pictures at the screen's size take (a screen
// of 1920 x 1080 at the least).
constexpr int kKeep = 6;

std::atomic<int> g_decodes{0};
// Set for the program's end: every decode under way fails at its next read.
std::atomic<bool> g_stopping{false};
std::atomic<int> g_readPauseMs{0};

qint64 bytesOf(const QPixmap& pm) { return qint64(pm.width()) * pm.height() * std::max(pm.depth(), 8) / 8; }
qint64 bytesOf(const QSize& size) { return qint64(size.width()) * size.height() * 4; }

qint64 keepLimit()
{
    QSize screen(1920, 1080);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize own = s->size() * s->devicePixelRatio();
        if (bytesOf(own) > bytesOf(screen))
            screen = own;
    }
    return kKeep * bytesOf(screen);
}

// A picture file as a decoder reads it: a read fails once the decode is no
// longer wanted, so the decoder gives up within one read of its work.
class DecodedFile : public QFile {
public:
    DecodedFile(const QString& name, const std::atomic<bool>* cancelled) : QFile(name), m_cancelled(cancelled) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (const int pause = g_readPauseMs.load(); pause > 0) {
            QElapsedTimer t;
            t.start();
            while (!unwanted() && t.elapsed() < pause)
                QThread::msleep(5);
        }
        if (unwanted())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    bool unwanted() const { return g_stopping.load() || (m_cancelled && m_cancelled->load()); }
    const std::atomic<bool>* m_cancelled;
};

QByteArray formatOf(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith(QByteArray("\0\0\1\0", 4)))
        return "ico";
    return {};
}

bool overPixelCap(const QSize& size) { return qint64(size.width()) * size.height() > Pictures::kMaxPixels; }

QImage decode(const QString& file, const QSize& target, const std::atomic<bool>* cancelled = nullptr)
{
    ++g_decodes;
    DecodedFile source(file, cancelled);
    QImageReader reader(&source);
    readOwnFormatOnly(reader);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // Replaced since its probe by one the probe would have refused.
    if (overPixelCap(natural))
        return QImage();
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

// One background decode. `started`, `done` and `result` belong to the mutex.
struct Job {
    QString key;
    QString file;
    QSize size;
    bool started = false;
    bool done = false;
    QImage result;
    std::atomic<bool> cancelled{false}; // nobody waits for it any more
};

struct Cache {
    // Most recently used first.
    std::list<std::pair<QString, QPixmap>> decoded;
    // Queued or running decodes by key; this thread's view.
    QHash<QString, std::shared_ptr<Job>> pending;
    QHash<QString, QPixmap> resources;

    // Decodes not started yet, the next first.
    std::deque<std::shared_ptr<Job>> queue;
    std::mutex mutex;
    std::condition_variable finished;
    std::condition_variable released;
    bool held = false;
    QThreadPool pool;
    PictureEvents events;

    Cache()
    {
#ifdef __GLIBC__
        // Decoded pictures are large and come and go with the pages: served
        // from their own mappings, each gives its memory back when freed
        // instead of leaving the heap (and the decoding threads' heaps) grown.
        mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
        // A large photograph takes longer to decode than a child looks at a
        // page: the pages ahead decode side by side, leaving a core to the
        // window.
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    }
    ~Cache() { stop(); }

    // The program's end waits for no decode: those not begun are dropped,
    // those under way fail at their next read. Run while the application
    // still exists: a decode that scales asks Qt's global thread pool,
    // which is gone by the time static objects are destroyed.
    void stop()
    {
        g_stopping = true;
        {
            std::lock_guard lock(mutex);
            queue.clear();
            held = false;
        }
        released.notify_all();
        pool.waitForDone();
    }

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

    qint64 decodedBytes() const
    {
        qint64 sum = 0;
        for (const auto& entry : decoded)
            sum += bytesOf(entry.second);
        return sum;
    }

    // The newest stays even alone over the bound: it is the page on show.
    void insert(const QString& key, const QPixmap& pm)
    {
        decoded.emplace_front(key, pm);
        const qint64 limit = keepLimit();
        while (decoded.size() > 1 && (int(decoded.size()) > kKeep || decodedBytes() > limit))
            decoded.pop_back();
    }

    void enqueue(const QString& key, const QString& file, const QSize& size)
    {
        auto job = std::make_shared<Job>();
        job->key = key;
        job->file = file;
        job->size = size;
        pending.insert(key, job);
        {
            std::lock_guard lock(mutex);
            queue.push_back(job);
        }
        // Each worker takes whichever job is first when it gets a thread.
        pool.start([this] { work(); });
    }

    void work()
    {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return !held; });
            if (queue.empty())
                return;
            job = queue.front();
            queue.pop_front();
            job->started = true;
        }
        QImage img = decode(job->file, job->size, &job->cancelled);
        {
            std::lock_guard lock(mutex);
            job->result = std::move(img);
            job->done = true;
        }
        finished.notify_all();
        if (g_stopping)
            return;
        QMetaObject::invokeMethod(&events, [this] {
            collect();
            emit events.decoded();
        }, Qt::QueuedConnection);
    }

    // The result of a pending decode: one not started yet is taken out of
    // the queue and decoded here rather than after the others.
    QImage wait(const std::shared_ptr<Job>& job)
    {
        std::unique_lock lock(mutex);
        if (!job->started) {
            job->started = true;
            std::erase(queue, job);
            lock.unlock();
            return decode(job->file, job->size);
        }
        finished.wait(lock, [&] { return job->done; });
        return std::move(job->result);
    }

    bool isDone(const Job& job)
    {
        std::lock_guard lock(mutex);
        return job.done;
    }

    // Background decodes that are done move into the cache.
    void collect()
    {
        for (auto it = pending.begin(); it != pending.end();) {
            Job& job = **it;
            if (!isDone(job)) {
                ++it;
                continue;
            }
            QImage img;
            {
                std::lock_guard lock(mutex);
                img = std::move(job.result);
            }
            if (!img.isNull())
                insert(it.key(), QPixmap::fromImage(std::move(img)));
            it = pending.erase(it);
        }
    }

    // Forgets the pending decodes; the running ones stop at their next read.
    void dropPending()
    {
        std::lock_guard lock(mutex);
        queue.clear();
        for (const auto& job : std::as_const(pending))
            job->cancelled = true;
        pending.clear();
    }
};

Cache& cache()
{
    static Cache c;
    static const bool stopsWithTheApplication = [] {
        qAddPostRoutine([] { cache().stop(); });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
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

QPixmap loadResource(Cache& c, const QString& path)
{
    // The window pictures are few and fixed, shared by many controls.
    auto it = c.resources.constFind(path);
    if (it != c.resources.constEnd())
        return *it;
    QImageReader reader(path);
    readOwnFormatOnly(reader);
    const QPixmap pm = QPixmap::fromImage(reader.read());
    if (!pm.isNull())
        c.resources.insert(path, pm);
    return pm;
}

std::optional<QPixmap> loadFile(const QString& path, const QSize& shown, bool waitForPending)
{
    Cache& c = cache();
    const auto info = Pictures::probe(path);
    if (!info)
        return QPixmap();
    const QSize size = decodeSize(info->size, shown);
    const QString key = keyOf(info->file, info->stamp, size);
    c.collect();
    if (QPixmap* pm = c.find(key))
        return *pm;
    QImage img;
    auto waiting = c.pending.find(key);
    if (waiting != c.pending.end()) {
        if (!waitForPending)
            return std::nullopt;
        // Its decode is under way: waiting for the rest beats starting over.
        const std::shared_ptr<Job> job = *waiting;
        c.pending.erase(waiting);
        img = c.wait(job);
    } else {
        img = decode(info->file, size);
    }
    if (img.isNull())
        return QPixmap();
    QPixmap pm = QPixmap::fromImage(std::move(img));
    c.insert(key, pm);
    return pm;
}

} // namespace

void readOwnFormatOnly(QImageReader& reader)
{
    QIODevice* device = reader.device();
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly)))
        return;
    const QByteArray format = formatOf(device->peek(8));
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

std::optional<PictureInfo> Pictures::probe(const QString& path)
{
    static const bool resourcesReady = (initPictureResources(), true);
    Q_UNUSED(resourcesReady);
    const auto at = locate(path);
    if (!at)
        return std::nullopt;
    QImageReader reader(at->file);
    readOwnFormatOnly(reader);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Far beyond any picture the program shows: decoding it would hold the
    // window (or the end of the program) for many seconds.
    if (!size.isValid() || size.isEmpty() || overPixelCap(size))
        return std::nullopt;
    return PictureInfo{at->file, size, at->stamp};
}

QPixmap Pictures::load(const QString& path, const QSize& shown)
{
    static const bool resourcesReady = (initPictureResources(), true);
    Q_UNUSED(resourcesReady);
    if (path.startsWith(QLatin1String(":/")))
        return loadResource(cache(), path);
    return *loadFile(path, shown, true);
}

std::optional<QPixmap> Pictures::loadUnlessPending(const QString& path, const QSize& shown)
{
    if (path.startsWith(QLatin1String(":/")))
        return load(path, shown);
    return loadFile(path, shown, false);
}

void Pictures::prefetch(const QList<Wanted>& wanted)
{
    Cache& c = cache();
    c.collect();
    // No more ahead than the cache would keep.
    QStringList keys;
    const qint64 limit = keepLimit();
    qint64 bytes = 0;
    for (const Wanted& w : wanted) {
        const QSize size = decodeSize(w.info.size, w.shown);
        bytes += bytesOf(size);
        if (!keys.isEmpty() && bytes > limit)
            break;
        keys << keyOf(w.info.file, w.info.stamp, size);
    }
    // Those not wanted any more go unless they have begun; the wanted ones
    // keep their place only by the new order.
    {
        std::lock_guard lock(c.mutex);
        for (const auto& job : c.queue)
            c.pending.remove(job->key);
        c.queue.clear();
    }
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        if (c.pending.contains(key))
            continue;
        bool have = false;
        for (const auto& entry : c.decoded)
            have = have || entry.first == key;
        if (!have)
            c.enqueue(key, wanted[i].info.file, decodeSize(wanted[i].info.size, wanted[i].shown));
    }
}

void Pictures::dropPrefetches() { cache().dropPending(); }

void Pictures::trim()
{
    Cache& c = cache();
    // A pixmap that is not shared is held by the cache alone.
    c.decoded.remove_if([](const auto& entry) { return entry.second.isDetached(); });
}

void Pictures::clear()
{
    Cache& c = cache();
    c.dropPending();
    c.decoded.clear();
    c.resources.clear();
}

void Pictures::settle()
{
    Cache& c = cache();
    c.pool.waitForDone();
    c.collect();
}

void Pictures::holdDecodes(bool hold)
{
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        c.held = hold;
    }
    c.released.notify_all();
}

int Pictures::decodeCount() { return g_decodes.load(); }

qint64 Pictures::decodedBytes() { return cache().decodedBytes(); }

qint64 Pictures::keptBytesLimit() { return keepLimit(); }

void Pictures::setReadPause(int ms) { g_readPauseMs = ms; }

PictureEvents& Pictures::events() { return cache().events; }

QString resourcePath(const QString& name) { return QStringLiteral(":/res/") + name + QStringLiteral(".png"); }

QPixmap resourcePicture(const QString& name) { return Pictures::load(resourcePath(name)); }

} // namespace zpb
