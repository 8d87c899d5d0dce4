#include "startup/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace zpb {

bool installQtTranslations()
{
    // The program speaks German whatever the account's language is.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_de"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        std::fprintf(stderr, "Zappelbuben: Qt-Übersetzung qtbase_de fehlt in %s; Qt-Dialoge erscheinen englisch.\n",
                     folder.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace zpb
