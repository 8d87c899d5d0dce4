#pragma once
// Pictures from files and from the built-in resources. Whether a file is
// there and has a readable header is asked of the file system every time:
// the paging windows take a failed load for "no such page". Only decoding
// is saved: a file is decoded at the size it is shown, and only the few
// pictures that paging needs stay decoded (the page on show, the page
// before and the page beyond), so memory does not grow with the content.

#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>

namespace zpb {

struct PictureInfo {
    QString file;   // the path as found on disk (letter case resolved)
    QSize size;     // the picture's own size, from its header
    QString stamp;  // changes when the file is replaced
};

class Pictures {
public:
    // The probe: the file exists and its header is readable. Never answered from memory.
    static std::optional<PictureInfo> probe(const QString& path);
    // The picture decoded to `shown` (never larger than itself; an empty size
    // gives its own size). Null for a missing or undecodable file.
    static QPixmap load(const QString& path, const QSize& shown = {});
    // Starts decoding in the background, so that a later load of this size
    // finds it done.
    static void prefetch(const QString& path, const QSize& shown);
    // Forgets every decoded file picture that no control holds any more.
    static void trim();
    static void clear();
    // Waits for the background decodes (tests, benchmark).
    static void settle();
    // File decodes so far, in the background or not (tests).
    static int decodeCount();
};

// The windows' own pictures (backgrounds, button faces, beetles), built into
// the program as ":/res/<name>.png". A missing one gives a null pixmap.
QString resourcePath(const QString& name);
QPixmap resourcePicture(const QString& name);

} // namespace zpb
