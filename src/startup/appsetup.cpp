#include "startup/appsetup.h"

#include "shared/platform/style.h"
#include "startup/translations.h"
#include "startup/version.h"

#include <QApplication>
#include <QIcon>
#include <QPixmapCache>

// The program's icon lives in the core library's resources, which a static
// link leaves out unless they are registered by name.
static void initProgramIconResources() { Q_INIT_RESOURCE(programicon); }

namespace zpb {

void setUpApplication()
{
    QApplication::setApplicationName(programTitle());
    QApplication::setApplicationVersion(programVersion());
    // Before the first window: Qt's own dialogs speak German.
    installQtTranslations();
    installStyle();
    // The same pictures as the desktop's menu entry; each is read only when
    // a size is asked for.
    initProgramIconResources();
    QIcon icon;
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/res/icon/zappelbuben-%1.png").arg(n), QSize(n, n));
    QApplication::setWindowIcon(icon);
    // Qt's pixmap cache keeps the style's pictures of every button in every
    // state and size it has drawn: Qt's 10 MiB filled up as a child went
    // through every kind of window once. At 1 MiB buttons and pages paint as fast.
    QPixmapCache::setCacheLimit(1024);
}

} // namespace zpb
