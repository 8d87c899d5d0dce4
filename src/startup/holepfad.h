#pragma once
// Two hidden helper windows that fetch the shared application-data folder
// for the start-up window.

#include "shared/platform/form.h"

#include <QLineEdit>

namespace zpb {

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
