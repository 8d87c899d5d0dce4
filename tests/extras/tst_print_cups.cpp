// One real print per viewer: the default printer is a cups-pdf queue (set
// up by scripts/cups.sh); each print must come out as a one-page PDF that
// shows the print picture over the whole page, or centred at its screen
// size for the card sheets.

#include "extras/viewers.h"
#include "shared/platform/qtprinter.h"
#include "startup/meldung.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDirIterator>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QtTest>

using namespace zpb;
using namespace zpb::test;

namespace {

// cups-pdf writes to the job owner's ~/PDF, or the anonymous folder.
QStringList outputFolders()
{
    return {QDir::homePath() + "/PDF", "/root/PDF", "/var/spool/cups-pdf/ANONYMOUS"};
}

QString findPdf(const QString& part, const QDateTime& since)
{
    for (const QString& dir : outputFolders()) {
        QDirIterator it(dir, {"*.pdf"}, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.fileName().contains(part, Qt::CaseInsensitive) && f.lastModified() >= since.addSecs(-1))
                return f.filePath();
        }
    }
    return {};
}

QString run(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Mean difference per channel, 0..255, of both pictures smoothed to a
// quarter of the size (fine lines and text resample differently).
double difference(const QImage& a, const QImage& b)
{
    const QSize small = a.size() / 4;
    const QImage x = a.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

class PrintCupsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printOneSheet_data();
    void printOneSheet();
};

void PrintCupsTest::initTestCase()
{
    QVERIFY2(!QPrinterInfo::defaultPrinter().isNull(), "no default printer: scripts/cups.sh start");
}

void PrintCupsTest::printOneSheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // part of the PDF's name, from the job title
    QTest::addColumn<bool>("stretched");
    QTest::newRow("colouring picture") << "Form22" << "Ausmalbild_1" << true;
    QTest::newRow("card sheet") << "Form20" << "Quartett_1" << false;
    QTest::newRow("poster part") << "Form21" << "Posterteil_1" << true;
}

void PrintCupsTest::printOneSheet()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(bool, stretched);
    TestEnv env;
    G().Programmordner = QStringLiteral(ZPB_CONTENT_DIR);
    setPrinterFactory(createQtPrinter);
    allGreen();
    RewardViewer& v = viewer(name);
    for (const QString& dir : outputFolders())
        for (const QFileInfo& f : QDir(dir).entryInfoList({"*" + file + "*.pdf"}, QDir::Files))
            QFile::remove(f.filePath());

    openViewer(v);
    QVERIFY(v.Command4->isVisible());
    const QDateTime start = QDateTime::currentDateTime();
    v.Command4_Click();
    QTRY_VERIFY_WITH_TIMEOUT(!v.printPending(), 60000);
    QCoreApplication::processEvents();
    QVERIFY2(!Forms::isLoaded<Meldung>() || !Forms::get<Meldung>().isVisible(),
             qPrintable(Forms::get<Meldung>().Meldungstext->Text()));

    QString pdf;
    QTRY_VERIFY_WITH_TIMEOUT(!(pdf = findPdf(file, start)).isEmpty(), 60000);
    // Wait until the backend has finished writing.
    qint64 size = -1;
    QTRY_VERIFY_WITH_TIMEOUT(std::exchange(size, QFileInfo(pdf).size()) == QFileInfo(pdf).size() && size > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1\\n")), 20000);

    const QString png = env.root.path() + "/page";
    int code = -1;
    run("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, png}, &code);
    QCOMPARE(code, 0);
    const QImage page(png + ".png");
    QVERIFY(!page.isNull());

    QImage picture(v.printPath(1));
    QVERIFY(!picture.isNull());
    // The picture as it should lie on the page, and as it should not.
    auto placed = [&](bool overPage) {
        QImage img(page.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (overPage) {
            p.drawImage(img.rect(), picture);
        } else {
            // The picture's size on the screen in twips, on a page rendered
            // at 30 dpi.
            const double k = 30.0 / 1440.0;
            const QSizeF size(picture.width() * twipsPerPixel() * k, picture.height() * twipsPerPixel() * k);
            p.drawImage(QRectF(QPointF(img.width() / 2.0 - size.width() / 2, img.height() / 2.0 - size.height() / 2), size), picture);
        }
        return img;
    };
    const QImage expected = placed(stretched);
    const double d = difference(page, expected);
    qInfo("difference %.2f", d);
    QVERIFY2(d < 12, qPrintable(QString("page differs from the print picture by %1").arg(d)));
    // A blank page would differ clearly.
    QImage blank(page.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(difference(blank, expected) > 2 * d);
    if (!stretched)
        QVERIFY(difference(page, placed(true)) > 1.5 * d);
    v.Command6_Click();
}

QTEST_MAIN(PrintCupsTest)
#include "tst_print_cups.moc"
