/*
 * Implements the two list dialogs. The base class edits an in-memory copy of the group or names
 * list in List1, and Klassen and Namen supply what their entries mean on disk. Adding, deleting,
 * sorting and moving only change the list box, and showEvent records the list as it was opened. On
 * "O.K." each Command3_Click refuses an empty list, storeList merges the edits into the file as it
 * is now, the administration and login lists are refilled, and deleteRemoved then deletes the
 * files of the entries that are gone. refusedDeletion is asked when an entry is deleted and again
 * before storing, because a child may log in between the two.
 */
#include "admin/listeneditor.h"

#include "admin/form17.h"
#include "admin/listen.h"
#include "shared/childfiles.h"
#include "shared/lock/filelock.h"
#include "shared/names.h"
#include "shared/platform/filejob.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/namen_eingeben.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace zpb {

namespace {
// Line ends for message texts and for the lines of a write failure.
const QString kCrLf = QStringLiteral("\r\n");
const QString kForbiddenTitle = QStringLiteral("Unzulässige Zeichen");
// Another workstation holds a list only for a read and a write.
constexpr int kListWaitMs = 3000;

// Shows the wait cursor for one scope; the destructor restores it on every way out, early returns
// included.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Clears first, so the list box holds exactly `entries` in their order.
void fill(ListBox* list, const QStringList& entries)
{
    list->Clear();
    for (const QString& e : entries)
        list->AddItem(e);
}

// Three lines: what failed, the file with native separators, and the reason.
QString writeFailure(const QString& what, const QString& file, const QString& why)
{
    return what + kCrLf + QDir::toNativeSeparators(file) + kCrLf + why;
}

// "O.K." is the only way out: with a data folder that is gone for good the
// teacher would never leave the dialog. Yes tries again, No leaves without storing.
bool tryAgain(const QString& what, const QString& file, const QString& why, const QString& title)
{
    // True only for Yes; No and any other answer end the retry loop in storeList.
    return MsgBox(writeFailure(what, file, why) + kCrLf + kCrLf + QStringLiteral("Noch einmal versuchen?") + kCrLf
                      + QStringLiteral("(Nein: schließen, ohne die Liste zu speichern)"),
                  vbYesNo + vbExclamation, title)
        == vbYes;
}
} // namespace

// Builds the controls at fixed positions, then widens the list, the entry field and the dialog to
// fit the longest name.
ListenEditor::ListenEditor(const Texts& texts, bool childNames) : m_texts(texts), m_childNames(childNames)
{
    setWindowTitle(texts.caption);
    // No close box: "O.K." is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(toPixels(6000), toPixels(4560));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    setTwGeometry(Text1, 120, 120, 2880, 375);
    Text1->installEventFilter(this);
    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    setTwGeometry(List1, 120, 600, 2880, 3840);

    // The array order is the top-to-bottom layout order; captionOf maps each slot to its index in
    // texts.buttons (add, delete, O.K., sort, up, down). For example slot 5 is Command3 ("O.K.")
    // at y = 120 + 5*600 + 480 = 3600, which leaves an extra gap above it.
    Button** buttons[] = {&Command1, &Command4, &Command5, &Command6, &Command2, &Command3};
    const int captionOf[] = {0, 3, 4, 5, 1, 2};
    const char* names[] = {"Command1", "Command4", "Command5", "Command6", "Command2", "Command3"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new Button(texts.buttons.value(captionOf[i]), this);
        b->setObjectName(QLatin1String(names[i]));
        // A focused button does not turn into the default, so Enter stays with Text1's event
        // filter.
        b->setAutoDefault(false);
        setTwGeometry(b, 3120, 120 + i * 600 + (i == 5 ? 480 : 0), 2760, 495);
        *buttons[i] = b;
    }
    // The list and the typed entry as wide as the longest name, in their
    // type; the buttons move over.
    const int wider = std::max(0, List1->nameWidth() - List1->width());
    // When nameWidth exceeds the list's width by 40, both controls grow by 40, every button shifts
    // right by 40 and the dialog grows by 40; names that already fit give wider = 0, so nothing
    // changes.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, List1})
        w->resize(w->width() + wider, w->height());
    for (Button** b : buttons)
        (*b)->move((*b)->x() + wider, (*b)->y());
    setFixedSize(width() + wider, height());
    // Centred on the primary screen; without a screen the dialog keeps its position.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    connect(Command1, &QPushButton::clicked, this, &ListenEditor::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ListenEditor::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &ListenEditor::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &ListenEditor::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &ListenEditor::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &ListenEditor::Command6_Click);
    connect(List1, &ListBox::Click, this, &ListenEditor::List1_Click);
}

