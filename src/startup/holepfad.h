#pragma once
// Two hidden helper windows that fetch the shared application-data folder
// for the start-up window.

#include "shared/platform/form.h"

#include <QLineEdit>

namespace zpb {

// The program's local folder and why it is the one it is.
struct LocalFolderChoice {
    QString folder;           // Lokalordner
    bool machineWide = false; // the folder all accounts of the machine share
    QString reason;           // why the per-user folder is used; empty otherwise
};

// The machine-wide folder when it is named, exists and this account may
// write into it; else "<userDataFolder>/Funkelhaus/Zappelbuben".
LocalFolderChoice chooseLocalFolder(const QString& machineFolder, const QString& userDataFolder);

// Lokalordner for this run: chooses it (a fallback is reported in one line on
// stderr), makes the data folder on a first run and, in the machine-wide
// folder, lets the other accounts write what this one creates.
QString openLocalFolder(const QString& userDataFolder);

class Holepfad : public Form {
    Q_OBJECT
public:
    Holepfad();
    QLineEdit* Text1 = nullptr; // the folder, for the start-up step
    void Form_Load() override;
    bool Form_QueryUnload() override;
};

class frmPfad : public Form {
    Q_OBJECT
public:
    frmPfad();
    QLineEdit* Text1 = nullptr;
    void PfLesen();
    // The folder for a special-folder id (35: application data of all users),
    // "" when it cannot be determined.
    QString HoleSpezialordner(int32_t folderId, int32_t flags);
    static QString OhneNull(const QString& text);
};

} // namespace zpb
