// Pictures from files: what the probe refuses before anything is decoded,
// how much the decoded pictures kept may take, and the program's end while
// a picture is being decoded.

#include "shared/platform/controls.h"
#include "shared/platform/pictures.h"
#include "support/testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <cstdio>

using namespace zpb;
using zpb::test::TestEnv;

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return out + crc;
}

// A PNG of a few dozen bytes whose header claims the given size: its
// picture data is missing.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    const QByteArray nothingCompressed("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1A\n") + chunk("IHDR", header) + chunk("IDAT", nothingCompressed) + chunk("IEND", {});
}

QByteArray encodedPng(const QImage& img)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "png").write(img);
    return buf.data();
}

// Noise compresses badly: the file takes many reads to decode.
QImage noise(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = rng->generate() | 0xFF000000u;
    }
    return img;
}

// This test program run a second time: it begins a background decode of
// the picture named in the environment, each read of it slowed down as on
// a slow share, says so and ends the way the program ends, by returning
// from main.
const char* kChildPicture = "ZPB_PICTURES_CHILD";
const char* kChildShown = "ZPB_PICTURES_SHOWN";
const QByteArray kDecoding = "decoding";

int runDecodingChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    Pictures::setReadPause(200);
    // As in the program: the picture cache first, then a picture scaled
    // for the screen, which starts Qt's global thread pool.
    Pictures::settle();
    QImage(1600, 1600, QImage::Format_RGB32).scaled(700, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto info = Pictures::probe(qEnvironmentVariable(kChildPicture));
    if (!info)
        return 3;
    const QStringList shown = qEnvironmentVariable(kChildShown).split(QLatin1Char('x'));
    const QSize size = shown.size() == 2 ? QSize(shown[0].toInt(), shown[1].toInt()) : info->size;
    Pictures::prefetch({{*info, size}});
    for (int i = 0; i < 500 && Pictures::decodeCount() == 0; ++i)
        QThread::msleep(10);
    if (Pictures::decodeCount() == 0)
        return 4;
    std::printf("%s\n", kDecoding.constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Pictures::clear(); }
    void pixelCapAtTheProbe_data();
    void pixelCapAtTheProbe();
    void decodedPicturesKeptWithinTheirBytes_data();
    void decodedPicturesKeptWithinTheirBytes();
    void endWaitsForNoDecode_data();
    void endWaitsForNoDecode();
};

void PicturesTest::pixelCapAtTheProbe_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("refused");
    QTest::newRow("30000 x 30000") << 30000 << 30000 << true;
    QTest::newRow("one row more than 50 megapixels") << 10000 << 5001 << true;
    QTest::newRow("50 megapixels") << 10000 << 5000 << false;
    QTest::newRow("a long strip") << 100000 << 100 << false;
}

// Refused as a damaged picture is, from its header alone: nothing is
// decoded, so neither the window nor the end of the program waits for it.
void PicturesTest::pixelCapAtTheProbe()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, refused);
    TestEnv env;
    const QString path = env.programDir + "/Bilder/1streich-1.png";
    TestEnv::writeBytes(path, pngClaiming(quint32(width), quint32(height)));

    const auto info = Pictures::probe(path);
    QCOMPARE(!info, refused);
    if (!refused) {
        QCOMPARE(info->size, QSize(width, height));
        return;
    }
    const int decodes = Pictures::decodeCount();
    QElapsedTimer t;
    t.start();
    QVERIFY(Pictures::load(path).isNull());
    QVERIFY(Pictures::loadUnlessPending(path).value_or(QPixmap()).isNull());
    PictureBox box(nullptr);
    QVERIFY(!box.LoadPicture(path));
    QCOMPARE(Pictures::decodeCount(), decodes);
    QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
}

void PicturesTest::decodedPicturesKeptWithinTheirBytes_data()
{
    QTest::addColumn<bool>("ahead"); // decoded ahead in the background, else loaded one by one
    QTest::newRow("loaded one by one") << false;
    QTest::newRow("decoded ahead") << true;
}

// Four pictures of 25 MB each when decoded at their own size: the count
// of pictures kept would keep them all.
void PicturesTest::decodedPicturesKeptWithinTheirBytes()
{
    QFETCH(bool, ahead);
    TestEnv env;
    // The offscreen screen is smaller than the least screen the bound is made for.
    const qint64 limit = Pictures::keptBytesLimit();
    QCOMPARE(limit, 6LL * 1920 * 1080 * 4);
    QImage img(2500, 2500, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QByteArray png = encodedPng(img);
    QStringList paths;
    for (int n = 1; n <= 4; ++n) {
        paths << QString("%1/Bilder/1streich-%2.png").arg(env.programDir).arg(n);
        TestEnv::writeBytes(paths.last(), png);
    }

    if (ahead) {
        QList<Pictures::Wanted> wanted;
        for (const QString& p : paths)
            wanted.append({*Pictures::probe(p), QSize()});
        Pictures::prefetch(wanted);
        Pictures::settle();
        QVERIFY(Pictures::decodedBytes() > 0);
        QVERIFY2(Pictures::decodedBytes() <= limit, qPrintable(QString::number(Pictures::decodedBytes())));
        return;
    }
    for (const QString& p : paths) {
        QCOMPARE(Pictures::load(p).size(), QSize(2500, 2500));
        QVERIFY2(Pictures::decodedBytes() <= limit, qPrintable(QString::number(Pictures::decodedBytes())));
    }
    // The last one, the page on show, is kept.
    const int decodes = Pictures::decodeCount();
    QVERIFY(!Pictures::load(paths.last()).isNull());
    QCOMPARE(Pictures::decodeCount(), decodes);
}

void PicturesTest::endWaitsForNoDecode_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("png, own size") << "png" << QSize();
    // The cut-off read leaves the decoder a short picture that it then
    // scales, which asks Qt's global thread pool at the very end.
    QTest::newRow("jpeg, scaled") << "jpeg" << QSize(700, 700);
}

void PicturesTest::endWaitsForNoDecode()
{
    QFETCH(QString, format);
    QFETCH(QSize, shown);
    TestEnv env;
    const QString path = env.programDir + "/Bilder/1streich-1." + format;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format.toLatin1());
    writer.setQuality(100);
    QVERIFY(writer.write(noise(format == "png" ? 512 : 1024)));
    TestEnv::writeBytes(path, buf.data());
    // Read 16 KiB at a time, 200 ms each: the whole decode would take this long.
    const qint64 wholeDecodeMs = buf.data().size() / 16384 * 200;
    QVERIFY(wholeDecodeMs >= 8000);

    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(kChildPicture, path);
    if (shown.isValid())
        e.insert(kChildShown, QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height()));
    e.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray out;
    while (!out.contains(kDecoding) && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.contains(kDecoding), out.constData());
    QElapsedTimer t;
    t.start();
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the end hangs on a decode under way");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildPicture))
        return runDecodingChild(argc, argv);
    QApplication app(argc, argv);
    PicturesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pictures.moc"
