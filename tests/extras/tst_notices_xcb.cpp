// The reward viewers' notices as a child sees them on X: the real windows on
// a private Xvfb, opened by the launcher on the generated content, grabbed
// back from the X server. Under and around the notice's text lies one plain
// ground; nothing of the hidden print button, of the background's ladybugs
// or of an unpainted buffer shows through. The same grabs show no ladybug of
// the background under or against a control of the selection window or of
// the windows opened from it. The offscreen platform paints differently and
// cannot see this.

#include "extras/viewer.h"
#include "selection/form2.h"
#include "shared/platform/controls.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "support/rerun.h"
#include "support/session.h"

#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {

// Lets the window paint and its buffer reach the X server.
void settle(QWidget* w)
{
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
}

QString colour(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

// How far a pixel lies from the line between ground and ink: text is drawn
// smoothed, so its edges are blends of the two and nothing else.
int offBlend(QRgb p, QRgb ground, QRgb ink)
{
    const int g[3] = {qRed(ground), qGreen(ground), qBlue(ground)};
    const int d[3] = {qRed(ink) - g[0], qGreen(ink) - g[1], qBlue(ink) - g[2]};
    const int v[3] = {qRed(p) - g[0], qGreen(p) - g[1], qBlue(p) - g[2]};
    const double dd = double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2];
    const double t = dd > 0 ? std::clamp((v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd, 0.0, 1.0) : 0.0;
    int worst = 0;
    for (int i = 0; i < 3; ++i)
        worst = std::max(worst, int(std::lround(std::abs(v[i] - t * d[i]))));
    return worst;
}

// What in `area` of the grab is neither the ground nor the ink nor a blend
// of the two; empty when the notice stands on a plain ground.
QString notPlain(const QImage& shot, QRect area, QRgb ground, QRgb ink)
{
    int foreign = 0, plain = 0, inked = 0;
    QString first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y) & 0xffffff;
            if (p == (ground & 0xffffff)) {
                ++plain;
            } else if (offBlend(p, ground, ink) <= 24) {
                inked += std::max({std::abs(qRed(p) - qRed(ink)), std::abs(qGreen(p) - qGreen(ink)),
                                   std::abs(qBlue(p) - qBlue(ink))})
                    <= 48;
            } else if (++foreign == 1) {
                first = QStringLiteral("%1 at %2,%3").arg(colour(p)).arg(x).arg(y);
            }
        }
    const int all = area.width() * area.height();
    if (foreign > 0)
        return QStringLiteral("%1 of %2 pixels neither ground %3 nor text %4, the first %5")
            .arg(foreign).arg(all).arg(colour(ground), colour(ink), first);
    if (plain < all / 2)
        return QStringLiteral("only %1 of %2 pixels on the ground %3").arg(plain).arg(all).arg(colour(ground));
    if (inked == 0)
        return QStringLiteral("no text in %1").arg(colour(ink));
    return {};
}

// Pixels of `area` where the screen differs from what the window paints.
QString stale(const QImage& shot, const QImage& painted, QRect area, QRect except)
{
    int differ = 0;
    QString first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (except.contains(x, y))
                continue;
            const QRgb a = shot.pixel(x, y), b = painted.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 8
                && ++differ == 1)
                first = QStringLiteral("%1 instead of %2 at %3,%4").arg(colour(a), colour(b)).arg(x).arg(y);
        }
    return differ ? QStringLiteral("%1 pixels left over, the first %2").arg(differ).arg(first) : QString();
}

// Keeps the grab for a look when ZPB_SHOTS names a folder, or when the check failed.
QString keep(const QImage& shot, const QString& why, const QString& what = QStringLiteral("notice"))
{
    QString dir = qEnvironmentVariable("ZPB_SHOTS");
    if (dir.isEmpty() && why.isEmpty())
        return why;
    if (dir.isEmpty())
        dir = QDir::currentPath();
    QDir().mkpath(dir);
    QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                                      QStringLiteral("-"));
    const QString file = QStringLiteral("%1/%2-%3-%4.png").arg(dir, what, row, qEnvironmentVariable("ZPB_XCB_SCREEN"));
    shot.save(file);
    return why.isEmpty() ? why : why + QStringLiteral(" (grab in ") + file + QStringLiteral(")");
}

