/*
 * Runs the dialog in which a child types a name to add to the current group's names list.
 * checkNewName trims and shortens the entry, then checks it against the rules in a fixed order:
 * forbidden characters, unstorable, underscore, and case-insensitive duplicate. The first rule
 * that fails decides the outcome. Command1_Click turns each outcome into a message, or appends the
 * name to the names file under a file lock after reading the file again. It then refills Form1's
 * List2 from the written lines.
 */
#include "startup/namen_eingeben.h"

#include "shared/childfiles.h"
#include "shared/lock/filelock.h"
#include "shared/names.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"

#include <QFileInfo>

namespace zpb {

namespace {
const QString kForbidden = QStringLiteral("\\/:*?<>|\"");
// Children registering together wait for each other a little.
constexpr int kRegistrationWaitMs = 5000;

// Copies the list box entries in their shown order.
QStringList entries(const ListBox* list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out << list->List(i);
    return out;
}

// The old entries are cleared first, so the list ends up exactly as given.
void fill(ListBox* list, const QStringList& names)
{
    list->Clear();
    for (const QString& n : names)
        list->AddItem(n);
}
} // namespace

// Only spaces are trimmed, not tabs. For example, "  Ana " becomes "Ana".
QString trimBlanks(const QString& text)
{
    int from = 0;
    int to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// The match ignores case through toLower, so "anna" finds "Anna".
bool containsName(const QStringList& names, const QString& name)
{
    const QString lower = name.toLower();
    for (const QString& n : names)
        if (n.toLower() == lower)
            return true;
    return false;
}

NameCheck checkNewName(const QString& typed, const QStringList& names)
{
    NameCheck c;
    c.name = trimBlanks(typed);
    // An empty or all-blank entry returns before any rule is checked.
    if (c.name.isEmpty())
        return c;
    // The rules below and the stored name all use the shortened name, and cut lets the caller
    // report the shortening.
    if (c.name.size() > kNameMaxLength) {
        c.name.truncate(kNameMaxLength);
        c.cut = true;
    }
    for (QChar ch : c.name)
        if (kForbidden.contains(ch)) {
            c.rule = NameRule::Forbidden;
            return c;
        }
    // Whatever else would not survive the names file or a file name.
    if (!isSafeNewName(c.name)) {
        c.rule = NameRule::Unstorable;
        return c;
    }
    if (c.name.contains(QLatin1Char('_'))) {
        c.rule = NameRule::Underscore;
        return c;
    }
    // Compared with the list box here; the names file itself is checked again under the lock.
    c.rule = containsName(names, c.name) ? NameRule::Duplicate : NameRule::Ok;
    return c;
}

NamenEingeben::NamenEingeben()
{
    setBorderStyleNone();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setTwGeometry(this, 0, 0, 3255, 2295);
    // Escape leaves as the close box does: nothing typed is registered.
    setEscapeCloses(true);

    Shape1 = new Shape(Shape::Rectangle, this);
    Shape1->setFilled(false);
    Shape1->setBorderColor(0xFF0000); // blue
    setTwGeometry(Shape1, 0, 0, 3255, 2295);

    Label1 = new QLabel(QStringLiteral("Ich heiße:"), this);
    Label1->setFont(childFont(14));
    setTwGeometry(Label1, 240, 120, 1680, 495);

    Text1 = new QLineEdit(QStringLiteral("Text1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(childFont(14));
    // The field accepts more than is stored, and checkNewName cuts the excess.
    Text1->setMaxLength(kNameTypedLength);
    setTwGeometry(Text1, 240, 720, 2775, 615);

    Command1 = new Button(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setStyleSheet(QStringLiteral("background-color: white;"));
    setTwGeometry(Command1, 1320, 1560, 1695, 615);
    connect(Command1, &QPushButton::clicked, this, &NamenEingeben::Command1_Click);

    Kaefer = new PictureBox(this, QStringLiteral("Hilfe zum Namen eingeben"));
    Kaefer->setObjectName(QStringLiteral("Käfer"));
    setTwGeometry(Kaefer, 2040, 240, 930, 465);
    Kaefer->setPicture(Pictures::load(QStringLiteral(":/res/kaefer.png")));
    Kaefer->setCursor(Qt::PointingHandCursor);
    connect(Kaefer, &PictureBox::clicked, this, &NamenEingeben::Kaefer_Click);

    Image1 = new PictureBox(this, QStringLiteral("Bild"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(true);
    setTwGeometry(Image1, 120, 1440, 1095, 825);
    Image1->setPicture(Pictures::load(QStringLiteral(":/res/kaefer_deko.png")));
    Image1->setDecoration({0, 0, 1, 1});

    setTabOrder(Text1, Command1);
    // The frame is lowered beneath the other children so it does not cover them.
    Shape1->lower();
}

namespace {
// Spoken: "Leider!"
const QString kNoGroupYet = QStringLiteral("Leider gibt es noch keine Klasse.\r\n\r\n"
                                           "Deine Lehrerin oder dein Lehrer kann eine Klasse anlegen.");
} // namespace

void NamenEingeben::Command1_Click()
{
    ListBox* names = Forms::get<Form1>().List2;
    const NameCheck check = checkNewName(Text1->text(), entries(names));
    // An empty entry just closes the dialog.
    if (check.rule == NameRule::Empty) {
        Hide();
        return;
    }
    if (G().Klasse.isEmpty()) {
        // No group in the data folder yet: there is no list to write the
        // name into, and a file name without a group means nothing to a child.
        G().Meldungspraefix = QStringLiteral("QXT");
        // With prefix QXT, phrase 1 is Toene/LT/QXT11.mp3 and the second phrase is none.
        showMessage(kNoGroupYet, 1, 100);
        Hide();
        return;
    }
    // Only a notice: the shortened name goes on through the remaining checks.
    if (check.cut)
        showMessage(QStringLiteral("Die maximale Namenlänge beträgt 25 Zeichen. Überzählige Zeichen werden abgeschnitten."));
    if (check.rule == NameRule::Forbidden) {
        showMessage(QStringLiteral("Dieser Name enthält ein oder mehrere unzulässige Zeichen.\r\nUnzulässig sind / \\ : * ? < > | und \"."));
        // The dialog stays open with the text, so the child can correct it.
        return;
    }
    if (check.rule == NameRule::Unstorable) {
        showMessage(QStringLiteral("Dieser Name enthält Zeichen, die nicht gespeichert werden können."));
        return;
    }
    if (check.rule == NameRule::Underscore) {
        showMessage(QStringLiteral("Dieser Name enthält einen Unterstrich _. Unterstriche sind in Namen nicht erlaubt."));
        return;
    }
    const QString alreadyThere = QStringLiteral("Dieser Name ist schon in der Liste vorhanden.\r\n");
    if (check.rule == NameRule::Duplicate) {
        showMessage(alreadyThere);
        Hide();
        return;
    }

    const QString klasse = G().Klasse;
    const QString file = resolvePath(namesFilePath(klasse));
    const QString notSaved = QStringLiteral("Der Name konnte nicht in die Namensliste der Klasse gespeichert werden.\r\n\r\n") + file;
    // The group name becomes part of the file path, so it must pass isSafeName before anything is
    // written.
    if (klasse.isEmpty() || !isSafeName(klasse)) {
        MsgBox(notSaved, vbExclamation, QStringLiteral("Zappelbuben"));
        Hide();
        return;
    }
    // Under the lock beside the names file: another workstation may register
    // a child at the same moment, and each must add to what the other wrote.
    bool there = false;
    QStringList written;
    QString error;
    const bool saved = withFileLock(
        file,
        [&](QString* why) {
            // Reading again under the lock keeps names that another workstation added since the
            // list box was filled.
            const std::optional<QStringList> read = readLines(file, kListFileLimit);
            // A file that exists with content but cannot be read is not replaced by the new name alone.
            const QFileInfo info(file);
            // A missing file, or one that exists and is empty, starts an empty list. Anything else
            // that cannot be read aborts with a reason.
            if (!read && info.exists() && (!info.isFile() || info.size() > 0)) {
                *why = QStringLiteral("Die Namensliste kann nicht gelesen werden.");
                return false;
            }
            written = read.value_or(QStringList());
            // Someone else registered the same name meanwhile; this counts as a success and
            // nothing is written.
            if (containsName(written, check.name)) {
                there = true;
                return true;
            }
            written << check.name;
            // The write's result is the lambda's result, and its failure reason goes to why.
            return writeLines(file, written, why);
        },
        &error, kRegistrationWaitMs);
    if (!saved) {
        MsgBox(notSaved + QStringLiteral("\r\n") + error, vbExclamation, QStringLiteral("Zappelbuben"));
        Hide();
        return;
    }
    // Refilled as the login window reads it: no unsafe lines, one spelling per name.
    fill(names, offeredNames(written));
    // The name was found only during the locked read, so it is reported like a duplicate.
    if (there) {
        showMessage(alreadyThere);
        Hide();
        return;
    }
    // The field is emptied only after the name was added.
    Text1->clear();
    Hide();
}

void NamenEingeben::Kaefer_Click()
{
    playSound(joinPath(G().Programmordner, QStringLiteral("Toene/LT/F1T3b.mp3")));
    // Focus goes back to the field so typing can continue after the help phrase.
    Text1->setFocus();
}

} // namespace zpb
