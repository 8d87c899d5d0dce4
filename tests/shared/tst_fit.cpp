// Every window on a small projector (800 x 600) and a large screen
// (1920 x 1080): each control it shows lies inside the window and the window
// inside the screen; texts that were cut show whole. The program folder is
// the generated content, so pictures have their real sizes.

#include "admin/form17.h"
#include "admin/form24.h"
#include "admin/listeneditor.h"
#include "extras/form20.h"
#include "extras/form21.h"
#include "extras/form22.h"
#include "extras/impressum.h"
#include "reading/form3.h"
#include "selection/form2.h"
#include "selection/progress.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "startup/meldung.h"
#include "startup/namen_eingeben.h"
#include "startup/passwort.h"
#include "support/fakeplayback.h"
#include "support/rerun.h"
#include "support/session.h"
#include "support/testenv.h"
#include "voice/form14.h"
#include "voice/frmvolume.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {

QString describe(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The window's controls (those in frames too) that are shown but not wholly
// inside the window, and the window itself when it is not inside the screen.
QStringList outside(QWidget* window)
{
    QStringList bad;
    const QRect screen = window->screen()->geometry();
    if (!screen.contains(window->frameGeometry()))
        bad << window->objectName() + QStringLiteral(" off the screen ") + describe(window);
    std::function<void(QWidget*)> check = [&](QWidget* parent) {
        for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || !c->isVisibleTo(window))
                continue;
            const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
            if (!window->rect().contains(r))
                bad << window->objectName() + QStringLiteral(": ") + describe(c);
            if (qobject_cast<QGroupBox*>(c))
                check(c);
        }
    };
    check(window);
    return bad;
}

// The room a control's text needs beyond the room its box gives, as a
// description; empty when it fits.
QString cut(QWidget* c)
{
    const QFontMetrics fm = c->fontMetrics();
    auto tooBig = [&](const QString& text, QSize need, QSize room) {
        if (need.width() <= room.width() && need.height() <= room.height())
            return QString();
        return QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
            .arg(text.left(40))
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    };
    if (auto* l = qobject_cast<QLabel*>(c)) {
        if (l->text().isEmpty())
            return {};
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(l->text());
            if (l->wordWrap())
                doc.setTextWidth(room.width());
            return tooBig(l->text(), doc.size().toSize(), room.size());
        }
        const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
        return tooBig(l->text(), fm.boundingRect(room, flags, l->text()).size(), room.size());
    }
    if (auto* b = qobject_cast<Button*>(c); b && !b->picture().isNull()) {
        // Picture above, caption in one line along the bottom.
        if (b->text().isEmpty())
            return {};
        const QRect inner = b->rect().adjusted(4, 4, -4, -4);
        return tooBig(b->text(), QSize(fm.horizontalAdvance(b->text()), fm.height()), inner.size());
    }
    if (auto* b = qobject_cast<QPushButton*>(c)) {
        if (b->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
        return tooBig(b->text(), need, room.size());
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c)) { // check boxes, option buttons
        if (b->text().isEmpty())
            return {};
        return tooBig(b->text(), QSize(b->sizeHint().width(), fm.height()), b->size());
    }
    if (auto* g = qobject_cast<QGroupBox*>(c)) {
        if (g->title().isEmpty())
            return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const int need = label.left() + fm.horizontalAdvance(g->title()) + 4;
        return tooBig(g->title(), QSize(need, 0), QSize(g->width(), 0));
    }
    if (auto* t = qobject_cast<QTextEdit*>(c); t && t->isReadOnly() && !t->toPlainText().isEmpty()
                                               && !t->verticalScrollBar()->isVisible()) {
        // A text without a scroll bar: all of it in the box.
        const QSize need = t->document()->size().toSize();
        return tooBig(t->toPlainText(), QSize(0, need.height()), QSize(0, t->viewport()->height()));
    }
    return {};
}

bool isText(QWidget* c)
{
    if (auto* l = qobject_cast<QLabel*>(c))
        return !l->text().isEmpty();
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        return !b->text().isEmpty();
    if (auto* t = qobject_cast<QTextEdit*>(c))
        return !t->toPlainText().isEmpty();
    return false;
}