// The list box rows, top to bottom.
QStringList ListenEditor::entries() const
{
    QStringList out;
    for (int i = 0; i < List1->ListCount(); ++i)
        out << List1->List(i);
    return out;
}

// A negative select leaves the selection as fill left it.
void ListenEditor::setEntries(const QStringList& list, int select)
{
    fill(List1, list);
    if (select >= 0)
        List1->setListIndex(select);
}

// Return and keypad Enter in Text1 are passed on as key 13 and consumed, so the line edit never
// sees them; every other key goes to the base filter.
bool ListenEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int KeyAscii = 13;
            Text1_KeyPress(KeyAscii);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void ListenEditor::Text1_KeyPress(int& KeyAscii)
{
    // Setting KeyAscii to 0 marks the key as handled.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        Command1_Click();
    }
}

void ListenEditor::List1_Click() { Text1->setFocus(); }

// checkEntry judges the typed text against the rows now shown. The too-long message comes before
// the rule's own message, so a cut entry that is refused shows both.
void ListenEditor::Command1_Click()
{
    const EntryCheck c = checkEntry(Text1->text(), entries(), m_childNames);
    if (c.cut)
        MsgBox(m_texts.tooLong);
    switch (c.rule) {
    case EntryRule::Empty:
        Text1->setFocus();
        return;
    case EntryRule::Forbidden:
        MsgBox(m_texts.forbidden, vbCritical, kForbiddenTitle);
        return;
    case EntryRule::Unsavable:
        MsgBox(m_texts.unsavable, vbCritical, kForbiddenTitle);
        return;
    case EntryRule::Underscore:
        // The self-registration's words: "_" joins group and name in file names.
        MsgBox(QStringLiteral("Dieser Name enthält einen Unterstrich _. Unterstriche sind in Namen nicht erlaubt."), vbCritical,
               kForbiddenTitle);
        return;
    case EntryRule::Duplicate:
        MsgBox(m_texts.duplicate, vbCritical, m_texts.duplicateTitle);
        return;
    case EntryRule::Ok:
        break;
    }
    // Only an accepted entry is appended, at the end, in its trimmed and cut form; the field is
    // cleared for the next one.
    List1->AddItem(c.entry);
    Text1->clear();
    Text1->setFocus();
}

void ListenEditor::Command2_Click()
{
    // The last row is never removed. With no row selected (p = -1) nothing happens.
    if (List1->ListCount() == 1) {
        MsgBox(m_texts.lastEntry, vbCritical, m_texts.lastEntryTitle);
    } else if (const int p = List1->ListIndex(); p >= 0) {
        // The files go only once the list without the entry is stored.
        const QString refused = refusedDeletion(List1->List(p));
        if (!refused.isEmpty())
            MsgBox(refused, vbExclamation, m_texts.lastEntryTitle);
        else
            delete List1->takeItem(p);
    }
    Text1->setFocus();
}

// Only shows made by the program record m_opened; a spontaneous show from the window system leaves
// the list as it was first opened.
void ListenEditor::showEvent(QShowEvent* event)
{
    // Filled by the administration just before it shows the editor.
    if (!event->spontaneous())
        m_opened = entries();
    Form::showEvent(event);
}

