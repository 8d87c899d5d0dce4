#include "startup/design.h"

#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

QString designPicture(const QString& file)
{
    return joinPath(G().Programmordner, QStringLiteral("Bilder"), QStringLiteral("Design"), file);
}

} // namespace zpb