// Paints its own ground under its text: what lies behind does not show.
bool opaque(QWidget* c)
{
    if (qobject_cast<QTextEdit*>(c))
        return true;
    if (qobject_cast<QPushButton*>(c))
        return true;
    // A widget once made translucent keeps "no system background" and then
    // paints no ground at all, whatever its palette says.
    return c->autoFillBackground() && !c->testAttribute(Qt::WA_TranslucentBackground)
        && !c->testAttribute(Qt::WA_NoSystemBackground) && c->palette().color(c->backgroundRole()).alpha() == 255;
}

// Texts of the window's shown controls that are cut, covered by a decorative
// picture or drawn over one, or that run under a button; the window's title
// when a window manager's title bar would cut it.
QStringList textProblems(QWidget* window)
{
    QStringList bad;
    QList<QWidget*> shown;
    QList<PictureBox*> decorations;
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow() || !c->isVisibleTo(window))
                continue;
            shown << c;
            if (auto* p = qobject_cast<PictureBox*>(c); p && !p->decorationRect().isEmpty())
                decorations << p;
            if (qobject_cast<QGroupBox*>(c) || qobject_cast<QFrame*>(c) == nullptr)
                walk(c);
        }
    };
    walk(window);
    auto globalRect = [](QWidget* w, QRect r) { return QRect(w->mapToGlobal(r.topLeft()), r.size()); };
    for (QWidget* c : shown) {
        if (!isText(c))
            continue;
        if (const QString why = cut(c); !why.isEmpty())
            bad << window->objectName() + QStringLiteral(": cut ") + describe(c) + QStringLiteral(" ") + why;
        const QRect r = globalRect(c, c->rect());
        for (PictureBox* d : decorations) {
            const QRect deco = globalRect(d, d->decorationRect());
            if (!deco.intersects(r) || c->isAncestorOf(d))
                continue;
            // A background lies under every control: a text over it needs a ground of its own.
            const bool background = d->objectName() == QLatin1String("Image3");
            if (!background || !opaque(c))
                bad << window->objectName() + QStringLiteral(": ") + describe(c) + QStringLiteral(" over decoration ") + describe(d);
        }
        if (qobject_cast<QLabel*>(c)) {
            for (QWidget* b : shown)
                if (qobject_cast<QAbstractButton*>(b) && b->parentWidget() == c->parentWidget() && globalRect(b, b->rect()).intersects(r))
                    bad << window->objectName() + QStringLiteral(": ") + describe(c) + QStringLiteral(" under ") + describe(b);
        }
    }
    if (!(window->windowFlags() & Qt::FramelessWindowHint) && !window->windowTitle().isEmpty()) {
        // A title bar's font is bold and often larger; beside it the window's
        // icon and up to three buttons.
        QFont f = QApplication::font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.25);
        const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const int need = QFontMetrics(f).horizontalAdvance(window->windowTitle()) + 4 * std::max(bar, 24);
        if (need > window->width())
            bad << QStringLiteral("title \"%1\" needs %2, window is %3 wide").arg(window->windowTitle()).arg(need).arg(window->width());
    }
    return bad;
}

// Buttons from under which a ladybug of the background peeks out: a ladybug's
// red shell or dark legs right beside the button, where the background shows.
QStringList ladybugsUnderButtons(QWidget* window)
{
    QStringList bad;
    auto* background = window->findChild<PictureBox*>(QStringLiteral("Image3"));
    if (!background || !background->isVisibleTo(window))
        return bad;
    const QImage shot = window->grab().toImage();
    auto ladybug = [](QRgb c) {
        return (qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90) || (qRed(c) < 70 && qGreen(c) < 70 && qBlue(c) < 70);
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window))
            continue;
        const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
        const QRect ring = r.adjusted(-3, -3, 3, 3) & window->rect();
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x = ring.left(); x <= ring.right(); ++x) {
                if (r.contains(x, y) || window->childAt(x, y) != background || !ladybug(shot.pixel(x, y)))
                    continue;
                bad << describe(b) + QStringLiteral(" over a ladybug at %1,%2").arg(x).arg(y);
                y = ring.bottom();
                break;
            }
    }
    return bad;
}

#define FITS(window)                                                             \
    do {                                                                         \
        const QStringList bad = outside(window) + textProblems(window);          \
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; "))));     \
    } while (false)

void picture(const QString& path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkYellow);
    QVERIFY(img.save(path, "JPG"));
}

using Session = ContentSession;

} // namespace

