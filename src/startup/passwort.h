#pragma once
// The password dialog in front of the administration and the data-folder move.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace zpb {

// The setting that holds the password in force while Pass.dat is missing or empty.
inline constexpr const char* kDefaultPasswordKey = "Verwaltung/Standardpasswort";
inline constexpr const char* kDefaultPasswordValue = "Quarz";
QString defaultPassword();

// Pass.dat in the data folder: its first line is a hash or, in older
// folders, the password in clear; missing or empty, the default password is
// in force.
QString passwordFilePath();

// Fills the administration from the login window's lists (groups, names,
// their selections, the row captions) before it is shown.
void prepareAdministration();

class Passwort : public Form {
    Q_OBJECT
public:
    Passwort();
    QLineEdit* Text1 = nullptr;
    Button* Command1 = nullptr; // "OK"
    QCheckBox* Check1 = nullptr; // "Eingabe lesbar"
    QLabel* Label1 = nullptr;

    void Check1_Click();
    // Enter (13) acts as "OK" and is swallowed; other keys pass.
    void Text1_KeyPress(int& KeyAscii);
    void Command1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The default password is named only while no password has been set.
    void showEvent(QShowEvent* event) override;
};

} // namespace zpb
