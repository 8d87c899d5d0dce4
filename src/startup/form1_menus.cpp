// The login window's menus and buttons besides the login itself: the end,
// the preface, the help figure, the volume dialog, the credits, the manual,
// the administration and moving the data folder.

#include "startup/form1_menus.h"

#include "extras/impressum.h"
#include "reading/form9.h"
#include "shared/platform/controls.h"
#include "shared/platform/system.h"
#include "shared/names.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/mp3player.h"
#include "startup/namen_eingeben.h"
#include "startup/netz.h"
#include "startup/passwort.h"
#include "startup/programend.h"
#include "voice/frmvolume.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <exception>

namespace zpb {

namespace {
// Files a data-folder move could not copy, reported once at its end.
int g_copyFailures = 0;

// Timers of other windows keep ticking while files are copied; clicks wait
// until the move is done.
void letTimersRun() { letEventsRun(QEventLoop::ExcludeUserInputEvents); }

const QString kNetzTitle = QStringLiteral("Netzwerkverzeichnis einstellen");

QString inProgramFolder(const char* path) { return joinPath(G().Programmordner, QString::fromUtf8(path)); }
} // namespace

QStringList windowsUnloadedAtEnd()
{
    return {QStringLiteral("Form2"),  QStringLiteral("Form3"),  QStringLiteral("Form4"),     QStringLiteral("Form5"),
            QStringLiteral("Form6"),  QStringLiteral("Form7"),  QStringLiteral("Form8"),     QStringLiteral("Form9"),
            QStringLiteral("Form10"), QStringLiteral("Form11"), QStringLiteral("Form12"),    QStringLiteral("Form13"),
            QStringLiteral("Form14"), QStringLiteral("Form15"), QStringLiteral("Form16"),    QStringLiteral("Form17"),
            QStringLiteral("Form18"), QStringLiteral("Form19"), QStringLiteral("Form21"),    QStringLiteral("Form22"),
            QStringLiteral("Form23"), QStringLiteral("Form24"), QStringLiteral("frmSplash"), QStringLiteral("Impressum"),
            QStringLiteral("Klassen"), QStringLiteral("Meldung"), QStringLiteral("Namen"), QStringLiteral("NamenEingeben"),
            QStringLiteral("Passwort"), QStringLiteral("Holepfad"), QStringLiteral("frmPfad")};
}

void Form1::MenueAnlegen()
{
    Menue = new QMenuBar(this);
    Menue->setObjectName(QStringLiteral("Menue"));
    Menue->setNativeMenuBar(false);
    Datei = Menue->addMenu(QStringLiteral("Datei"));
    Datei->setObjectName(QStringLiteral("Datei"));
    Einstellungen = Datei->addAction(QStringLiteral("Verwaltung"));
    Netzwerkpfad = Datei->addAction(QStringLiteral("Netzwerkpfad"));
    Strich1 = Datei->addSeparator();
    Impress = Datei->addAction(QStringLiteral("Impressum"));
    Strich2 = Datei->addSeparator();
    Handbuch = Datei->addAction(QStringLiteral("Handbuch öffnen"));
    Einstellungen->setObjectName(QStringLiteral("Einstellungen"));
    Netzwerkpfad->setObjectName(QStringLiteral("Netzwerkpfad"));
    Strich1->setObjectName(QStringLiteral("Strich1"));
    Impress->setObjectName(QStringLiteral("Impress"));
    Strich2->setObjectName(QStringLiteral("Strich2"));
    Handbuch->setObjectName(QStringLiteral("Handbuch"));
    connect(Einstellungen, &QAction::triggered, this, &Form1::Einstellungen_Click);
    connect(Netzwerkpfad, &QAction::triggered, this, &Form1::Netzwerkpfad_Click);
    connect(Impress, &QAction::triggered, this, &Form1::Impress_Click);
    connect(Handbuch, &QAction::triggered, this, &Form1::Handbuch_Click);
    Menue->adjustSize();
    // The window has no frame to carry a menu bar: the menu sits in the free
    // space of the button row, right of "ich bin neu", once the layout is done.
    connect(this, &Form::activated, this, [this] {
        setTwGeometry(Menue, twLeft(image1) + twWidth(image1) + 200, twTop(Command6), toTwips(Menue->sizeHint().width()),
                      toTwips(Menue->sizeHint().height()));
        Menue->raise();
    });
}

void Form1::Command6_Click()
{
    stopSound();
    for (const QString& name : windowsUnloadedAtEnd())
        Forms::unload(name); // Form3 refuses and stays until the end
    // The login window's own closing; it is released with the process, as
    // this handler still runs on it.
    Timer2->stop();
    Form_QueryUnload();
    hide();
    endProgram(0);
}

void Form1::Command2_Click()
{
    G().Hilfefortsetzung = False;
    stopSound();
    playSound(inProgramFolder("Toene/qxvorw.mp3"));
}

void Form1::image1_Click()
{
    NamenEingeben& dialog = Forms::get<NamenEingeben>();
    const double left = ScaleWidth() / 2 - twWidth(&dialog) / 2;
    dialog.move(pos() + QPoint(toPixels(left), toPixels(twTop(List1))));
    dialog.Text1->clear();
    Image2->hide();
    dialog.ShowModal();
}

void Form1::Command5_Click()
{
    try {
        Forms::get<frmVolume>().ShowModal();
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Error an Platz 1"));
    }
}

void Form1::Image2_Click()
{
    ProgramState& g = G();
    setTwTop(Image2, helpFigureTop(Rnd(), twTop(List2), twHeight(List2)));
    stopSound();
    g.Hilfefortsetzung = True;
    playSound(inProgramFolder("Toene/LT/F1T2.mp3")); // a sound that cannot start is skipped
    Forms::get<Form9>().Timer1->start();
}

void Form1::Einstellungen_Click()
{
    // The administration is prepared by the dialog after the right password.
    G().PasswortFuerVerwaltung = True;
    Passwort& dialog = Forms::get<Passwort>();
    dialog.setWindowTitle(QStringLiteral("Verwaltung - Passworteingabe"));
    dialog.ShowModal();
}

void Form1::Netzwerkpfad_Click()
{
    G().PasswortFuerVerwaltung = False;
    Passwort& dialog = Forms::get<Passwort>();
    dialog.setWindowTitle(QStringLiteral("Netzwerkpfad - Passworteingabe"));
    dialog.ShowModal();
}

void Form1::Impress_Click() { Forms::get<Impressum>().ShowModal(); }

void Form1::Handbuch_Click()
{
    const QString manual = inProgramFolder("Handbuch.pdf");
    // Where the teacher finds the file by hand: no program here opens PDF files.
    if (!shell().openDocument(manual))
        MsgBox(QStringLiteral("Ein direktes Aufrufen des Zappelbuben-Handbuchs ist auf Ihrem PC nicht gelungen.\r\n\r\n"
                              "Das Handbuch ist die Datei Handbuch.pdf im Ordner\r\n")
                   + QDir::toNativeSeparators(QFileInfo(manual).absolutePath())
                   + QStringLiteral("\r\n\r\nÖffnen Sie es mit einem Programm für PDF-Dateien."),
               vbCritical);
}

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
    if (hasControlCharacter(folder)) {
        // Written to ZpbNet.dat it would name another folder at the next start.
        unsetCursor();
        MsgBox(QStringLiteral("Der Name des gewählten Verzeichnisses enthält ein Steuerzeichen. Es kann nicht als "
                              "Speicherpfad verwendet werden; der bisherige Speicherpfad bleibt."),
               vbExclamation, kNetzTitle);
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
    // The groups are the new folder's: where it had its own list, that list
    // won over this workstation's, and the lists must not offer the other one.
    if (g.Speicherpfad != g.AlterSpeicherpfad)
        if (const auto groups = readNameList(joinPath(g.Speicherpfad, QStringLiteral("Gruppen.lst"))); groups && !groups->isEmpty()) {
            // The child chosen before stays chosen where the new folder lists it.
            const QString group = List1->Text();
            const NameChoice before = shownNames();
            List1->Clear();
            for (const QString& name : *groups)
                List1->AddItem(name);
            const int groupIndex = indexOfName(*groups, group);
            List1->setListIndex(std::max(groupIndex, 0));
            if (groupIndex >= 0 && before.chosen >= 0) {
                NameChoice now = shownNames();
                now.chosen = indexOfName(now.names, before.names.value(before.chosen));
                showNames(now);
            }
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
