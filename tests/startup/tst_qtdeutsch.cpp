#include "startup/netz.h"
#include "startup/translations.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class QtDeutschTest : public QObject {
    Q_OBJECT
private slots:
    void folderDialogSpeaksGerman();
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
    QVERIFY(!chosen);
    QVERIFY2(buttons.contains("&Öffnen"), qPrintable(buttons.join(" | ")));
    QVERIFY2(buttons.contains("Abbrechen"), qPrintable(buttons.join(" | ")));
    QVERIFY2(labels.contains("Suchen in:"), qPrintable(labels.join(" | ")));
    QVERIFY2(!buttons.contains("Cancel") && !labels.contains("Look in:"), qPrintable(buttons.join(" | ")));
}

QTEST_MAIN(QtDeutschTest)
#include "tst_qtdeutsch.moc"
