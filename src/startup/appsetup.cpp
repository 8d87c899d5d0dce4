#include "startup/appsetup.h"

#include "shared/platform/pictures.h"
#include "shared/platform/style.h"
#include "startup/translations.h"
#include "startup/version.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QWindow>

// The program's icon lives in the core library's resources, which a static
// link leaves out unless they are registered by name.
static void initProgramIconResources() { Q_INIT_RESOURCE(programicon); }

namespace zpb {

namespace {

// The sizes window managers show of a window's icon: title bars (16), task
// bars and window lists (32, 48), switchers (64). The menu and launchers take
// larger ones from the icon theme through the desktop entry.
constexpr int kWindowIconSizes[] = {16, 32, 48, 64};

QIcon programWindowIcon()
{
    initProgramIconResources();
    QIcon icon;
    for (int n : kWindowIconSizes) {
        QImageReader reader(QStringLiteral(":/res/icon/zappelbuben-%1.png").arg(n));
        // QIcon::addFile() would have Qt load every image plugin to ask it first.
        readOwnFormatOnly(reader);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// Sets the window icon once the first window has been painted: on X every
// window carries all of its sizes, decoded and sent with the window.
class WindowIconOnceShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the window paints within this expose, the icon after it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QApplication::setWindowIcon(programWindowIcon());
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void setUpApplication()
{
    QApplication::setApplicationName(programTitle());
    QApplication::setApplicationVersion(programVersion());
    // Before the first window: Qt's own dialogs speak German.
    installQtTranslations();
    installStyle();
    QCoreApplication::instance()->installEventFilter(new WindowIconOnceShown(QCoreApplication::instance()));
    // Qt's pixmap cache keeps the style's pictures of every button in every
    // state and size it has drawn: Qt's 10 MiB filled up as a child went
    // through every kind of window once. At 1 MiB buttons and pages paint as fast.
    QPixmapCache::setCacheLimit(1024);
}

} // namespace zpb