std::optional<QStringList> ListenEditor::storeList(const QString& file)
{
    const QStringList edited = entries();
    const QString title = m_texts.duplicateTitle;
    // A child may have logged in since its entry was taken out of the list.
    for (const QString& e : m_opened) {
        if (edited.contains(e))
            continue;
        const QString refused = refusedDeletion(e);
        if (!refused.isEmpty()) {
            MsgBox(refused, vbExclamation, m_texts.lastEntryTitle);
            return std::nullopt;
        }
    }
    // One try's outcome: written is set on success, heldElsewhere means another workstation holds
    // the lock, and why carries any other failure.
    struct Attempt {
        std::optional<QStringList> written;
        bool heldElsewhere = false;
        QString why;
    };
    const QStringList opened = m_opened;
    for (;;) {
        // Lock, read, merge, write and release on a thread of their own: the
        // share may be slow. Not held while the teacher decides: the other
        // workstations go on meanwhile, and "Ja" reads the list again under a
        // new lock.
        const Attempt a = runFileJob([&] {
            Attempt r;
            FileLock lock(file);
            // A failed acquire counts as held elsewhere only while the lock file exists; any other
            // failure goes to the retry question with its reason.
            if (!lock.acquire(kListWaitMs, &r.why)) {
                r.heldElsewhere = QFileInfo::exists(lock.lockPath());
                return r;
            }
            const std::optional<QStringList> current = readLines(file, kListFileLimit);
            const QFileInfo info(file);
            // A missing file, or an empty regular file, is merged as empty, so `edited` is taken
            // whole. A directory, or a non-empty file that cannot be read, is refused so the write
            // cannot drop lines it never saw.
            if (!current && info.exists() && (!info.isFile() || info.size() > 0)) {
                r.why = QStringLiteral("Die Datei kann nicht gelesen werden.");
                return r;
            }
            const QStringList merged = mergedList(current.value_or(QStringList()), opened, edited);
            // writeLines fills why when it fails.
            if (writeLines(file, merged, &r.why))
                r.written = merged;
            return r;
        });
        // The lines written can include entries other workstations added, so callers fill their
        // lists from these and not from the list box.
        if (a.written)
            return a.written;
        if (a.heldElsewhere) {
            // Held by another workstation: what the teacher typed stays for another try.
            MsgBox(m_texts.listName + QStringLiteral(" wird gerade an einem anderen Arbeitsplatz geändert.") + kCrLf
                       + QStringLiteral("Ihre Änderungen sind noch nicht gespeichert. Bitte drücken Sie gleich noch einmal auf O.K."),
                   vbExclamation, title);
            return std::nullopt;
        }
        // Yes loops, takes a new lock and reads the file again; No hides the dialog with nothing
        // stored.
        if (!tryAgain(m_texts.listName + QStringLiteral(" konnte nicht gespeichert werden."), file, a.why, title)) {
            Hide();
            return std::nullopt;
        }
    }
}

// Deletes only entries that were in m_opened, are no longer in the list box and are not in the
// stored file in any spelling. A name still in the stored file in another spelling keeps its
// files.
void ListenEditor::deleteRemoved(const QStringList& stored)
{
    const QStringList edited = entries();
    QStringList removed;
    for (const QString& e : m_opened) {
        // Still listed in some spelling: the files are that entry's too.
        if (!edited.contains(e) && !containsName(stored, e))
            removed << e;
    }
    // A function with its data bound, so the job thread does not read the dialog.
    const auto deleteOne = fileDeleter();
    // All deletions run in one job; their failures and playing children are collected into one
    // result.
    const Deletion done = runFileJob([&] {
        Deletion all;
        for (const QString& e : removed) {
            const Deletion d = deleteOne(e);
            all.failed << d.failed;
            all.playing << d.playing;
        }
        return all;
    });
    QStringList failed;
    for (const QString& f : done.failed)
        failed << QDir::toNativeSeparators(f);
    const QStringList& playing = done.playing;
    // Children who logged in and files that failed come as two separate messages.
    if (!playing.isEmpty())
        MsgBox(QStringLiteral("Diese Kinder haben sich inzwischen angemeldet. Ihre Dateien wurden nicht gelöscht:") + kCrLf + kCrLf
                   + playing.join(kCrLf),
               vbExclamation, m_texts.lastEntryTitle);
    if (!failed.isEmpty())
        MsgBox(QStringLiteral("Diese Dateien konnten nicht gelöscht werden:") + kCrLf + kCrLf + failed.join(kCrLf), vbExclamation,
               m_texts.lastEntryTitle);
}

void ListenEditor::Command4_Click()
{
    BusyCursor busy;
    // Sorting drops the selection, since setEntries gets no index.
    setEntries(sortedEntries(entries()));
}

void ListenEditor::Command5_Click()
{
    const int p = List1->ListIndex();
    // Nothing selected (-1) or the top row: nothing to move.
    if (p <= 0)
        return;
    BusyCursor busy;
    // The selection follows the entry: with p = 3 the entry moves to row 2 and row 2 is selected.
    setEntries(movedUp(entries(), p), p - 1);
}