class FitTest : public QObject {
    Q_OBJECT
private slots:
    void exercisesAndExtras_data();
    void exercisesAndExtras();
    void dialogs();
    void administration();
    void countLineBesideTheSheet_data();
    void countLineBesideTheSheet();
    void tallPictureOfClassmates();
    void classmatesQuestion();
    void loginListTakesLongNames();
    void longNameInTheClassmatesCaption_data();
    void longNameInTheClassmatesCaption();
    void longNamesInTheClassmatesList_data();
    void longNamesInTheClassmatesList();
    void messageBeetles();
    void selectionBeetle();
    void backgroundUnderTheGradingMessage_data();
    void backgroundUnderTheGradingMessage();
};

void FitTest::exercisesAndExtras_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("earned"); // every dot green, or none (the viewers' hints show)
    for (int k = 0; k < kSlots; ++k)
        QTest::addRow("slot %d %s", k, slotTable()[k].window) << k << true;
    for (int k = kGradedSlots; k < kSlots; ++k)
        QTest::addRow("slot %d %s, no green dot", k, slotTable()[k].window) << k << false;
}

void FitTest::exercisesAndExtras()
{
    QFETCH(int, slot);
    QFETCH(bool, earned);
    Session s;
    if (!earned) {
        for (auto& e : G().Spielstand)
            for (auto& k : e)
                k[0] = 1;
        Forms::get<Form2>().Punktanzeige();
    }
    Form2& f = Forms::get<Form2>();
    FITS(&f);
    f.Label2_Click(slot);
    FITS(&f); // the column's frame and the exercise's description
    f.Command1_Click();
    Form* w = Forms::find(QString::fromLatin1(slotTable()[slot].window));
    QVERIFY(w);
    QVERIFY(w->isVisible());
    FITS(w);
    QStringList ladybugs = ladybugsUnderButtons(&f) + ladybugsUnderButtons(w);
    QVERIFY2(ladybugs.isEmpty(), qPrintable(ladybugs.join(QStringLiteral("; "))));
    // A child's screen: every button clear of its edges, every paging arrow
    // of the story viewer's size.
    const QRect clear = w->rect().adjusted(toPixels(120), toPixels(120), -toPixels(120), -toPixels(120));
    const QSize arrow = Forms::get<Form3>().Command3->size();
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w) || b->window() != w)
            continue;
        QVERIFY2(clear.contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())), qPrintable(describe(b) + " at the edge"));
        const QString name = b->accessibleName();
        if (name.startsWith(QString::fromUtf8("nächste")) || name.startsWith(QStringLiteral("vorige")))
            QVERIFY2(b->size() == arrow, qPrintable(describe(b)));
    }
    if (Meldung* m = qobject_cast<Meldung*>(Forms::top()))
        FITS(m);
}

void FitTest::dialogs()
{
    Session s;
    QList<Form*> shown{&Forms::get<Form1>(), &Forms::get<frmSplash>(), &Forms::get<Passwort>(),
                       &Forms::get<NamenEingeben>(), &Forms::get<Form24>(), &Forms::get<Klassen>(),
                       &Forms::get<Namen>(), &Forms::get<Impressum>(), &Forms::get<frmVolume>()};
    showMessage(QStringLiteral("Prima!"), 100, 100);
    shown << &Forms::get<Meldung>();
    for (Form* w : shown) {
        if (!w->isVisible())
            w->ShowModal();
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        FITS(w);
        w->Hide();
    }
}

void FitTest::administration()
{
    Session s;
    Form17& a = Forms::get<Form17>();
    // As the login window's menu fills it.
    for (int k = 0; k < kSlots; ++k)
        a.Label1[k]->setText(QString::fromUtf8(slotTable()[k].label));
    a.ShowModal();
    QVERIFY(a.isVisible());
    FITS(&a);
    // Centred on the screen.
    const QRect screen = a.screen()->availableGeometry();
    const QRect frame = a.frameGeometry();
    QVERIFY2(std::abs((frame.left() - screen.left()) - (screen.right() - frame.right())) <= 2, qPrintable(describe(&a)));
    QVERIFY2(std::abs((frame.top() - screen.top()) - (screen.bottom() - frame.bottom())) <= 2, qPrintable(describe(&a)));
    // The notice beside the grid, for a long name at another workstation, wraps inside its box.
    a.Label15->setText(QString::fromUtf8("Mohammed-Wilhelm Grünwald spielt gerade am Arbeitsplatz klassenraum-rechner-17. "
                                         "Speichern und Zurücksetzen erst nach dem Abmelden."));
    a.Label15->show();
    FITS(&a);
    for (int k = 0; k < kSlots; ++k) {
        QLabel* l = a.Label1[k];
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width(), qPrintable(l->text()));
    }
}

