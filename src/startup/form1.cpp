#include "shared/platform/controls.h"
#include "startup/form1.h"

#include "admin/form17.h"
#include "admin/profile.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/childfiles.h"
#include "shared/lock/filelock.h"
#include "shared/lock/notes.h"
#include "shared/platform/filejob.h"
#include "shared/platform/host.h"
#include "shared/platform/system.h"
#include "shared/names.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/meldung.h"
#include "startup/mp3player.h"
#include "startup/netz.h"
#include "startup/programend.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>
#include <utility>

namespace zpb {

namespace {

const QString kTitle = QStringLiteral("Zappelbuben");

QString crlf() { return QStringLiteral("\r\n"); }

QString fallbackText(const QString& speicherpfad, const QString& lokal)
{
    // A control character shows as U+FFFD where it stands: the teacher sees what is wrong.
    QString shown = speicherpfad;
    for (QChar& c : shown)
        if (isControlCharacter(c))
            c = QChar::ReplacementCharacter;
    return QStringLiteral("Auf den Speicherpfad") + crlf() + crlf() + QStringLiteral("  -   ") + shown + crlf() + crlf()
         + QStringLiteral("kann im Moment nicht zugegriffen werden oder es ist dort ein Dateifehler aufgetreten.") + crlf() + crlf()
         + crlf() + QStringLiteral("Der lokale Speicherpfad") + crlf() + crlf() + QStringLiteral("  -   ") + lokal + crlf() + crlf()
         + QStringLiteral("wird stattdessen verwendet.");
}

// The cause of a data folder failure as its own paragraph, where it is known.
QString adviceOn(int err)
{
    const QString advice = folderFaultAdvice(err);
    return advice.isEmpty() ? QString() : crlf() + crlf() + advice;
}

QString profileErrorText()
{
    return QStringLiteral("Beim Laden des Anforderungsprofils ist ein Fehler aufgetreten.") + crlf()
         + QStringLiteral("Das Programm muss beendet werden.") + crlf() + crlf()
         + QStringLiteral("Führen Sie eine Neuinstallation durch.");
}

} // namespace

double helpFigureTop(float r, double list2Top, double list2Height)
{
    return std::floor(r * (float(list2Height) - 500.0f)) + float(list2Top) - 500.0f;
}

Form1Layout form1Layout(double width, double height, float r, const Form1Sizes& s)
{
    const float W = float(width), H = float(height);
    Form1Layout l{};
    l.list1Left = W / 20.0f;
    l.list1Top = H / 3.0f;
    l.label1Left = l.list1Left;
    l.label1Top = float(l.list1Top) - float(s.label1Height);
    l.list2Left = W * 19.0f / 20.0f - float(s.list2Width);
    l.list2Top = H / 3.0f;
    l.label2Left = l.list2Left;
    l.label2Top = float(l.list2Top) - float(s.label2Height);
    l.command2Left = float(s.command6Left) + float(s.command6Width) + 200.0f;
    l.command2Top = s.command6Top;
    l.image1Left = float(l.command2Left) + float(s.command2Width) + 200.0f;
    l.image1Top = s.command6Top;
    l.image2Left = float(l.list2Left) - float(s.image2Width);
    l.image2Top = helpFigureTop(r, l.list2Top, s.list2Height);
    l.command1Left = float(l.list2Left) + float(s.list2Width) - float(s.command1Width);
    l.command1Top = float(l.list2Top) - float(s.command1Height) - 200.0f;
    l.command5Left = W - float(s.command5Width) - 200.0f;
    l.command5Top = s.command6Top;
    float title = W / 2.0f - float(s.label3Width) / 2.0f;
    if (W < 13000.0f)
        title -= 1000.0f;
    l.label3Left = title;
    // On a low screen the title keeps below the row of buttons.
    l.label3Top = std::max(H / 5.5f, float(s.command6Top) + float(s.command6Height) + 60.0f);
    return l;
}

Form1::Form1()
{
    makeFullScreen();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image3 = new PictureBox(this, QStringLiteral("Hintergrund"));
    Image3->setObjectName(QStringLiteral("Image3"));

    List1 = new ListBox(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(childFont(18));
    setTwGeometry(List1, 0, 0, 3615, 5010);
    Label1 = new QLabel(QStringLiteral("Klasse"), this);
    Label1->setFont(childFont(18));
    setTwGeometry(Label1, 0, 0, 3375, 495);
    List2 = new ListBox(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setFont(childFont(18));
    // Wide enough for names of 25 letters without a sideways scroll bar.
    setTwGeometry(List2, 0, 0, 5175, 5010);
    // Every entry is one line of the same font: the list lays out without
    // measuring each of thousands of names.
    List2->setUniformItemSizes(true);
    Label2 = new QLabel(QStringLiteral("Name"), this);
    Label2->setFont(childFont(18));
    setTwGeometry(Label2, 0, 0, 3375, 495);
    Label3 = new QLabel(QStringLiteral(" Zappelbuben  -  Lausbubenstreiche "), this);
    Label3->setFont(childFont(24));
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label3->setPalette(blue);
    setTwGeometry(Label3, 0, 0, 8835, 675);

    Command1 = new Button(QString(), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QStringLiteral("Anmelden"));
    setTwGeometry(Command1, 0, 0, 1455, 1335);
    Command1->setPicture(Pictures::load(resourcePath(QStringLiteral("anmelden"))));
    Command1->hide();

    Command6 = new Button(QStringLiteral("Ende"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setFont(childFont(18));
    setTwGeometry(Command6, 120, 120, 1575, 1575);
    Command2 = new Button(QStringLiteral("Vorwort"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setFont(childFont(18));
    setTwGeometry(Command2, 0, 120, 1575, 1575);
    image1 = new Button(QStringLiteral("ich bin neu"), this);
    image1->setObjectName(QStringLiteral("image1"));
    image1->setFont(childFont(16));
    setTwGeometry(image1, 0, 120, 1575, 1575);
    Command5 = new Button(QString(), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setAccessibleName(QStringLiteral("Lautstärke einstellen"));
    setTwGeometry(Command5, 0, 120, 735, 750);
    Command5->setPicture(Pictures::load(resourcePath(QStringLiteral("lautstaerke"))));
    Image2 = new PictureBox(this, QStringLiteral("Hilfe zum Anmelden"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setCursor(Qt::PointingHandCursor);
    setTwGeometry(Image2, 0, 0, 420, 900);
    Image2->LoadPicture(resourcePath(QStringLiteral("hilfefigur")));

    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);

    connect(List1, &ListBox::Click, this, &Form1::List1_Click);
    connect(List2, &ListBox::Click, this, &Form1::List2_Click);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(image1, &QPushButton::clicked, this, &Form1::image1_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(Image2, &PictureBox::clicked, this, &Form1::Image2_Click);
    MenueAnlegen();
}

bool Form1::readDataFolder(QString* refused)
{
    ProgramState& g = G();
    if (hasControlCharacter(g.Speicherpfad))
        return false;
    const QString anmeldung = joinPath(g.Speicherpfad, QStringLiteral("Anmeldung.dat"));
    errno = 0;
    auto items = readItems(anmeldung, kSmallFileLimit);
    if (!items && isRefusedFile(errno) && refused)
        *refused = anmeldung;
    if (!items || items->isEmpty())
        return false;
    auto number = parseNumber(items->first());
    auto value = number ? toInt16(*number) : std::nullopt;
    if (!value)
        return false;
    if (*value == 1) {
        Forms::get<Form17>().Check1->setChecked(true);
    } else if (*value == 0) {
        Forms::get<Form17>().Check1->setChecked(false);
        image1->hide();
    }

    const QString gruppen = joinPath(g.Speicherpfad, QStringLiteral("Gruppen.lst"));
    errno = 0;
    auto groups = readNameList(gruppen);
    if (!groups && isRefusedFile(errno) && refused)
        *refused = gruppen;
    if (!groups)
        return false;
    List1->Clear();
    for (const QString& group : *groups)
        List1->AddItem(group);
    if (List1->ListCount() == 0)
        return false;
    m_namesRead = false;
    List1->setListIndex(0);
    return m_namesRead;
}

void Form1::Form_Load()
{
    Randomize();
    QString refused;
    if (!readDataFolder(&refused)) {
        ProgramState& g = G();
        const QString lokal = g.Lokalordner + QStringLiteral("/Daten");
        QString text = fallbackText(g.Speicherpfad, lokal);
        // A list that is no list at all is named, so the teacher can remove it.
        if (!refused.isEmpty())
            text += crlf() + crlf() + QStringLiteral("Diese Datei ist keine gewöhnliche Datei oder zu groß:") + crlf()
                  + QDir::toNativeSeparators(refused);
        MsgBox(text, vbInformation, kTitle);
        g.Speicherpfad = lokal;
        // Once only: when the local folder fails too the lists stay as read.
        readDataFolder();
    }

    // Only values the profile dialog takes: a number a single cannot hold
    // would be written back as one no start-up reads.
    int badLine = 0;
    QString badItem;
    const auto profile = readProfile(profileFilePath(), &badLine, &badItem);
    if (!profile) {
        QString text = profileErrorText();
        if (badLine > 0)
            text += crlf() + crlf() + QDir::toNativeSeparators(profileFilePath()) + crlf()
                  + QStringLiteral("Zeile %1: %2").arg(badLine).arg(badItem);
        MsgBox(text, vbInformation, kTitle);
        endProgram(1);
        return;
    }
    G().Anforderungsprofil = *profile;
}

void Form1::Form_Activate()
{
    Randomize();
    Timer2->start();
    Command6->setFocus();
    if (!LayoutFertig) {
        ProgramState& g = G();
        playSound(joinPath(g.Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("F1T1.mp3")));
        for (int i = 0; i < kEpisodes; ++i)
            g.SeitenProStreich[i] = kSeitenProStreich[i];

        // Laid out while hidden; plain hide and show raise no second activation.
        hide();
        const double W = ScaleWidth(), H = ScaleHeight();
        Image3->setPicture(Forms::get<Form2>().Image3->picture());
        Image3->lower();
        setTwGeometry(Image3, 0, 0, W, H);

        Form1Sizes s;
        s.command6Left = twLeft(Command6);
        s.command6Top = twTop(Command6);
        s.command6Width = twWidth(Command6);
        s.command6Height = twHeight(Command6);
        s.command2Width = twWidth(Command2);
        s.list1Width = twWidth(List1);
        s.list2Width = twWidth(List2);
        s.list2Height = twHeight(List2);
        s.label1Height = twHeight(Label1);
        s.label2Height = twHeight(Label2);
        s.image2Width = twWidth(Image2);
        s.command1Width = twWidth(Command1);
        s.command1Height = twHeight(Command1);
        s.command5Width = twWidth(Command5);
        s.label3Width = twWidth(Label3);
        const Form1Layout l = form1Layout(W, H, Rnd(), s);
        setTwLeft(List1, l.list1Left);
        setTwTop(List1, l.list1Top);
        setTwLeft(Label1, l.label1Left);
        setTwTop(Label1, l.label1Top);
        setTwLeft(List2, l.list2Left);
        setTwTop(List2, l.list2Top);
        setTwLeft(Label2, l.label2Left);
        setTwTop(Label2, l.label2Top);
        setTwLeft(Command2, l.command2Left);
        setTwTop(Command2, l.command2Top);
        setTwLeft(image1, l.image1Left);
        setTwTop(image1, l.image1Top);
        setTwLeft(Image2, l.image2Left);
        setTwTop(Image2, l.image2Top);
        setTwLeft(Command1, l.command1Left);
        setTwTop(Command1, l.command1Top);
        setTwLeft(Command5, l.command5Left);
        setTwTop(Command5, l.command5Top);
        setTwLeft(Label3, l.label3Left);
        setTwTop(Label3, l.label3Top);

        List2->setListIndex(0);
        show();
        LayoutFertig = true;
    }
    Image2->show();
}

bool Form1::Form_QueryUnload()
{
    Forms::unload(QStringLiteral("Form2"));
    return true;
}

void Form1::List1_Click()
{
    List2->Clear();
    const QString group = List1->Text();
    m_namesRead = false;
    const auto names = m_namesWatch.read(namesFilePath(group));
    if (names.state == NamesFileWatch::State::Read) {
        List2->addItems(names.names);
        m_namesRead = true;
    }
    G().Klasse = group;
    Command1->hide();
}

void Form1::List2_Click()
{
    Command1->show();
    G().Spielername = List2->Text();
}

NameChoice Form1::shownNames() const
{
    NameChoice c;
    c.names.reserve(List2->ListCount());
    for (int i = 0; i < List2->ListCount(); ++i)
        c.names << List2->List(i);
    c.chosen = List2->ListIndex();
    c.loginShown = !Command1->isHidden();
    return c;
}

void Form1::showNames(const NameChoice& c)
{
    // Only what differs is replaced: the entries alike at the start and at
    // the end stay (a child registered among 10,000 adds one entry), and a
    // child that keeps its entry at its row is not chosen again (choosing
    // lays out the whole list).
    const int count = List2->ListCount();
    const int n = int(c.names.size());
    int head = 0;
    while (head < count && head < n && List2->List(head) == c.names[head])
        ++head;
    int tail = 0;
    while (tail < count - head && tail < n - head && List2->List(count - 1 - tail) == c.names[n - 1 - tail])
        ++tail;
    const int was = List2->ListIndex();
    if (count - head - tail > 0)
        List2->model()->removeRows(head, count - head - tail);
    if (n - head - tail > 0)
        List2->insertItems(head, c.names.mid(head, n - head - tail));
    // The chosen entry kept its row when it lay in the start that stayed, or
    // in the end that stayed with nothing added or taken before it.
    const bool keptRow = was >= 0 && (was < head || (was >= count - tail && n == count));
    if (c.chosen >= 0 && c.chosen < List2->ListCount()) {
        if (!keptRow || was != c.chosen || List2->ListIndex() != c.chosen)
            List2->setListIndex(c.chosen);
        else
            List2_Click();
    } else {
        if (List2->ListIndex() >= 0)
            List2->setListIndex(-1);
        Command1->hide();
    }
}

bool Form1::groupDeleted(const QString& group) const
{
    // Only a group list that no longer names the group tells that it was
    // deleted; a names file missing for a moment (rewritten elsewhere, a
    // share that missed it) changes nothing.
    const auto groups = readNameList(joinPath(G().Speicherpfad, QStringLiteral("Gruppen.lst")));
    return groups && indexOfName(*groups, group) < 0;
}

bool Form1::stillListed(const QString& group, const QString& name) const
{
    // Only a list that was read and lacks the entry counts; one that cannot
    // be read for a moment refuses nobody.
    const auto names = readNameList(namesFilePath(group));
    if (names && indexOfName(*names, name) < 0)
        return false;
    return !groupDeleted(group);
}

void Form1::Timer2_Timer()
{
    // The administration's group and child are Klasse and Spielername while
    // it is open: a choice made here would write under another child. Its
    // next tick after the administration shows every change at once.
    if (auto* admin = Forms::find(QStringLiteral("Form17")); admin && admin->isVisible())
        return;
    if (List1->ListIndex() < 0) {
        if (List1->ListCount() == 0)
            return;
        List1->setListIndex(0);
    }
    LookupScope scope;
    const QString group = List1->Text();
    const auto tick = m_namesWatch.poll(namesFilePath(group));
    std::optional<QStringList> read;
    bool deleted = false;
    switch (tick.state) {
    case NamesFileWatch::State::Unchanged:
    case NamesFileWatch::State::Unreadable:
        return;
    case NamesFileWatch::State::Read:
        read = tick.names;
        break;
    case NamesFileWatch::State::Missing:
        deleted = groupDeleted(group);
        break;
    }
    const NameChoice shown = shownNames();
    const NameChoice next = takeOverNames(shown, read, deleted);
    if (!(next == shown))
        showNames(next);
}

void Form1::Command1_Click()
{
    // A lock of this child a killed run left here may be on its way back.
    waitForLeftLoginLock(ChildFiles::current().loginLock());
    ProgramState& g = G();
    stopSound();

    const QString refusal = QStringLiteral("Spielerkontrolle:") + crlf() + g.Spielername + QStringLiteral(" ist bereits im Spiel.")
                          + crlf() + crlf() + QStringLiteral("Doppelte Anmeldung ist nicht möglich!");
    const QString notListed = QStringLiteral("Spielerkontrolle:") + crlf() + g.Spielername
                            + QStringLiteral(" steht nicht mehr in der Namenliste der Gruppe ") + g.Klasse + QStringLiteral(".");
    // The lock and the record are looked up once for the whole login.
    LookupScope scope;
    // While the record's lock is waited for, a tick of the names poll would
    // choose another child under this login.
    const bool polling = Timer2->isActive();
    Timer2->stop();
    const QString lock = ChildFiles::current().loginLock();
    QString createAt;
    QByteArray token;
    enum class LoginLock { Made, Refused, NotListed, NotCreatable } made = LoginLock::Refused;
    // Made under the record's short lock, in the same hold as the record is
    // read: the administration looks for it under that lock before it writes
    // the record, so it either refuses or this login reads what it wrote.
    const auto makeLoginLock = [&](QString* error) {
        // This window's list may be older than a deletion elsewhere, which
        // stores the lists first and then deletes the child's files under
        // this same short lock: the lists as they stand now decide.
        if (!stillListed(g.Klasse, g.Spielername)) {
            made = LoginLock::NotListed;
            return false;
        }
        QString why;
        // A lock left by a killed program that the data folder will not let go
        // of is the folder's fault, not the child's.
        auto breakAt = [&](const QString& at) {
            switch (breakStaleLock(at, LockKind::Login, &why)) {
            case LockBreak::Gone:
                return true;
            case LockBreak::Live:
                return false;
            case LockBreak::NotRemovable: {
                const int err = errno;
                made = LoginLock::NotCreatable;
                if (error)
                    *error = QStringLiteral("Die Spielerkontrolle") + crlf() + QDir::toNativeSeparators(at) + crlf()
                           + QString::fromUtf8(namesThisProcess(at) ? "ist von einer früheren Anmeldung an diesem Arbeitsplatz übrig "
                                                                      "und kann nicht gelöscht werden ("
                                                                    : "ist von einem beendeten Programm übrig und kann nicht gelöscht werden (")
                           + why
                           + QStringLiteral(").") + adviceOn(err);
                return false;
            }
            }
            return false;
        };
        // A lock that exists counts, readable or not, unless a killed program of
        // this workstation left it. Opened as named; searched in another letter
        // case only when that name is missing.
        QString existing;
        const int fd = openForReading(lock, kSmallFileLimit, &existing, &createAt);
        const int looked = errno;
        if (fd >= 0) {
            ::close(fd);
            if (!breakAt(existing))
                return false;
            createAt = joinPath(QFileInfo(existing).path(), QFileInfo(lock).fileName());
        } else if (looked != ENOENT && looked != ENOTDIR) {
            createAt = lock;
            if (QFileInfo::exists(lock) && !breakAt(lock))
                return false;
        }
        const QByteArray content = lockContent(QDate::currentDate(), workstation());
        if (!makeLock(createAt, content, &why)) {
            const int err = errno;
            // Another workstation was quicker. Not so where the share stopped
            // answering: what stands there may be this login's own lock, made
            // with its answer lost (given back by now, or at the next chance).
            if (err == EEXIST || (!isShareNotAnswering(err) && QFileInfo::exists(createAt)))
                return false;
            made = LoginLock::NotCreatable;
            if (error)
                *error = QStringLiteral("Die Spielerkontrolle") + crlf() + QDir::toNativeSeparators(lock) + crlf()
                       + QStringLiteral("kann nicht angelegt werden (") + why + QStringLiteral(").") + adviceOn(err);
            return false;
        }
        token = lockToken(content);
        // Given back by every end of the program from here on, also while
        // this login still lets events run.
        holdUntilReleased(createAt, token);
        made = LoginLock::Made;
        return true;
    };
    QString error;
    RecordReset reset;
    // The record's short lock may be waited for or its release tried again
    // while the share fails, and a message waits for its OK: the program may
    // be ended in any of them, which gives the login lock back. The login
    // then stops (only a test's end comes back here).
    const int endsBefore = programEndsBegun();
    const auto ended = [&] {
        if (programEndsBegun() == endsBefore)
            return false;
        // Made after the end, it would stay.
        if (made == LoginLock::Made)
            releaseLock(createAt, token);
        return true;
    };
    const bool loaded = SpielstandLaden(&error, &reset, makeLoginLock);
    if (ended())
        return;
    if (!loaded) {
        // The child is not logged in: its lock must not refuse it later.
        if (made == LoginLock::Made)
            releaseLock(createAt, token);
        if (polling)
            Timer2->start();
        if (made == LoginLock::NotListed)
            showMessage(notListed, 100, 100);
        else if (made == LoginLock::Refused && error.isEmpty())
            showMessage(refusal, 100, 100);
        else
            MsgBox(QStringLiteral("Die Anmeldung ist im Moment nicht möglich:") + crlf() + error, vbExclamation, kTitle);
        return;
    }
    g.Hilfefortsetzung = False;
    Form2& f2 = Forms::get<Form2>();
    // The episode list's pass would work on the record just read once more.
    Form17& unlock = Forms::get<Form17>();
    unlock.holdLogik(true);
    f2.List1->setListIndex(0);
    unlock.holdLogik(false);
    f2.setListenerCaption(g.Spielername + QStringLiteral(" hört ... zu"));
    // The teacher must learn that the child's progress is gone, and where the old record lies.
    if (reset.reset) {
        MsgBox(recordResetText(reset), vbExclamation, kTitle);
        if (ended())
            return;
    }
    if (g.Tonordner.isEmpty())
        g.Tonordner = QStringLiteral("S1");
    m_lockAsked = lock;
    m_lockAt = createAt;
    m_lockToken = token;
    m_angemeldet = true;
    unlock.Logik();
    f2.Punktanzeige();
    Hide();
    // Its activation would repeat the pass just made on the same record.
    unlock.holdLogik(true);
    f2.Show();
    unlock.holdLogik(false);
}

bool Form1::SpielerAbmeldung(QString* error)
{
    m_angemeldet = false;
    const QString asked = ChildFiles::current().loginLock();
    const QString lock = m_lockAsked == asked ? m_lockAt : asked;
    m_lockAsked.clear();
    const QByteArray token = std::exchange(m_lockToken, QByteArray());
    // After the teacher's repair the child may have logged in elsewhere: that
    // lock is not ours. Off the GUI thread: the share may be slow, and fail
    // for a few seconds. A short lock that this process could not release
    // earlier is tried once more, so that it does not outlive the child's turn.
    QString why;
    const bool released = runFileJob([&] {
        const bool gone = releaseLock(lock, token, &why);
        releaseLeftLocks();
        return gone;
    });
    if (released)
        return true;
    if (error)
        *error = why;
    return false;
}

void reportLockNotDeleted(const QString& error)
{
    const QString lock = ChildFiles::current().loginLock();
    // Set aside where it could neither go nor go back, it locks nobody out.
    const bool stays = QFileInfo::exists(lock);
    MsgBox(QStringLiteral("Die Spielerkontrolle") + crlf() + QDir::toNativeSeparators(lock) + crlf()
               + QString::fromUtf8("konnte nicht gelöscht werden: ") + error + crlf() + crlf() + G().Spielername
               // Left in the ledger, it goes at this workstation's next chance.
               + (stays ? QString::fromUtf8(" kann sich an diesem Arbeitsplatz wieder anmelden, an anderen erst, wenn "
                                            "die Spielerkontrolle gelöscht ist. Das versucht das Programm hier wieder bei "
                                            "der nächsten Anmeldung, Abmeldung oder Speicherung, spätestens beim Beenden; "
                                            "sonst kann sie in der Verwaltung repariert werden.")
                        : QString::fromUtf8(" kann sich an jedem Arbeitsplatz wieder anmelden.")),
           vbExclamation, kTitle);
}

} // namespace zpb
