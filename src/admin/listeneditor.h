#pragma once
// The twin list editors: Klassen (the groups) and Namen (the names of the
// group the administration shows). Each edits a copy of its list and is left
// only through "O.K.", which applies the teacher's change to the list file as
// it is then (under the lock beside it), refills the lists of the
// administration and the login window, and only then deletes the files of
// the entries removed.

#include "admin/listen.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLineEdit>
#include <functional>
#include <optional>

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
        QString listName; // "Die Gruppenliste", "Die Namenliste"
    };
    ListenEditor(const Texts& texts, bool childNames);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Deletes the files that belong to an entry; says which stay and whose
    // they stay as a child logged in meanwhile. Only file work, with what it
    // needs bound: it runs on a thread of its own.
    virtual std::function<Deletion(const QString& entry)> fileDeleter() const = 0;
    // Why the entry cannot be deleted now (a child of it is playing); empty when it can.
    virtual QString refusedDeletion(const QString& entry) = 0;
    // Writes the edited list into `file` under its lock, merged with what the
    // file holds now. Returns the lines written; nothing when the dialog
    // stays open or was left without storing.
    std::optional<QStringList> storeList(const QString& file);
    // Deletes the files of the entries removed from the list as stored;
    // names what could not be deleted and the children who logged in meanwhile.
    void deleteRemoved(const QStringList& stored);
    // True when the list may be written (not empty); says why otherwise.
    bool checkNotEmpty();
    void setEntries(const QStringList& list, int select = -1);

    const Texts& texts() const { return m_texts; }

private:
    Texts m_texts;
    bool m_childNames;
    QStringList m_opened; // the list as the editor was opened with it
};

class Klassen : public ListenEditor {
    Q_OBJECT
public:
    Klassen();
    void Command3_Click() override;

protected:
    std::function<Deletion(const QString& entry)> fileDeleter() const override;
    QString refusedDeletion(const QString& entry) override;
};

class Namen : public ListenEditor {
    Q_OBJECT
public:
    Namen();
    void Command3_Click() override;
    // The group whose names are edited: the administration's, set before it
    // shows the editor (not Klasse, which the login window may change).
    void setGroup(const QString& group) { m_group = group; }

protected:
    std::function<Deletion(const QString& entry)> fileDeleter() const override;
    QString refusedDeletion(const QString& entry) override;

private:
    QString m_group;
};

} // namespace zpb