void FitTest::countLineBesideTheSheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sheet");
    QTest::newRow("quartet 1") << "Form20" << 1;
    QTest::newRow("quartet 8") << "Form20" << 8;
    QTest::newRow("poster 1") << "Form21" << 1;
}

void FitTest::countLineBesideTheSheet()
{
    QFETCH(QString, name);
    QFETCH(int, sheet);
    Session s;
    RewardViewer& v = name == "Form20" ? static_cast<RewardViewer&>(Forms::get<Form20>()) : Forms::get<Form21>();
    G().Bildnummer = int16_t(sheet);
    QVERIFY(v.Image1->LoadPicture(v.sheetPath(sheet)));
    v.ShowModal();
    QVERIFY(v.Label2->isVisible());
    QVERIFY(!v.Label2->text().isEmpty());
    QVERIFY(!v.Label2->geometry().intersects(v.Image1->geometry()));
    QVERIFY(!v.Label2->geometry().intersects(v.Kaefer->geometry()));
    FITS(&v);
}

void FitTest::tallPictureOfClassmates()
{
    Session s;
    Form14& f = Forms::get<Form14>();
    f.ShowModal();
    // Taller than the screen less the button row: cut to that and kept on the screen.
    QTemporaryDir dir;
    const QString tall = dir.filePath("tall.jpg");
    picture(tall, 300, f.height() + 200);
    QVERIFY(f.Image1->LoadPicture(tall));
    f.Zentrieren();
    f.Image1->show();
    FITS(&f);
    // A picture that fits keeps its place: a tenth of the height above the middle.
    const QString small = dir.filePath("small.jpg");
    picture(small, 200, 100);
    QVERIFY(f.Image1->LoadPicture(small));
    f.Zentrieren();
    QCOMPARE(f.Image1->y(), f.height() / 2 - 50 - f.height() / 10);
}

void FitTest::classmatesQuestion()
{
    Session s;
    Form14& f = Forms::get<Form14>();
    f.ShowModal();
    QCOMPARE(toPixels(twWidth(f.Label1)), toPixels(1935));
    QCOMPARE(f.Label1->height(), toPixels(975));
    const QRect text = f.Label1->fontMetrics().boundingRect(f.Label1->contentsRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                                             f.Label1->text());
    QVERIFY2(f.Label1->contentsRect().contains(text), "the question does not fit its box");
    // Wherever the beetle walks along the list, the question stays clear.
    for (float r : {0.0f, 0.3f, 0.6f, 0.99f}) {
        s.env.random.queue = {r};
        f.Kaefer_Click();
        QVERIFY(!f.Kaefer->geometry().intersects(f.Label1->geometry()));
    }
}

void FitTest::loginListTakesLongNames()
{
    Session s;
    Form1& login = Forms::get<Form1>();
    Forms::get<Form2>().Hide();
    login.Show();
    login.List1->setListIndex(0);
    QVERIFY(login.List2->ListCount() >= 2);
    login.List2->setListIndex(login.List2->ListCount() - 1);
    QApplication::processEvents();
    const int longest = login.List2->fontMetrics().horizontalAdvance(QStringLiteral("Mohammed-Wilhelm Grünwald"));
    const QString sizes = QStringLiteral("name %1 px, list %2 px").arg(longest).arg(login.List2->viewport()->width());
    QVERIFY2(!login.List2->horizontalScrollBar()->isVisible(), qPrintable(sizes));
    QVERIFY2(longest <= login.List2->viewport()->width(), qPrintable(sizes));
    // The wider list still leaves the group list and the help figure their room.
    for (QWidget* other : std::initializer_list<QWidget*>{login.List1, login.Label1, login.Image2, login.Label3})
        QVERIFY2(!other->isVisible() || !other->geometry().intersects(login.List2->geometry()), qPrintable(describe(other)));
    FITS(&login);
}

// Names as a group list may hold them: one word with no place to break, words
// joined by hyphens and blanks, a short one.
void namesOfEveryShape()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("one long word") << QStringLiteral("Maximilianalexanderfriedr");
    QTest::newRow("hyphens and blanks") << QStringLiteral("Maximiliane-Josephine Schmidt-Hohenberg");
    QTest::newRow("short") << QStringLiteral("Ida");
}

