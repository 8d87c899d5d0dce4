#pragma once
// The twin list editors: Klassen (the groups) and Namen (the names of the
// group the administration shows). Each edits a copy of its list and is left
// only through "O.K.", which writes the list file whole and refills the lists
// of the administration and the login window.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLineEdit>

namespace zpb {

class ListenEditor : public Form {
    Q_OBJECT
public:
    QLineEdit* Text1 = nullptr;
    ListBox* List1 = nullptr;
    Button* Command1 = nullptr; // add
    Button* Command2 = nullptr; // delete the selected entry
    Button* Command3 = nullptr; // "O.K."
    Button* Command4 = nullptr; // sort
    Button* Command5 = nullptr; // "aufwärts"
    Button* Command6 = nullptr; // "abwärts"

    void Command1_Click();
    void Command2_Click();
    virtual void Command3_Click() = 0;
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void List1_Click();
    // Enter (13) acts as add and is swallowed.
    void Text1_KeyPress(int& KeyAscii);

    QStringList entries() const;
    // "O.K." is the only way out: a close request from the desktop is refused.
    bool Form_QueryUnload() override { return false; }

protected:
    struct Texts {
        QString caption;
        QStringList buttons; // add, delete, O.K., sort, up, down
        QString tooLong;
        QString forbidden;
        QString unsavable;
        QString duplicate, duplicateTitle;
        QString lastEntry, lastEntryTitle;
    };
    ListenEditor(const Texts& texts, bool childNames);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Deletes the files that belong to the entry.
    virtual void deleteFiles(const QString& entry) = 0;
    // True when the list may be written (not empty); says why otherwise.
    bool checkNotEmpty();
    void setEntries(const QStringList& list, int select = -1);

private:
    Texts m_texts;
    bool m_childNames;
};

class Klassen : public ListenEditor {
    Q_OBJECT
public:
    Klassen();
    void Command3_Click() override;

protected:
    void deleteFiles(const QString& entry) override;
};

class Namen : public ListenEditor {
    Q_OBJECT
public:
    Namen();
    void Command3_Click() override;

protected:
    void deleteFiles(const QString& entry) override;
};

} // namespace zpb
