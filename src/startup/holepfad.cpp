/*
 * Picks the program's local folder and prepares its Daten folder. chooseLocalFolder takes the
 * machine-wide folder only when it is usable and otherwise names a per-user one. openLocalFolder
 * acts on that choice, widening group rights for the machine-wide case. Holepfad and frmPfad relay
 * the shared data folder: Holepfad's load lets frmPfad fill both Text1 fields, and unloading
 * Holepfad unloads frmPfad.
 */
#include "startup/holepfad.h"

#include "shared/platform/system.h"
#include "startup/firstrun.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

LocalFolderChoice chooseLocalFolder(const QString& machineFolder, const QString& userDataFolder)
{
    LocalFolderChoice c;
    QString machine = machineFolder;
    // Trailing slashes go, but a lone "/" is kept. For example, "/var/lib/z//" becomes
    // "/var/lib/z".
    while (machine.size() > 1 && machine.endsWith(QLatin1Char('/')))
        machine.chop(1);
    const QFileInfo info(machine);
    if (machine.isEmpty())
        c.reason = QStringLiteral("kein gemeinsamer Datenordner eingestellt");
    else if (!info.exists())
        c.reason = QStringLiteral("der gemeinsame Datenordner ") + machine + QStringLiteral(" fehlt");
    else if (!info.isDir())
        c.reason = QStringLiteral("der gemeinsame Datenordner ") + machine + QStringLiteral(" ist kein Ordner");
    else if (::access(QFile::encodeName(machine).constData(), W_OK | X_OK) != 0)
        c.reason = QStringLiteral("der gemeinsame Datenordner ") + machine + QStringLiteral(" ist für dieses Konto nicht beschreibbar");
    // Any reason set above sends the choice to the per-user folder.
    if (c.reason.isEmpty()) {
        c.folder = machine;
        c.machineWide = true;
    } else {
        c.folder = userDataFolder + QStringLiteral("/Funkelhaus/Zappelbuben");
    }
    return c;
}

QString openLocalFolder(const QString& userDataFolder)
{
    const LocalFolderChoice c = chooseLocalFolder(folders().machineDataFolder(), userDataFolder);
    const QString data = c.folder + QStringLiteral("/Daten");
    if (!c.machineWide) {
        std::fprintf(stderr, "Zappelbuben: %s; verwendet wird der eigene Ordner %s\n", c.reason.toLocal8Bit().constData(),
                     c.folder.toLocal8Bit().constData());
        // A fresh machine has no data folder yet; never build one at the root.
        if (!userDataFolder.isEmpty())
            ensureDataFolder(data);
        return c.folder;
    }
    // Everything made from now on is writable for the group that owns the
    // shared folder, so the next account can save into it too.
    const mode_t mask = ::umask(0);
    ::umask(mask & ~mode_t(S_IRWXG));
    ensureDataFolder(data);
    // The first run builds the data folder aside as a private folder.
    struct stat st {};
    const QByteArray path = QFile::encodeName(data);
    // Only the owner may chmod, and a folder already open to its group is left as it is. The other
    // mode bits are kept (07777) and group rwx is added.
    if (::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IRWXG) != S_IRWXG)
        ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXG);
    return c.folder;
}

Holepfad::Holepfad() { Text1 = new QLineEdit(this); }

void Holepfad::Form_Load() { Forms::get<frmPfad>().PfLesen(); }

bool Holepfad::Form_QueryUnload()
{
    Forms::unload(QStringLiteral("frmPfad"));
    return true;
}

frmPfad::frmPfad() { Text1 = new QLineEdit(this); }

void frmPfad::PfLesen()
{
    Text1->setText(HoleSpezialordner(35, 0));
    // Holepfad's Text1 is the copy the start-up step reads.
    Forms::get<Holepfad>().Text1->setText(Text1->text());
}

QString frmPfad::HoleSpezialordner(int32_t folderId, int32_t)
{
    constexpr int32_t kCommonAppData = 35;
    if (folderId != kCommonAppData)
        return QString();
    return OhneNull(folders().sharedDataFolder());
}

QString frmPfad::OhneNull(const QString& text)
{
    // Everything from the first NUL on is dropped; text without one comes back whole.
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace zpb