QImage grabbed(QWidget* w)
{
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The background's ladybugs as the X server shows them: where the window
// grabbed with them differs from the window grabbed without them, in the
// band they are placed in. Those are the ladybug pixels a child sees,
// whatever lies over them.
QList<QPoint> ladybugPixels(QWidget* window, PictureBox* background)
{
    QList<QPoint> out;
    const QImage with = grabbed(window);
    PictureBox kept;
    kept.copySpritesOf(*background);
    background->setSprites(QPixmap(), {});
    settle(window);
    const QImage without = grabbed(window);
    background->copySpritesOf(kept);
    settle(window);
    if (with.size() != without.size())
        return out;
    const QRect band(background->mapTo(window, background->decorationRect().topLeft()), background->decorationRect().size());
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (with.valid(x, y) && with.pixel(x, y) != without.pixel(x, y))
                out << QPoint(x, y);
    return out;
}

// The shown controls of `window` (all but its background) that a ladybug
// pixel lies on or right against.
QString ladybugsUnderControls(QWidget* window, PictureBox* background, int* seen)
{
    const QList<QPoint> bugs = ladybugPixels(window, background);
    *seen = int(bugs.size());
    QStringList bad;
    for (QWidget* c : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c == background || c->isWindow() || !c->isVisible())
            continue;
        const QRect area = c->geometry().adjusted(-2, -2, 2, 2);
        for (const QPoint& p : bugs)
            if (area.contains(p)) {
                const QRect g = c->geometry();
                bad << QStringLiteral("%1 (%2,%3 %4x%5) has a ladybug at %6,%7")
                           .arg(c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName())
                           .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                           .arg(p.x()).arg(p.y());
                break;
            }
    }
    return bad.join(QStringLiteral("; "));
}

} // namespace

class NoticesTest : public QObject {
    Q_OBJECT
private slots:
    void noticeOnItsOwnGround_data();
    void noticeOnItsOwnGround();
    void noLadybugUnderAControl_data();
    void noLadybugUnderAControl();
};

void NoticesTest::noticeOnItsOwnGround_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("paged"); // from a printable sheet 1 to the locked sheet 2, or opened on a locked sheet 1
    for (int slot : {17, 18, 19}) {
        const char* window = slotTable()[slot].window;
        QTest::addRow("%s opened on a locked sheet", window) << slot << false;
        QTest::addRow("%s paged from a printable sheet", window) << slot << true;
    }
}

void NoticesTest::noticeOnItsOwnGround()
{
    QFETCH(int, slot);
    QFETCH(bool, paged);
    ContentSession s;
    // Paged: the first episode all green (the first sheet of every viewer
    // printable), the others yellow; else every graded dot yellow.
    for (int e = 0; e < kEpisodes; ++e)
        for (int k = 0; k < kGradedSlots; ++k)
            G().Spielstand[e][k][0] = int16_t(paged && e == 0 ? 2 : 1);
    Form2& f = Forms::get<Form2>();
    f.Punktanzeige();
    f.Label2_Click(slot);
    f.Command1_Click();
    auto* v = qobject_cast<RewardViewer*>(Forms::find(QString::fromLatin1(slotTable()[slot].window)));
    QVERIFY(v && v->isVisible());
    v->Timer1->stop(); // the print button's beetles stand still for the grab
    settle(v);
    if (paged) {
        QVERIFY(v->Command4->isVisible());
        v->Command3_Click();
        QCOMPARE(int(G().Bildnummer), 2);
        settle(v);
    }
    QVERIFY(v->Command4->isHidden());
    QVERIFY(v->Label1->isVisible());
    QVERIFY(!v->Label1->text().isEmpty());

    const QImage shot = v->screen()->grabWindow(v->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), v->size());
    const QRect notice = v->Label1->geometry();
    QVERIFY(v->rect().contains(notice));
    const QPalette pal = v->Label1->palette();
    QString why = notPlain(shot, notice, pal.color(v->Label1->backgroundRole()).rgb(),
                           pal.color(v->Label1->foregroundRole()).rgb());
    // Where the print button stood beside the notice: what the window paints there now.
    if (why.isEmpty()) {
        const QImage painted = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
        why = stale(shot, painted, v->Command4->geometry(), notice);
    }
    why = keep(shot, why);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void NoticesTest::noLadybugUnderAControl_data()
{
    QTest::addColumn<int>("slot"); // -1: the selection window itself
    QTest::addColumn<int>("column"); // the selection window's column shown, -1 none
    QTest::newRow("selection window") << -1 << -1;
    QTest::newRow("selection window, a column shown") << -1 << 2;
    // The rhymes with their speakers, Grimbold's life in its two text boxes,
    // the colouring sheets with the notice of a locked sheet.
    for (const char* window : {"Form7", "Form18", "Form22"})
        for (int slot = 0; slot < kSlots; ++slot)
            if (qstrcmp(slotTable()[slot].window, window) == 0) {
                QTest::addRow("%s", window) << slot << -1;
                break;
            }
}

