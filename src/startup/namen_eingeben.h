#pragma once
// Self-registration: a child types its name, which is appended to its
// group's names file and to the login window's name list.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLineEdit>
#include <QStringList>

namespace zpb {

// The rules a new name must pass, in the order they are checked.
// Forbidden: one of the characters the refusal lists; Unstorable: something
// else a names file or file name cannot hold (outside Windows-1252, control
// characters, ".."); Underscore: "_" joins group and name in file names, so
// "A" with "B_C" and "A_B" with "C" would share a record.
enum class NameRule { Empty, Forbidden, Unstorable, Underscore, Duplicate, Ok };

struct NameCheck {
    NameRule rule = NameRule::Empty;
    QString name;     // trimmed and cut to the length limit
    bool cut = false; // it was longer than the limit
};

constexpr int kNameMaxLength = 25;
constexpr int kNameTypedLength = 20;

// Blanks removed at both ends (blanks only, as the names files keep them).
QString trimBlanks(const QString& text);
// Checks a typed name against the names already known (letter case ignored).
NameCheck checkNewName(const QString& typed, const QStringList& names);
// True when `names` holds `name` in any letter case.
bool containsName(const QStringList& names, const QString& name);

class NamenEingeben : public Form {
    Q_OBJECT
public:
    NamenEingeben();
    Shape* Shape1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    Button* Command1 = nullptr;   // "OK"
    PictureBox* Kaefer = nullptr; // help beetle
    PictureBox* Image1 = nullptr; // decoration

    void Command1_Click();
    void Kaefer_Click();
};

} // namespace zpb
