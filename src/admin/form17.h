#pragma once
// The administration window: a child's dot grid with the progress bar, the
// group and name lists, saving, discarding and resetting a child's progress,
// the password change, the lock repair, the self-registration switch and the
// hidden profile mode. The unlock rules live here because they colour this
// grid too.

#include "selection/progress.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

namespace zpb {

class Form17 : public Form {
    Q_OBJECT
public:
    Form17();
    Button* Command0 = nullptr;  // "zurück"; its keys feed the profile mode
    ListBox* List1 = nullptr;    // groups
    Button* Command12 = nullptr; // edit the groups
    ListBox* List2 = nullptr;    // names
    Button* Command11 = nullptr; // edit the names

    // The dot grid, one array per episode: Shape1/Command1 have all 21 slots,
    // the others only 0..14 and 20 (the extras live in the first episode's row).
    std::array<Shape*, 21> Shape1{}, Shape2{}, Shape3{}, Shape4{}, Shape5{}, Shape6{}, Shape7{};
    std::array<Button*, 21> Command1{}, Command2{}, Command3{}, Command4{}, Command5{}, Command6{}, Command7{};
    std::array<QLabel*, 21> Label1{}; // row captions
    Button* Command8 = nullptr;  // "Änderungen übernehmen"
    Button* Command9 = nullptr;  // "Änderungen verwerfen"
    Button* Command10 = nullptr; // "Zurücksetzen"
    QLabel* Label13 = nullptr;   // the explanation of the dots
    Shape* Shape8 = nullptr;     // progress bar frame
    Shape* Shape9 = nullptr;     // progress bar fill
    QLabel* Label14 = nullptr;   // percentage
    QLabel* Label15 = nullptr;   // the chosen child is playing elsewhere
    QCheckBox* Profil = nullptr; // profile mode, hidden until the access code
    Button* Command14 = nullptr; // "reparieren"
    QLineEdit* Text1 = nullptr;  // old password
    QLineEdit* Text2 = nullptr;  // new password
    QLineEdit* Text3 = nullptr;  // repetition
    Button* Command13 = nullptr; // "ändern"
    QCheckBox* Check1 = nullptr; // self-registration allowed

    // The unlock rules over Spielstand; also colours the grid.
    void Logik();
    // While held, Logik does nothing: a login runs the pass once, for the
    // record it has loaded, although the episode list and the selection
    // window's activation ask for it too.
    void holdLogik(bool hold) { m_logikHeld = hold; }
    void Anzeigen();

    void Form_Activate() override;
    void List1_Click();
    void List2_Click();
    // A cell of the grid: episode e (column), slot k.
    void Zelle_Click(int e, int k);
    void Command1_Click(int Index) { Zelle_Click(0, Index); }
    void Command2_Click(int Index) { Zelle_Click(1, Index); }
    void Command3_Click(int Index) { Zelle_Click(2, Index); }
    void Command4_Click(int Index) { Zelle_Click(3, Index); }
    void Command5_Click(int Index) { Zelle_Click(4, Index); }
    void Command6_Click(int Index) { Zelle_Click(5, Index); }
    void Command7_Click(int Index) { Zelle_Click(6, Index); }
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command0_Click();
    // Virtual-key code of a key pressed on "zurück".
    void Command0_KeyDown(int KeyCode);
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();

    std::array<Shape*, 21>& grid(int episode);
    std::array<Button*, 21>& cells(int episode);
    // Whether a child's record is shown (save, discard and reset need one).
    bool childShown() const { return m_childShown; }
    int keySum() const { return m_keySum; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shrinks the laid-out window, fonts and all, to a screen too small for it.
    void widenLists(QWidget* groups, QWidget* names);
    void fitToScreen();
    // In the middle of the screen, its frame (if any) on it.
    void centre();
    void setChanged(bool changed);
    void showNoChild();
    // Klasse and Spielername := the group and child shown here, before each
    // use: the login window's choices must not stand in for them.
    void ownChild();
    // Whether the chosen child is logged in somewhere (its lock is live); shown
    // in Label15, and where it plays kept for the refusal.
    bool childPlaying();
    void showPlaying(bool playing, const QString& place);
    // Says so and returns true while the child plays: its record is not to be written then.
    bool refusedWhilePlaying();
    void showRefusal();
    // Saves (or resets) the record, looking under the record's lock right
    // before the write whether the child has logged in since.
    void save(bool reset);
    void showSaved(SaveOutcome outcome, const QString& why, const RecordReset& damaged);
    QString childText() const;
    QString m_group;        // the group shown in List1
    QString m_child;        // the child shown in List2
    QString m_playingPlace; // where the child plays, when it does
    bool m_childShown = false;
    bool m_logikHeld = false;
    int m_keySum = 0;
};

// The names of a group's file as the lists show them; nothing when it cannot be read.
std::optional<QStringList> readGroupNames(const QString& group);
// The number that reveals the profile mode (a setting; the key codes of
// "PROFIL" and Escape by default).
int profileAccessCode();
// The platform's virtual-key code of a Qt key (0 for keys without one).
int virtualKeyCode(int qtKey);

} // namespace zpb
