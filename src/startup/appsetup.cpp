#include "startup/appsetup.h"

#include "shared/platform/style.h"
#include "startup/translations.h"
#include "startup/version.h"

#include <QApplication>
#include <QPixmapCache>

namespace zpb {

void setUpApplication()
{
    QApplication::setApplicationName(programTitle());
    QApplication::setApplicationVersion(programVersion());
    // Before the first window: Qt's own dialogs speak German.
    installQtTranslations();
    installStyle();
    // Qt's pixmap cache keeps the style's pictures of every button in every
    // state and size it has drawn: Qt's 10 MiB filled up as a child went
    // through every kind of window once. At 1 MiB buttons and pages paint as fast.
    QPixmapCache::setCacheLimit(1024);
}

} // namespace zpb