void ListenEditor::Command6_Click()
{
    const int p = List1->ListIndex();
    // Nothing selected or the bottom row: nothing to move.
    if (p < 0 || p >= List1->ListCount() - 1)
        return;
    BusyCursor busy;
    setEntries(movedDown(entries(), p), p + 1);
}

bool ListenEditor::checkNotEmpty()
{
    if (List1->ListCount() > 0)
        return true;
    // An empty list file would leave the login window without groups or names.
    MsgBox(m_texts.lastEntry, vbCritical, m_texts.lastEntryTitle);
    Text1->setFocus();
    return false;
}

// ---- Klassen ----------------------------------------------------------------

Klassen::Klassen()
    : ListenEditor({QStringLiteral("Zappelbuben: Gruppenliste"),
                    {QStringLiteral("Gruppe hinzufügen"), QStringLiteral("ausgewählte Gruppe löschen"), QStringLiteral("O.K."),
                     QStringLiteral("alphabetisch ordnen"), QStringLiteral("aufwärts"), QStringLiteral("abwärts")},
                    QStringLiteral("Die maximale Länge für Grupennamen beträgt 25 Zeichen. Überzählige Zeichen werden abgeschnitten."),
                    QStringLiteral("Diese Gruppenbezeichnung enthält ein oder mehrere unzulässige Zeichen. Unzulässig sind /\\:*?<>|\""),
                    QStringLiteral("Diese Gruppenbezeichnung enthält Zeichen, die nicht gespeichert werden können."),
                    QStringLiteral("Diese Gruppenbezeichnung ist schon in der Liste vorhanden."), QStringLiteral("Gruppenliste"),
                    QStringLiteral("Diese Grppenbezeichnung kann im Moment nicht gelöscht werden, da mindestens eine Gruppe in der Liste "
                                   "bleiben muss."),
                    QStringLiteral("Gruppe löschen"), QStringLiteral("Die Gruppenliste")},
                   false)
{
}

// The data folder is copied when the function is made. Each playing child is shown with its group,
// e.g. "Anna (3b)".
std::function<Deletion(const QString& entry)> Klassen::fileDeleter() const
{
    return [dataDir = G().Speicherpfad](const QString& entry) {
        Deletion d = deleteGroupFiles(dataDir, entry);
        for (QString& child : d.playing)
            child = QStringLiteral("%1 (%2)").arg(child, entry);
        return d;
    };
}

QString Klassen::refusedDeletion(const QString& entry)
{
    // A names file that cannot be read counts as no names, so no child blocks the group's
    // deletion.
    const auto names = readLines(resolvePath(namesFilePath(entry)), kListFileLimit);
    const QStringList playing = playingChildren(G().Speicherpfad, entry, names.value_or(QStringList()));
    if (playing.isEmpty())
        return {};
    return QStringLiteral("Die Gruppe %1 kann jetzt nicht gelöscht werden: %2 ist gerade im Spiel.").arg(entry, playing.join(QStringLiteral(", ")));
}

void Klassen::Command3_Click()
{
    if (!checkNotEmpty())
        return;
    const QString listFile = resolvePath(joinPath(G().Speicherpfad, QStringLiteral("Gruppen.lst")));
    const std::optional<QStringList> stored = storeList(listFile);
    if (!stored)
        return;
    const QStringList groups = offeredNames(*stored);
    QString why;
    Form1& login = Forms::get<Form1>();
    Form17& admin = Forms::get<Form17>();
    // The login poll is paused while both lists are refilled, and restarted only if it was
    // running.
    const bool polling = login.Timer2->isActive();
    login.Timer2->stop();
    fill(admin.List1, groups);
    fill(login.List1, groups);
    // Every group needs a names file with at least one name.
    QStringList namesFiles;
    for (const QString& g : groups)
        namesFiles << namesFilePath(g);
    // A readable names file is kept, and so is one that exists with content but cannot be read
    // now. A missing or empty one is written with a single name, and each write failure is
    // collected with its reason.
    const QStringList failed = runFileJob([&] {
        QStringList out;
        for (const QString& asked : namesFiles) {
            const QString namesFile = resolvePath(asked);
            if (readLines(namesFile, kListFileLimit))
                continue;
            // One that is there but cannot be read now is not replaced.
            if (QFileInfo(namesFile).size() > 0)
                continue;
            if (!writeLines(namesFile, {QStringLiteral("Jeppo")}, &why))
                out << QDir::toNativeSeparators(namesFile) + QStringLiteral(": ") + why;
        }
        return out;
    });
    // Hidden before the first rows are selected and before the remaining messages.
    Hide();
    // The login window shows its first group at once: its poll would choose
    // it a second later and set Klasse under a child the teacher has chosen meanwhile.
    login.List1->setListIndex(0);
    admin.List1->setListIndex(0);
    if (polling)
        login.Timer2->start();
    if (!failed.isEmpty())
        MsgBox(QStringLiteral("Diese Namenlisten konnten nicht angelegt werden:") + kCrLf + failed.join(kCrLf), vbExclamation,
               QStringLiteral("Gruppenliste"));
    // Files go last, after the stored list has been written and the other lists refilled.
    deleteRemoved(*stored);
}