void FitTest::longNameInTheClassmatesCaption_data() { namesOfEveryShape(); }

// A child logs in: the selection window's caption of the classmates'
// exercise shows the name whole, chosen or not, in type a child reads (at
// least 12 points, 16 pixels on these screens), on a second line where the
// name needs it; a short name keeps the type of the other captions.
void FitTest::longNameInTheClassmatesCaption()
{
    QFETCH(QString, name);
    TestEnv env;
    FakeAudio audio;
    audio.install();
    env.makeDataFolder({QStringLiteral("Klasse 1")}, {name, QStringLiteral("Jeppo")});
    G().Programmordner = QStringLiteral(ZPB_CONTENT_DIR);
    G().SeitenProStreich = kSeitenProStreich;
    Form1& login = Forms::get<Form1>();
    login.Show();
    login.List1->setListIndex(0);
    for (int i = 0; i < login.List2->ListCount(); ++i)
        if (login.List2->List(i) == name)
            login.List2->setListIndex(i);
    QCOMPARE(login.List2->Text(), name);
    login.Command1_Click();
    Form2& f = Forms::get<Form2>();
    QVERIFY(f.isVisible());
    QLabel* caption = f.Label2[14];
    QVERIFY(caption->text().startsWith(name + QLatin1Char(' ')));
    f.Command4_Click(); // the column "können"
    QVERIFY(caption->isVisible());
    const QString sizes = QStringLiteral("%1 px type, caption %2x%3").arg(QFontInfo(caption->font()).pixelSize())
                              .arg(caption->width()).arg(caption->height());
    QVERIFY2(QFontInfo(caption->font()).pixelSize() >= 16, qPrintable(sizes));
    const QFontMetrics fm(caption->font());
    const QRect need = fm.boundingRect(caption->contentsRect(), int(caption->alignment()) | Qt::TextWordWrap, caption->text());
    QVERIFY2(caption->contentsRect().contains(need), qPrintable(sizes));
    QVERIFY2(need.height() <= 2 * fm.lineSpacing(), qPrintable(sizes));
    QVERIFY2(f.Frame3->contentsRect().contains(caption->geometry()), qPrintable(sizes));
    if (fm.horizontalAdvance(caption->text()) <= caption->contentsRect().width())
        QCOMPARE(caption->font(), f.Label2[13]->font());
    FITS(&f);
    f.Label2_Click(14);
    FITS(&f);
    Forms::unloadAll();
}

void FitTest::longNamesInTheClassmatesList_data() { namesOfEveryShape(); }

// The classmates' list shows each name whole, in the list's own width: no
// part cut off or scrolled away sideways, a word too long for one line
// broken where the line ends.
void FitTest::longNamesInTheClassmatesList()
{
    QFETCH(QString, name);
    Session s;
    Form2& f = Forms::get<Form2>();
    f.Label2_Click(14);
    f.Command1_Click();
    Form14& w = Forms::get<Form14>();
    QVERIFY(w.isVisible());
    const QRect box = w.List2->geometry();
    w.List2->AddItem(name);
    QApplication::processEvents();
    QCOMPARE(w.List2->geometry(), box);
    QVERIFY(!w.List2->horizontalScrollBar()->isVisible());
    const QFontMetrics fm = w.List2->fontMetrics();
    const int last = w.List2->ListCount() - 1;
    QCOMPARE(w.List2->List(last), name);
    for (int i = 0; i <= last; ++i) {
        const QRect item = w.List2->visualItemRect(w.List2->item(i));
        const QRect text = item.adjusted(3, 0, -3, 0);
        const QRect need = fm.boundingRect(text, Qt::TextWordWrap | Qt::TextWrapAnywhere, w.List2->List(i));
        QVERIFY2(item.left() >= 0 && item.right() < w.List2->viewport()->width() && need.width() <= text.width()
                     && need.height() <= text.height(),
                 qPrintable(QStringLiteral("\"%1\" needs %2x%3, has %4x%5 in a list %6 wide")
                                .arg(w.List2->List(i)).arg(need.width()).arg(need.height()).arg(text.width())
                                .arg(text.height()).arg(w.List2->viewport()->width())));
    }
    // What the list paints: its text ends inside the viewport, clear of its right edge.
    const QImage painted = w.List2->viewport()->grab().toImage();
    const QRect item = w.List2->visualItemRect(w.List2->item(last));
    const QColor ground = w.List2->palette().color(QPalette::Base);
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = painted.width() - 3; x < painted.width(); ++x)
            QVERIFY2(QColor(painted.pixel(x, y)) == ground, qPrintable(QStringLiteral("ink at the list's edge at %1,%2").arg(x).arg(y)));
    FITS(&w);
}

