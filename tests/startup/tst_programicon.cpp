// The program's window icon as the desktop sees it: real windows on a private
// Xvfb, their icon read back from the X server (_NET_WM_ICON). The start sets
// none before the first window; from its first paint on, every window
// carries the pictures the package installs into the icon theme, at the
// sizes window managers show.

#include "startup/appsetup.h"
#include "support/rerun.h"
#include "support/xwindows.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <vector>

using namespace zpb::test;

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noIconBeforeTheFirstWindow();
    void everyWindowCarriesTheIcon_data();
    void everyWindowCarriesTheIcon();

private:
    std::unique_ptr<XWindows> m_x;
    std::unique_ptr<QWidget> m_madeBefore; // made before the icon was set, shown after
    std::vector<std::unique_ptr<QWidget>> m_shown;
};

void ProgramIconTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x = std::make_unique<XWindows>(qEnvironmentVariable("DISPLAY"));
    QVERIFY(m_x->ok());
    zpb::setUpApplication();
    m_madeBefore = std::make_unique<QWidget>();
}

void ProgramIconTest::noIconBeforeTheFirstWindow()
{
    QVERIFY(QApplication::windowIcon().isNull());
}

void ProgramIconTest::everyWindowCarriesTheIcon_data()
{
    QTest::addColumn<bool>("madeBefore");
    // In this order: the first row shows the first window.
    QTest::newRow("first window") << false;
    QTest::newRow("made before the icon, shown after") << true;
    QTest::newRow("made after the icon") << false;
}

void ProgramIconTest::everyWindowCarriesTheIcon()
{
    QFETCH(bool, madeBefore);
    std::unique_ptr<QWidget> w = madeBefore ? std::move(m_madeBefore) : std::make_unique<QWidget>();
    QVERIFY(w);
    w->resize(320, 200);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // After the first paint the icon's call is queued; this runs it.
    QCoreApplication::processEvents();
    QList<QImage> pictures;
    // The X server has it once Qt's connection has sent it.
    QTRY_VERIFY_WITH_TIMEOUT(!(pictures = m_x->icon(w->winId())).isEmpty(), 5000);
    QList<QSize> sizes;
    for (const QImage& p : pictures)
        sizes << p.size();
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    for (const QImage& p : pictures) {
        // The very picture the package installs into the icon theme.
        const QImage installed(QStringLiteral(ZPB_SOURCE_DIR "/src/shared/res/icon/zappelbuben-%1.png").arg(p.width()));
        QCOMPARE(installed.size(), p.size());
        QCOMPARE(p, installed.convertToFormat(QImage::Format_ARGB32));
    }
    m_shown.push_back(std::move(w));
}

// Runs itself again on a private X server: the offscreen platform keeps no
// window icon.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ZPB_ICON_ON_X")) {
        QCoreApplication app(argc, argv);
        Xvfb x(QStringLiteral("1024x768x24"));
        if (x.display.isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        QProcessEnvironment vars;
        vars.insert(QStringLiteral("DISPLAY"), x.display);
        vars.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        vars.insert(QStringLiteral("ZPB_ICON_ON_X"), QStringLiteral("1"));
        return runAgain(app.arguments().mid(1), vars) ? 0 : 1;
    }
    QApplication app(argc, argv);
    ProgramIconTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_programicon.moc"