// ---- Namen ------------------------------------------------------------------

Namen::Namen()
    : ListenEditor({QStringLiteral("Zappelbuben: Namenliste"),
                    {QStringLiteral("Namen hinzufügen"), QStringLiteral("ausgewählten Namen löschen"), QStringLiteral("O.K."),
                     QStringLiteral("alphabetisch sortieren"), QStringLiteral("aufwärts"), QStringLiteral("abwärts")},
                    QStringLiteral("Die maximale Namenlänge beträgt 25 Zeichen. Überzählige Zeichen werden abgeschnitten."),
                    QStringLiteral("Dieser Name enthält ein oder mehrere unzulässige Zeichen. Unzulässig sind /\\:*?<>|\""),
                    QStringLiteral("Dieser Name enthält Zeichen, die nicht gespeichert werden können."),
                    QStringLiteral("Dieser Name ist schon in der Liste vorhanden."), QStringLiteral("Namenliste"),
                    QStringLiteral("Dieser Name kann im Moment nicht gelöscht werden, da mindestens ein Name in der Liste bleiben muss."),
                    QStringLiteral("Namen löschen"), QStringLiteral("Die Namenliste")},
                   true)
{
}

std::function<Deletion(const QString& entry)> Namen::fileDeleter() const
{
    // The group is copied when the function is made, so a later setGroup does not change a job
    // already running.
    return [dataDir = G().Speicherpfad, group = m_group](const QString& entry) {
        Deletion d = deleteChildFiles(dataDir, group, entry);
        for (QString& child : d.playing)
            child = QStringLiteral("%1 (%2)").arg(child, group);
        return d;
    };
}

QString Namen::refusedDeletion(const QString& entry)
{
    // Only this one child's login lock is checked.
    if (playingChildren(G().Speicherpfad, m_group, {entry}).isEmpty())
        return {};
    return QStringLiteral("%1 ist gerade im Spiel und kann jetzt nicht gelöscht werden.").arg(entry);
}

void Namen::Command3_Click()
{
    if (!checkNotEmpty())
        return;
    const QString group = m_group;
    const QString file = resolvePath(namesFilePath(group));
    // With no group, or a group name isSafeName rejects, nothing is written and the dialog closes
    // with a message.
    if (group.isEmpty() || !isSafeName(group)) {
        MsgBox(QStringLiteral("Die Namenliste konnte nicht gespeichert werden.") + kCrLf + QStringLiteral("Keine Gruppe gewählt."),
               vbExclamation, QStringLiteral("Namenliste"));
        Hide();
        return;
    }
    const std::optional<QStringList> stored = storeList(file);
    if (!stored)
        return;
    const QStringList names = offeredNames(*stored);
    Form17& admin = Forms::get<Form17>();
    fill(admin.List2, names);
    // The login window shows these names only while it shows this group.
    Form1& login = Forms::get<Form1>();
    // Compared with letter case ignored, the same way the group names match.
    if (login.List1->Text().compare(group, Qt::CaseInsensitive) == 0)
        fill(login.List2, names);
    Hide();
    // The administration's names list selects its first name after the refill.
    admin.List2->setListIndex(0);
    deleteRemoved(*stored);
}

} // namespace zpb
