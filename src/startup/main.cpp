#include "shared/platform/form.h"
#include "shared/platform/media.h"
#include "shared/platform/alsamixer.h"
#include "shared/platform/soundplayback.h"
#include "shared/platform/qtprinter.h"
#include "shared/platform/qtrecorder.h"
#include "shared/places.h"
#include "shared/state.h"
#include "startup/appsetup.h"
#include "startup/displaygone.h"
#include "startup/frmsplash.h"
#include "startup/mp3player.h"
#include "startup/programend.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zpb::setUpApplication();

    zpb::usePlaces(zpb::findProgramPlaces(QApplication::applicationDirPath()));
    zpb::setDefaultPlaybackFactory(zpb::createSoundPlayback);
    zpb::setDefaultPrinterFactory(zpb::createQtPrinter);
    zpb::setDefaultRecorderFactory(zpb::createQtRecorder);
    zpb::setDefaultMixerFactory(zpb::createAlsaMixer);
    zpb::installSessionEnd();
    // Without it a lost display would end the program through libc's exit():
    // no save, no locks given back. Said, not fatal: the program still works.
    if (!zpb::takeExitAsEnd())
        std::fputs("Zappelbuben: exit() nicht übernommen: endet die Anzeige, wird nichts gespeichert und keine Sperre zurückgegeben\n", stderr);

    zpb::Forms::get<zpb::frmSplash>().Show();
    const int rc = app.exec();

    zpb::stopSound();
    zpb::Forms::unloadAll(true);
    return rc;
}
