/*
 * Runs the password prompt in front of the administration and the data-folder move. OK, or Enter
 * in the field via eventFilter and Text1_KeyPress, leads to Command1_Click. It reads Pass.dat
 * anew, refuses an unreadable or damaged file, and checks the trimmed input against the stored
 * line or, without one, the default password. On success, G().PasswortFuerVerwaltung chooses
 * between filling and opening the administration and calling the login window's Netz(). showEvent
 * shows the default-password hint only while Pass.dat is missing or empty.
 */
#include "startup/passwort.h"

#include "admin/form17.h"
#include "selection/form2.h"
#include "shared/password.h"
#include "shared/settings.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/namen_eingeben.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace zpb {

// The stored setting wins; without one the built-in value applies.
QString defaultPassword()
{
    return setting(QString::fromLatin1(kDefaultPasswordKey), QString::fromLatin1(kDefaultPasswordValue));
}

QString passwordFilePath() { return joinPath(G().Speicherpfad, QStringLiteral("Pass.dat")); }

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Refuses with the file named and the way back to the default password.
void refusePasswordFile(const QString& what, const QString& file, const QString& reason)
{
    QString text = what + kCrLf + QDir::toNativeSeparators(file);
    if (!reason.isEmpty())
        text += kCrLf + reason;
    text += kCrLf + kCrLf
        + QStringLiteral("Wird die Datei gelöscht, gilt wieder das Passwort des Auslieferungszustands.");
    MsgBox(text, vbExclamation, QStringLiteral("Passwort"));
}
} // namespace

void prepareAdministration()
{
    Form1& login = Forms::get<Form1>();
    Form17& admin = Forms::get<Form17>();
    // Each list is cleared first, so opening the administration again does not add the entries
    // twice.
    admin.List1->Clear();
    for (int i = 0; i < login.List1->ListCount(); ++i)
        admin.List1->AddItem(login.List1->List(i));
    // A selection is carried over only when the login list has one.
    if (login.List1->ListIndex() >= 0)
        admin.List1->setListIndex(login.List1->ListIndex());
    admin.List2->Clear();
    for (int i = 0; i < login.List2->ListCount(); ++i)
        admin.List2->AddItem(login.List2->List(i));
    if (login.List2->ListIndex() >= 0)
        admin.List2->setListIndex(login.List2->ListIndex());
    // With no name selected, the first name is chosen if there is one.
    if (admin.List2->ListIndex() < 0 && admin.List2->ListCount() > 0)
        admin.List2->setListIndex(0);
    // No names to copy: the child the group choice showed has no entry left,
    // and its dots must not be saved under an empty name.
    if (admin.List2->ListCount() == 0)
        admin.List2_Click();
    // Row captions as the selection window shows them (slot 14 names the last child logged in).
    Form2& selection = Forms::get<Form2>();
    // Captions are copied only for slots where both windows have a label.
    for (int k = 0; k < kSlots; ++k)
        if (admin.Label1[k] && selection.Label2[k])
            admin.Label1[k]->setText(selection.Label2[k]->text());
}

Passwort::Passwort()
{
    setEscapeCloses(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sizes are given in twips and turned into pixels; the dialog is centred on the primary
    // screen.
    const int w = toPixels(4680), h = toPixels(2220);
    setFixedSize(w, h);
    // A small dialog font, as designed; texts that still need more room get it.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - QPoint(w / 2, h / 2));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(20);
    Text1->setEchoMode(QLineEdit::Password);
    setTwGeometry(Text1, 480, 240, 3735, 495);
    // Enter in this field reaches Command1_Click through eventFilter.
    Text1->installEventFilter(this);

    Command1 = new Button(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    setTwGeometry(Command1, 2640, 960, 1575, 495);
    connect(Command1, &QPushButton::clicked, this, &Passwort::Command1_Click);

    Check1 = new QCheckBox(QStringLiteral("Eingabe lesbar"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    setTwGeometry(Check1, 480, 960, 1455, 375);
    Check1->resize(std::max(Check1->width(), Check1->sizeHint().width()), Check1->height());
    connect(Check1, &QCheckBox::clicked, this, &Passwort::Check1_Click);

    Label1 = new QLabel(QStringLiteral("Im Auslieferungszustand lautet das Passwort: ") + defaultPassword(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    setTwGeometry(Label1, 120, 1680, 4455, 255);
    Label1->setWordWrap(true);
    // With word wrap, the label is made tall enough for its whole text at its width, since the
    // default password comes from a setting and its length can vary.
    Label1->setMinimumHeight(Label1->heightForWidth(Label1->width()));
    Label1->resize(Label1->width(), std::max(Label1->height(), Label1->heightForWidth(Label1->width())));

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Check1);
}

void Passwort::showEvent(QShowEvent* event)
{
    const PasswordFile::Status st = readPasswordFile(passwordFilePath()).status;
    // Checked at each showing, so a password set meanwhile hides the hint.
    Label1->setVisible(st == PasswordFile::Missing || st == PasswordFile::Empty);
    Form::showEvent(event);
}

void Passwort::Check1_Click()
{
    Text1->setEchoMode(Check1->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

bool Passwort::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter both go through Text1_KeyPress as code 13 and are consumed
        // here.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            int KeyAscii = 13;
            Text1_KeyPress(KeyAscii);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void Passwort::Text1_KeyPress(int& KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        Command1_Click();
    }
}

void Passwort::Command1_Click()
{
    ProgramState& g = G();
    // Read at every try: a change made meanwhile (here or elsewhere) applies at once.
    const PasswordFile stored = readPasswordFile(passwordFilePath());
    // The field is cleared and the dialog hidden before the message, so no typed password remains
    // behind the refusal.
    if (stored.status == PasswordFile::Unreadable) {
        Text1->clear();
        Hide();
        refusePasswordFile(QStringLiteral("Die Passwortdatei kann nicht gelesen werden:"), stored.path, stored.reason);
        return;
    }
    // A stored line that classifyPasswordLine rates TooCostly counts as damaged and is never
    // checked against the input.
    if (stored.status == PasswordFile::Line && classifyPasswordLine(stored.line) == PasswordLine::TooCostly) {
        Text1->clear();
        Hide();
        refusePasswordFile(QStringLiteral("Die Passwortdatei ist beschädigt:"), stored.path, QString());
        return;
    }
    g.Verwaltungspasswort = stored.status == PasswordFile::Line ? stored.line : defaultPassword();
    // Blanks at both ends of the input are ignored.
    if (!verifyPassword(trimBlanks(Text1->text()), g.Verwaltungspasswort)) {
        // Cancel is the default button; OK keeps the emptied dialog open for another try.
        const int answer = MsgBox(QStringLiteral("Falsches Passwort"), vbOKCancel + vbExclamation + vbDefaultButton2,
                                  QStringLiteral("Hoppla!"));
        Text1->clear();
        if (answer != vbOK)
            Hide();
        return;
    }
    Text1->clear();
    Hide();
    // One dialog guards two ways: the administration, or the login window's Netz() for the
    // data-folder move.
    if (g.PasswortFuerVerwaltung) {
        // Only now: nothing of the administration is read or created without the password.
        prepareAdministration();
        Forms::get<Form17>().ShowModal();
    } else {
        Forms::get<Form1>().Netz();
    }
}

} // namespace zpb
