#pragma once
// Pictures from files and from the built-in resources. Whether a file is
// there and has a readable header is asked of the file system every time:
// the paging windows take a failed load for "no such page". Only decoding
// is saved: a file is decoded at the size it is shown, and only the few
// pictures that paging needs stay decoded (the page on show, the page
// before and the pages ahead, within a bound of bytes), so memory does not
// grow with the content.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>

class QImageReader;

namespace zpb {

struct PictureInfo {
    QString file;   // the path as found on disk (letter case resolved)
    QSize size;     // the picture's own size, from its header
    QString stamp;  // changes when the file is replaced
};

// Tells the boxes that wait for a picture when a background decode is done.
class PictureEvents : public QObject {
    Q_OBJECT
signals:
    void decoded();
};

class Pictures {
public:
    // A picture of more pixels is refused as a damaged one is (50 megapixels:
    // far above every picture and photograph the program shows).
    static constexpr qint64 kMaxPixels = 50'000'000;
    // The probe: the file exists and its header is readable. Never answered from memory.
    static std::optional<PictureInfo> probe(const QString& path);
    // The picture decoded to `shown` (never larger than itself; an empty size
    // gives its own size). Null for a missing or undecodable file. Waits for
    // a background decode of it that is under way.
    static QPixmap load(const QString& path, const QSize& shown = {});
    // As load, but nothing while a background decode of it is under way:
    // PictureEvents::decoded follows when it is done.
    static std::optional<QPixmap> loadUnlessPending(const QString& path, const QSize& shown = {});
    // Decodes these pictures in the background, in this order, so that later
    // loads find them done. Queued decodes of pictures no longer among them
    // (pages the child has passed) are dropped before they start.
    struct Wanted {
        PictureInfo info;
        QSize shown;
    };
    static void prefetch(const QList<Wanted>& wanted);
    // Forgets every decoded file picture that no control holds any more.
    static void trim();
    // Drops the background decodes not begun yet and forgets those under way.
    static void dropPrefetches();
    static void clear();
    // Waits for the background decodes (tests, benchmark).
    static void settle();
    // Tests: background decodes wait to begin while held.
    static void holdDecodes(bool hold);
    // File decodes so far, in the background or not (tests).
    static int decodeCount();
    // The bytes of the decoded pictures kept, and the most kept: six
    // pictures at the screen's size, at least at 1920 x 1080 (tests).
    static qint64 decodedBytes();
    static qint64 keptBytesLimit();
    // Tests: every read of a picture being decoded takes this long, as on a
    // slow share (0: no pause).
    static void setReadPause(int ms);
    static PictureEvents& events();
};

// Makes the reader use the one image plugin of the picture's own format,
// told by its first bytes: a reader left to guess loads every plugin there
// is. Unknown content is left to the guess.
void readOwnFormatOnly(QImageReader& reader);

// The windows' own pictures (backgrounds, button faces, beetles), built into
// the program as ":/res/<name>.png". A missing one gives a null pixmap.
QString resourcePath(const QString& name);
QPixmap resourcePicture(const QString& name);

} // namespace zpb
