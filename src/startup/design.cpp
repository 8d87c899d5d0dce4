#include "startup/design.h"


// The pictures live in the core library's resources, which a static link
// leaves out unless they are asked for by name.
static void initPictures() { Q_INIT_RESOURCE(pictures); }

namespace zpb {

QString designPicture(const QString& file)
{
    static const bool ready = (initPictures(), true);
    Q_UNUSED(ready);
    return QStringLiteral(":/res/") + file;
}

} // namespace zpb
