#include "voice/frmvolume.h"

namespace zpb {

frmVolume::frmVolume()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Lautstärke     Mikrofon"));
    setFixedSize(toPixels(4500), toPixels(3000));
}

} // namespace zpb
