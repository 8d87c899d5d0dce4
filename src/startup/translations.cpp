#include "startup/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace zpb {

bool installQtTranslations()
{
    // The program speaks German whatever the account's language is: dates,
    // numbers and file types in Qt's own dialogs too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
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
