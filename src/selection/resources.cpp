/*
 * Turns a picture name into its resource path and loads it.
 */
#include "selection/resources.h"

#include "shared/platform/controls.h"

namespace zpb {

QPixmap resourcePicture(const QString& name)
{
    return Pictures::load(QStringLiteral(":/res/") + name + QStringLiteral(".png"));
}

} // namespace zpb
