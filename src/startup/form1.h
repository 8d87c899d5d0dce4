#pragma once
// The login window.

#include "shared/names.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>
#include <QTimer>

class QAction;
class QMenu;
class QMenuBar;

namespace zpb {

// Sizes (twips) the layout of the login window starts from.
struct Form1Sizes {
    double command6Left = 120, command6Top = 120, command6Width = 1575, command6Height = 1575;
    double command2Width = 1575;
    double list1Width = 3615, list2Width = 3615, list2Height = 5010;
    double label1Height = 495, label2Height = 495;
    double image2Width = 420;
    double command1Width = 1455, command1Height = 1335;
    double command5Width = 735;
    double label3Width = 8835;
};

struct Form1Layout {
    double list1Left, list1Top, label1Left, label1Top;
    double list2Left, list2Top, label2Left, label2Top;
    double command2Left, command2Top, image1Left, image1Top;
    double image2Left, image2Top;
    double command1Left, command1Top;
    double command5Left, command5Top;
    double label3Left, label3Top;
};

// The first layout from the window's width and height; r is the random
// fraction that places the help figure. Single precision, as designed.
Form1Layout form1Layout(double width, double height, float r, const Form1Sizes& s = {});
// The help figure's top for a random fraction r.
double helpFigureTop(float r, double list2Top, double list2Height);

class Form1 : public Form {
    Q_OBJECT
public:
    Form1();
    ListBox* List1 = nullptr;   // groups
    ListBox* List2 = nullptr;   // names of the chosen group
    QLabel* Label1 = nullptr;   // "Klasse"
    QLabel* Label2 = nullptr;   // "Name"
    QLabel* Label3 = nullptr;   // title
    Button* Command1 = nullptr; // login
    Button* Command6 = nullptr; // "Ende"
    Button* Command2 = nullptr; // "Vorwort"
    Button* Command5 = nullptr; // volume
    PictureBox* Image2 = nullptr; // help figure
    PictureBox* Image3 = nullptr; // background
    Button* image1 = nullptr;   // "ich bin neu"
    QTimer* Timer2 = nullptr;   // names poll

    bool LayoutFertig = false;

    void Form_Load() override;
    void Form_Activate() override;
    bool Form_QueryUnload() override;
    void List1_Click();
    void List2_Click();
    void Timer2_Timer();
    // Login.
    void Command1_Click();
    // Deletes the logged-in child's lock file; the child counts as logged out
    // either way. False with a reason when the lock is still there (or its
    // folder cannot be reached).
    bool SpielerAbmeldung(QString* error = nullptr);
    // Whether a child is logged in at this workstation (login to logout).
    bool angemeldet() const { return m_angemeldet; }

    // Moving the data folder (after the password): choose, switch, copy what is missing.
    void Netz();
    void Verzeichniskopie();

    // Buttons, help figure and the menu "Datei" (form1_menus.cpp).
    void Command6_Click();
    void Command2_Click();
    void image1_Click();
    void Command5_Click();
    void Image2_Click();
    QMenuBar* Menue = nullptr;
    QMenu* Datei = nullptr;
    QAction* Einstellungen = nullptr; // "Verwaltung"
    QAction* Netzwerkpfad = nullptr;
    QAction* Strich1 = nullptr;
    QAction* Impress = nullptr;       // "Impressum"
    QAction* Strich2 = nullptr;
    QAction* Handbuch = nullptr;      // "Handbuch öffnen"
    void Einstellungen_Click();
    void Netzwerkpfad_Click();
    void Impress_Click();
    void Handbuch_Click();

    // The name list, its chosen child and the login button as shown; showing
    // another list chooses its child (and so shows the button) or none.
    NameChoice shownNames() const;
    void showNames(const NameChoice& c);

private:
    void MenueAnlegen();
    // Whether the group is gone from the data folder's group list.
    bool groupDeleted(const QString& group) const;
    // Whether the group list and the group's names file, as they are now,
    // still name the child.
    bool stillListed(const QString& group, const QString& name) const;
    NamesFileWatch m_namesWatch;
    // `refused`: a list that is not a regular file or far too large.
    bool readDataFolder(QString* refused = nullptr);
    bool m_namesRead = false;
    bool m_angemeldet = false;
    // The lock made at login, as asked and as it is spelt on disk: the
    // logout removes it without looking it up again.
    QString m_lockAsked;
    QString m_lockAt;
    QByteArray m_lockToken; // the token of the login lock this login made
};

// Tells that the lock could not be deleted at logout (standard message box).
void reportLockNotDeleted(const QString& error);

} // namespace zpb
