// Qt's pixmap cache in use. Qt declares its size only for its own tests, but
// the library carries it; this file alone asks for the declaration. It counts
// whole MiB (a 4 MiB and a 1 MiB pixmap read 5).
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include "bench/bench.h"

zpb::bench::PixmapCacheUse zpb::bench::pixmapCacheUse()
{
    return {QPixmapCache::totalUsed(), QPixmapCache::cacheLimit()};
}
