/*
 * Installs a proxy style that builds the two toolbar extension icons from Qt's own PNG resources
 * and leaves all other icons to the platform style. Each icon is built on its first request and
 * cached in the style.
 */
#include "shared/platform/style.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>

namespace zpb {

namespace {
// Every size of one of Qt's own style pictures, e.g. "toolbar-ext-h-16.png".
QIcon pngIcon(const QString& stem)
{
    QIcon icon;
    QDirIterator it(QStringLiteral(":/qt-project.org/styles/commonstyle/images"));
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = it.fileName();
        // Only names of the form stem, number, ".png" pass: "toolbar-ext-h-16.png" leaves "16";
        // other text between stem and extension fails the number check.
        if (!name.startsWith(stem) || !name.endsWith(QStringLiteral(".png")))
            continue;
        bool number = false;
        name.mid(stem.size()).chopped(4).toInt(&number);
        if (!number)
            continue;
        QImageReader reader(file, "png");
        // The format is given and detection is off, so no other image reader is tried.
        reader.setAutoDetectImageFormat(false);
        const QPixmap pm = QPixmap::fromImage(reader.read());
        if (!pm.isNull())
            icon.addPixmap(pm);
    }
    return icon;
}

class Style : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const override
    {
        if (sp == SP_ToolBarHorizontalExtensionButton)
            return cached(m_horizontal, QStringLiteral("toolbar-ext-h-"), sp, option, widget);
        if (sp == SP_ToolBarVerticalExtensionButton)
            return cached(m_vertical, QStringLiteral("toolbar-ext-v-"), sp, option, widget);
        return QProxyStyle::standardIcon(sp, option, widget);
    }

private:
    QIcon cached(QIcon& slot, const QString& stem, StandardPixmap sp, const QStyleOption* option,
                 const QWidget* widget) const
    {
        // An icon that found no files stays empty and is looked for again at the next request; the
        // base style's icon is returned meanwhile.
        if (slot.isNull())
            slot = pngIcon(stem);
        return slot.isNull() ? QProxyStyle::standardIcon(sp, option, widget) : slot;
    }

    mutable QIcon m_horizontal;
    mutable QIcon m_vertical;
};
} // namespace

void installStyle()
{
    // QApplication takes ownership of the style.
    QApplication::setStyle(new Style);
}

} // namespace zpb
