// Pictures are read with the one image plugin of their format, told by their
// content: the first window, with the application set up as the program sets
// it and its window icon, loads no plugin (its pictures are PNG, built into
// Qt), a page picture only JPEG's.

#include "shared/platform/pictures.h"
#include "shared/platform/style.h"
#include "startup/appsetup.h"
#include "startup/form1.h"
#include "startup/frmsplash.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtTest>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {
QStringList mappedImagePlugins()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return {"maps unreadable"};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        if (at >= 0) {
            const QString name = QString::fromLatin1(line.mid(at + 14));
            if (!found.contains(name))
                found << name;
        }
    }
    return found;
}

QByteArray encoded(const char* format, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, format).write(img);
    return buf.data();
}

// One pixel, written by hand: Qt writes no GIF.
constexpr char kGifBytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                            "D\x01\x00;";
// Sized by the literal (its bytes hold zeros): not one byte past it.
const QByteArray kGif(kGifBytes, sizeof kGifBytes - 1);
} // namespace

class ImagePluginsTest : public QObject {
    Q_OBJECT
private slots:
    // First: nothing else has read a picture in this process yet.
    void firstWindowLoadsNoPluginAndAPageOnlyJpeg();
    void loginWindowLoadsNoFurtherPlugin();
    void formatToldByContent_data();
    void formatToldByContent();
};

void ImagePluginsTest::firstWindowLoadsNoPluginAndAPageOnlyJpeg()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    env.makeDataFolder();
    env.makeProfile();
    setUpApplication();
    QCOMPARE(mappedImagePlugins(), QStringList());

    frmSplash& splash = Forms::get<frmSplash>();
    splash.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.repaint();
    // The window icon, set after the first paint.
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(mappedImagePlugins(), QStringList());
    // A sample page: writing one here would load every plugin that can write.
    const QString page = ZPB_CONTENT_DIR "/Bilder/1streich-1.jpg";
    QVERIFY(Pictures::probe(page));
    QVERIFY(!Pictures::load(page).isNull());
    QCOMPARE(mappedImagePlugins(), QStringList{"libqjpeg.so"});
}

// Its menu bar carries the style's overflow icon, a PNG Qt reads without
// naming the format.
void ImagePluginsTest::loginWindowLoadsNoFurtherPlugin()
{
    TestEnv env;
    FakeAudio audio;
    audio.install();
    env.makeDataFolder();
    env.makeProfile();
    installStyle();
    const QStringList before = mappedImagePlugins();
    Form1& login = Forms::get<Form1>();
    login.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    login.repaint();
    QCOMPARE(mappedImagePlugins(), before);
    // The menu bar still has its overflow arrow.
    const QIcon arrow = login.style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!arrow.isNull());
    QVERIFY(!arrow.pixmap(16, 16).isNull());
}

void ImagePluginsTest::formatToldByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // empty: no picture

    QTest::newRow("jpeg") << "a.jpg" << encoded("jpeg", {7, 5}) << QSize(7, 5);
    QTest::newRow("png named jpg") << "b.jpg" << encoded("png", {7, 5}) << QSize(7, 5);
    QTest::newRow("bmp named jpg") << "c.jpg" << encoded("bmp", {7, 5}) << QSize(7, 5);
    QTest::newRow("ico named jpg") << "d.jpg" << encoded("ico", {16, 16}) << QSize(16, 16);
    QTest::newRow("gif") << "e.gif" << kGif << QSize(1, 1);
    QTest::newRow("jpeg named bmp") << "f.bmp" << encoded("jpeg", {7, 5}) << QSize(7, 5);
    QTest::newRow("cut-off jpeg") << "g.jpg" << encoded("jpeg", {7, 5}).left(4) << QSize();
    QTest::newRow("no picture") << "h.jpg" << QByteArray("no picture here") << QSize();
    QTest::newRow("empty file") << "i.jpg" << QByteArray() << QSize();
}

void ImagePluginsTest::formatToldByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    TestEnv env;
    const QString path = env.programDir + "/Bilder/" + name;
    TestEnv::writeBytes(path, bytes);
    const auto info = Pictures::probe(path);
    QCOMPARE(info.has_value(), size.isValid());
    const QPixmap pm = Pictures::load(path);
    QCOMPARE(pm.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(pm.size(), size);
}

QTEST_MAIN(ImagePluginsTest)
#include "tst_imageplugins.moc"
