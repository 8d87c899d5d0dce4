// A take saved while the data folder the child logged in to is away (a
// share unmounted): the save fails, and no data folder is made anew on this
// workstation's disk. Against the test sound server, whose default source
// gives a tone.

#include "shared/lock/filelock.h"
#include "shared/platform/host.h"
#include "shared/platform/qtrecorder.h"
#include "support/testenv.h"

#include <QDir>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;

class AwayFolderTest : public QObject {
    Q_OBJECT
private slots:
    void takeWhereTheDataFolderWas_data();
    void takeWhereTheDataFolderWas();
};

void AwayFolderTest::takeWhereTheDataFolderWas_data()
{
    // "there": the episode folder only is missing (a data folder made by
    // hand); "gone": the data folder is missing; "empty": only an empty
    // folder is left where it was (the mount point of a share unmounted).
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("saved");
    QTest::newRow("episode folder missing") << "there" << true;
    QTest::newRow("data folder gone") << "gone" << false;
    QTest::newRow("mount point left empty") << "empty" << false;
}

void AwayFolderTest::takeWhereTheDataFolderWas()
{
    QFETCH(QString, folder);
    QFETCH(bool, saved);
    TestEnv env;
    env.makeDataFolder();
    QVERIFY(QDir(env.dataDir + "/Sound/S3").removeRecursively());
    // The child logs in.
    const QString lock = env.dataDir + "/Memo/Klasse 1_Jeppo.ply";
    const QByteArray content = lockContent(QDate::currentDate(), workstation());
    QVERIFY(makeLock(lock, content));
    const QString away = env.dataDir + ".weg";
    if (folder != "there")
        QVERIFY(QDir().rename(env.dataDir, away));
    if (folder == "empty")
        QVERIFY(QDir().mkdir(env.dataDir));

    const QString path = env.dataDir + "/Sound/S3/Klasse 1_Jeppo_ES4.WAV";
    QtRecorder rec;
    QVERIFY(rec.open(path));
    QVERIFY(rec.record());
    QTest::qWait(300);
    QVERIFY(rec.stop());
    QString why;
    QCOMPARE(rec.save(&why), saved);
    rec.close();
    if (saved) {
        QVERIFY(TestEnv::readBytes(path).startsWith("RIFF"));
    } else {
        QVERIFY2(why.contains(QDir::toNativeSeparators(env.dataDir)), qPrintable(why));
        if (folder == "gone")
            QVERIFY(!QFileInfo::exists(env.dataDir));
        else
            QCOMPARE(QDir(env.dataDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        if (folder == "empty")
            QVERIFY(QDir().rmdir(env.dataDir));
        QVERIFY(QDir().rename(away, env.dataDir));
    }
    QVERIFY(releaseLock(lock, lockToken(content)));
}

QTEST_MAIN(AwayFolderTest)
#include "tst_awayfolder_sound.moc"