void NoticesTest::noLadybugUnderAControl()
{
    QFETCH(int, slot);
    QFETCH(int, column);
    ContentSession s;
    // No blinking text cursor between the two grabs.
    QApplication::setCursorFlashTime(0);
    for (int e = 0; e < kEpisodes; ++e)
        for (int k = 0; k < kGradedSlots; ++k)
            G().Spielstand[e][k][0] = 1;
    Form2& f = Forms::get<Form2>();
    f.Punktanzeige();
    QWidget* window = &f;
    if (column == 2)
        f.Command4_Click();
    if (slot >= 0) {
        f.Label2_Click(slot);
        f.Command1_Click();
        window = Forms::find(QString::fromLatin1(slotTable()[slot].window));
        QVERIFY(window && window->isVisible());
        if (auto* v = qobject_cast<RewardViewer*>(window)) {
            v->Timer1->stop();
            QVERIFY(v->Label1->isVisible()); // the notice of a locked sheet
        }
    }
    settle(window);
    auto* background = window->findChild<PictureBox*>(QStringLiteral("Image3"), Qt::FindDirectChildrenOnly);
    QVERIFY(background && background->isVisible());
    QVERIFY(!background->decorationRect().isEmpty());
    int seen = 0;
    QString why = ladybugsUnderControls(window, background, &seen);
    // The check sees ladybugs where the window leaves room for them.
    if (why.isEmpty() && slot < 0 && column < 0 && seen == 0)
        why = QStringLiteral("no ladybug on the selection window at all");
    why = keep(grabbed(window), why, QStringLiteral("ladybugs"));
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

// One run per screen size, each on an X server of its own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ZPB_XCB_SCREEN")) {
        QCoreApplication app(argc, argv);
        int failed = 0;
        for (const char* screen : {"800x600", "1024x768", "1280x1024"}) {
            QProcess xvfb;
            xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QString::fromLatin1(screen) + QStringLiteral("x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            QString display;
            if (xvfb.waitForStarted(5000)) {
                QDeadlineTimer deadline(10000);
                while (!xvfb.canReadLine() && !deadline.hasExpired() && xvfb.state() == QProcess::Running)
                    xvfb.waitForReadyRead(200);
                display = QString::fromLatin1(xvfb.readLine()).trimmed();
            }
            if (display.isEmpty()) {
                std::fprintf(stderr, "Xvfb did not start for %s: %s\n", screen, xvfb.readAllStandardError().constData());
                return 1;
            }
            QProcessEnvironment vars;
            vars.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
            vars.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            vars.insert(QStringLiteral("ZPB_XCB_SCREEN"), QString::fromLatin1(screen));
            failed += !runAgain(app.arguments().mid(1), vars);
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        }
        return failed;
    }
    QApplication app(argc, argv);
    NoticesTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_notices_xcb.moc"
