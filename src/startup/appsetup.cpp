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
    // state and size it has drawn. At Qt's 10 MiB a child's session filled
    // it within an hour's windows; at 1 MiB the buttons and pages paint as fast.
    QPixmapCache::setCacheLimit(1024);
}

} // namespace zpb
