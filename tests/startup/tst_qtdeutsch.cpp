/*
 * Checks that installQtTranslations makes Qt's own dialogs and default locale German: one case
 * opens the folder choice and reads its button and label texts, the other starts from the C locale
 * and checks the default afterwards.
 */
#include "startup/netz.h"
#include "startup/translations.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class QtDeutschTest : public QObject {
    Q_OBJECT
private slots:
    void folderDialogSpeaksGerman();
    void germanLocale();
};

void QtDeutschTest::folderDialogSpeaksGerman()
{
    TestEnv env;
    QVERIFY(installQtTranslations());
    QStringList buttons, labels;
    bool seen = false;
    // The teacher's folder choice as the menu opens it; read and cancelled.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        for (const QPushButton* b : dialog->findChildren<QPushButton*>())
            buttons << b->text();
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            labels << l->text();
        dialog->reject();
    });
    const auto chosen = chooseDataFolderFile("Netzwerkpfad", env.root.path(), "ZpbNet.dat");
    QVERIFY(seen);
    // Rejecting the dialog gives no file.
    QVERIFY(!chosen);
    QVERIFY2(buttons.contains("&Öffnen"), qPrintable(buttons.join(" | ")));
    QVERIFY2(buttons.contains("Abbrechen"), qPrintable(buttons.join(" | ")));
    QVERIFY2(labels.contains("Suchen in:"), qPrintable(labels.join(" | ")));
    QVERIFY2(!buttons.contains("Cancel") && !labels.contains("Look in:"), qPrintable(buttons.join(" | ")));
}

// Dates, numbers and file sizes in Qt's dialogs follow the default locale:
// German whatever the machine is set to (the tests run under C.UTF-8).
void QtDeutschTest::germanLocale()
{
    // Starting from C shows the German default comes from installQtTranslations and not from the
    // machine.
    QLocale::setDefault(QLocale::c());
    QVERIFY(installQtTranslations());
    QCOMPARE(QLocale().language(), QLocale::German);
    QCOMPARE(QLocale().territory(), QLocale::Germany);
    // A German date and number: December abbreviated as "Dez." and a decimal comma.
    QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QStringLiteral("d. MMM")), QStringLiteral("13. Dez."));
    QCOMPARE(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
}

QTEST_MAIN(QtDeutschTest)
#include "tst_qtdeutsch.moc"
