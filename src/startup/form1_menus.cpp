// The login window's menus and buttons besides the login itself: the end,
// the preface, the help figure, the volume dialog, the credits, the manual,
// the administration and moving the data folder.

#include "shared/platform/controls.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/netz.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace zpb {

namespace {
// Files a data-folder move could not copy, reported once at its end.
int g_copyFailures = 0;

// Timers of other windows keep ticking while files are copied; clicks wait
// until the move is done.
void letTimersRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

const QString kNetzTitle = QStringLiteral("Netzwerkverzeichnis einstellen");
} // namespace

void Form1::Netz()
{
    ProgramState& g = G();
    const int answer = MsgBox(QStringLiteral("Aktueller Speicherpfad:\r\n\r\n") + g.Speicherpfad
                                  + QStringLiteral("\r\n\r\nStellen Sie im folgenden Dialogfenster das gewünschte "
                                                   "Netzwerkverzeichnis ein, in welches alle Daten gespeichert werden "
                                                   "sollen. Bestätigen Sie anschließend den Dialog mit 'Öffnen', um das "
                                                   "gewählte Verzeichnis zu übernehmen."),
                              vbOKCancel + vbInformation, kNetzTitle);
    if (answer != vbOK) {
        unsetCursor();
        return;
    }
    const std::optional<QString> chosen
        = chooseDataFolderFile(QStringLiteral("Netzwerkverzeichnis einstellen:"), g.Speicherpfad, QStringLiteral("default"));
    const QString folder = chosen ? folderOfChosenPath(*chosen) : QString();
    if (folder.isEmpty()) {
        unsetCursor();
        return;
    }
    g.AlterSpeicherpfad = g.Speicherpfad;
    g.Speicherpfad = folder;

    const QString pathFile = joinPath(g.Lokalordner, QStringLiteral("Daten/ZpbNet.dat"));
    if (!writeLines(pathFile, {folder}))
        MsgBox(QStringLiteral("Neuer Speicherpfad  '") + pathFile
                   + QStringLiteral("'  konnte nicht gespeichert werden. Geben Sie die Resource zum Schreibzugriff frei."),
               vbCritical, QStringLiteral("INFO"));

    g_copyFailures = 0;
    if (g.Speicherpfad != g.AlterSpeicherpfad)
        g_copyFailures += copyMissingFiles(g.AlterSpeicherpfad, g.Speicherpfad, letTimersRun).failed;
    for (const QString& sub : dataSubfolders()) {
        G().Kopierordner = sub;
        Verzeichniskopie();
    }
    unsetCursor();
    if (g_copyFailures > 0)
        MsgBox(failedCopiesMessage(g_copyFailures), vbExclamation, kNetzTitle);
}

void Form1::Verzeichniskopie()
{
    setCursor(Qt::WaitCursor);
    const ProgramState& g = G();
    g_copyFailures += copySubfolder(g.AlterSpeicherpfad, g.Speicherpfad, g.Kopierordner, letTimersRun).failed;
    unsetCursor();
}

} // namespace zpb