void FitTest::selectionBeetle()
{
    Session s;
    Form2& f = Forms::get<Form2>();
    QVERIFY(f.Kaefer->isVisible());
    // Wherever it lands, the beetle leaves the buttons free.
    for (float r : {0.0f, 0.25f, 0.5f, 0.75f, 0.999f}) {
        s.env.random.queue = {r};
        f.Kaefer_Click();
        for (QAbstractButton* b : f.findChildren<QAbstractButton*>())
            if (b->isVisibleTo(&f) && b->window() == &f) {
                const QRect r(b->mapTo(&f, QPoint(0, 0)), b->size());
                QVERIFY2(!r.intersects(f.Kaefer->geometry()), qPrintable(describe(b) + " under " + describe(f.Kaefer)));
            }
    }
}

void FitTest::messageBeetles()
{
    Session s;
    showMessage(QStringLiteral("Prima!"), 100, 100);
    Meldung& m = Forms::get<Meldung>();
    QVERIFY(m.isVisible());
    for (PictureBox* b : m.Image1) {
        QVERIFY(m.rect().contains(b->geometry()));
        // The text box lies over the beetles: none may be hidden under it.
        QVERIFY2(!b->geometry().intersects(m.Meldungstext->geometry()), qPrintable(describe(b)));
    }
}

void FitTest::backgroundUnderTheGradingMessage_data()
{
    QTest::addColumn<int>("slot");
    // The classmates' window grades only when it has takes to play.
    for (int k = 0; k < kGradedSlots; ++k)
        if (QLatin1String(slotTable()[k].window) != QLatin1String("Form14"))
            QTest::addRow("slot %d %s", k, slotTable()[k].window) << k;
}

// Leaving an exercise with its dot earned: the praise stands over the window,
// which still shows its sky, grass and ladybugs, not a plain grey.
void FitTest::backgroundUnderTheGradingMessage()
{
    QFETCH(int, slot);
    Session s;
    G().Spielstand[G().Streich][slot][0] = 1;
    Form2& f = Forms::get<Form2>();
    f.Label2_Click(slot);
    f.Command1_Click();
    Form* w = Forms::find(QString::fromLatin1(slotTable()[slot].window));
    QVERIFY(w && w->isVisible());
    QImage behind;
    Forms::setModalHook([&](Form& shown) {
        if (shown.objectName() == QLatin1String("Meldung") && w->isVisible())
            behind = w->grab().toImage();
    });
    QAbstractButton* back = nullptr;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->objectName() == QLatin1String("Command6") && b->isVisibleTo(w))
            back = b;
    QVERIFY(back);
    back->click();
    Forms::setModalHook({});
    QVERIFY2(!behind.isNull(), "no message over the window");
    // Sampled across the window: mostly the background's colours, not the window's grey.
    const QRgb grey = w->palette().color(QPalette::Window).rgb();
    int plain = 0, samples = 0;
    for (int y = 0; y < behind.height(); y += behind.height() / 30)
        for (int x = 0; x < behind.width(); x += behind.width() / 40, ++samples)
            plain += behind.pixel(x, y) == grey;
    QVERIFY2(plain < samples / 4, qPrintable(QStringLiteral("%1 of %2 points plain grey").arg(plain).arg(samples)));
}

int main(int argc, char** argv)
{
    // The offscreen screen is fixed for a process: one run per screen size.
    const QByteArray size = qgetenv("ZPB_FIT_SCREEN");
    if (size.isEmpty()) {
        QCoreApplication app(argc, argv);
        int failed = 0;
        for (const char* screen : {"800x600", "1920x1080"}) {
            QProcessEnvironment vars;
            vars.insert(QStringLiteral("ZPB_FIT_SCREEN"), QString::fromLatin1(screen));
            failed += !runAgain(app.arguments().mid(1), vars);
        }
        return failed;
    }
    const QList<QByteArray> wh = size.split('x');
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (wh.size() != 2 || !f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "fit", "x": 0, "y": 0, "width": %1, "height": %2,
 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(QString::fromLatin1(wh[0]), QString::fromLatin1(wh[1]))
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    FitTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fit.moc"
