#include "startup/appsetup.h"

#include "shared/platform/style.h"
#include "startup/translations.h"
#include "startup/version.h"

#include <QApplication>

namespace zpb {

void setUpApplication()
{
    QApplication::setApplicationName(programTitle());
    QApplication::setApplicationVersion(programVersion());
    // Before the first window: Qt's own dialogs speak German.
    installQtTranslations();
    installStyle();
}

} // namespace zpb
