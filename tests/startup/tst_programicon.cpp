#include "startup/appsetup.h"

#include <QApplication>
#include <QIcon>
#include <QtTest>

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void windowIconIsTheProgramIcon_data();
    void windowIconIsTheProgramIcon();
};

void ProgramIconTest::windowIconIsTheProgramIcon_data()
{
    QTest::addColumn<int>("size");
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void ProgramIconTest::windowIconIsTheProgramIcon()
{
    QFETCH(int, size);
    zpb::setUpApplication();
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // The very picture the package installs into the icon theme.
    const QImage installed(QStringLiteral(ZPB_SOURCE_DIR "/src/shared/res/icon/zappelbuben-%1.png").arg(size));
    QCOMPARE(installed.size(), QSize(size, size));
    QCOMPARE(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
             installed.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(ProgramIconTest)
#include "tst_programicon.moc"
