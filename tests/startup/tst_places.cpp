/*
 * Checks how the program places its content folder, settings file and requirement profile relative
 * to the executable's folder. Table rows map install prefixes to configuration folders, and
 * scratch folder layouts to what findProgramPlaces returns. The other cases switch the program to
 * such places with usePlaces and then read settings or read and write the profile. The Installed
 * helper builds a prefix-style layout with a shipped profile under share. Profile cases check
 * where saves land and that a failed save changes neither files nor the profile in use.
 */
#include "admin/form24.h"
#include "admin/profile.h"
#include "shared/places.h"
#include "shared/settings.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QDir>
#include <QtTest>

using namespace zpb;
using zpb::test::TestEnv;
using zpb::test::profileOf;

class PlacesTest : public QObject {
    Q_OBJECT
private slots:
    void configFolder_data();
    void configFolder();
    void findsContentAndSettings_data();
    void findsContentAndSettings();
    void settingsAreReadFromTheInstalledPlace();
    void buildTreeKeepsTheProfileBesideTheProgram();
    void installedProfileIsTheMachineFoldersOnceSaved();
    void unsavedProfileFollowsAnUpgrade();
    void profileThatCannotBeWritten_data();
    void profileThatCannotBeWritten();
};

// Rows trace the rule: a prefix whose last component is usr, with or without a trailing slash,
// maps to the etc beside it, so "/tmp/root/usr" gives "/tmp/root/etc"; any other prefix gets etc
// appended inside it.
void PlacesTest::configFolder_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("etc");
    QTest::newRow("/usr") << "/usr" << "/etc";
    QTest::newRow("/usr/") << "/usr/" << "/etc";
    QTest::newRow("unpacked root") << "/tmp/root/usr" << "/tmp/root/etc";
    QTest::newRow("/usr/local") << "/usr/local" << "/usr/local/etc";
    QTest::newRow("/opt") << "/opt/zappelbuben" << "/opt/zappelbuben/etc";
    // Only a whole usr component counts: "/home/lusr" merely ends in those letters and keeps etc
    // inside.
    QTest::newRow("ends in usr, not a usr folder") << "/home/lusr" << "/home/lusr/etc";
}

void PlacesTest::configFolder()
{
    QFETCH(QString, prefix);
    QFETCH(QString, etc);
    QCOMPARE(configFolderOf(prefix), etc);
}

void PlacesTest::findsContentAndSettings_data()
{
    // Folders made below a scratch root; the executable is in `exe`.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("installed");
    // An executable with Listen beside it is a build tree: content is the executable's own folder
    // and the settings file sits there too.
    QTest::newRow("build tree") << QStringList{"build/app/Listen"} << "build/app" << "build/app"
                                << "build/app/zappelbuben.ini" << false;
    QTest::newRow("build tree before its content") << QStringList{"build/app"} << "build/app" << "build/app"
                                                   << "build/app/zappelbuben.ini" << false;
    // Under /usr the content is share/zappelbuben of the prefix, but the settings go to the root's
    // etc, following the configFolder rule.
    QTest::newRow("prefix /usr") << QStringList{"usr/bin", "usr/share/zappelbuben/Listen"} << "usr/bin"
                                 << "usr/share/zappelbuben" << "etc/zappelbuben/zappelbuben.ini" << true;
    // Here share/zappelbuben has no Listen yet still counts as installed, and the etc folder stays
    // inside /usr/local.
    QTest::newRow("prefix /usr/local") << QStringList{"usr/local/bin", "usr/local/share/zappelbuben"} << "usr/local/bin"
                                       << "usr/local/share/zappelbuben" << "usr/local/etc/zappelbuben/zappelbuben.ini" << true;
    QTest::newRow("prefix /opt") << QStringList{"opt/zpb/bin", "opt/zpb/share/zappelbuben"} << "opt/zpb/bin"
                                 << "opt/zpb/share/zappelbuben" << "opt/zpb/etc/zappelbuben/zappelbuben.ini" << true;
    // Listen beside the executable takes precedence over an existing share/zappelbuben, so the
    // layout reads as a build tree.
    QTest::newRow("content beside wins") << QStringList{"usr/bin/Listen", "usr/share/zappelbuben"} << "usr/bin"
                                         << "usr/bin" << "usr/bin/zappelbuben.ini" << false;
}

void PlacesTest::findsContentAndSettings()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, exe);
    QFETCH(QString, content);
    QFETCH(QString, settings);
    QFETCH(bool, installed);
    QTemporaryDir root;
    for (const QString& f : folders)
        QVERIFY(QDir().mkpath(root.filePath(f)));
    const ProgramPlaces p = findProgramPlaces(root.filePath(exe));
    QCOMPARE(p.content, root.filePath(content));
    QCOMPARE(p.settingsFile, root.filePath(settings));
    QCOMPARE(p.installed, installed);
}

void PlacesTest::settingsAreReadFromTheInstalledPlace()
{
    TestEnv env;
    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.filePath("usr/bin")));
    QVERIFY(QDir().mkpath(root.filePath("usr/share/zappelbuben/Listen")));
    TestEnv::writeFile(root.filePath("etc/zappelbuben/zappelbuben.ini"), {"[Daten]", "Maschinenordner=/srv/klasse"});
    // A settings file where the build tree keeps it is not the installed program's.
    TestEnv::writeFile(root.filePath("usr/bin/zappelbuben.ini"), {"[Daten]", "Maschinenordner=/falsch"});
    usePlaces(findProgramPlaces(root.filePath("usr/bin")));
    QCOMPARE(G().Programmordner, root.filePath("usr/share/zappelbuben"));
    // Getting /srv/klasse rather than /falsch shows the etc file was read and the one beside the
    // executable ignored.
    QCOMPARE(setting(QString::fromLatin1(kMachineFolderKey), QString::fromLatin1(kMachineFolderDefault)), QString("/srv/klasse"));
}

namespace {

// An installed program in a scratch root whose machine folder is `machine`.
struct Installed {
    TestEnv env;
    QTemporaryDir root;
    QString shipped;
    explicit Installed(const QString& machineName = QStringLiteral("var/lib/zappelbuben"))
    {
        QDir().mkpath(root.filePath("usr/bin"));
        shipped = root.filePath("usr/share/zappelbuben/Listen/Profil.dat");
        writeShipped(7.0f);
        usePlaces(findProgramPlaces(root.filePath("usr/bin")));
        env.folders.machine = root.filePath(machineName);
    }
    void writeShipped(float value)
    {
        // kProfileNumbers copies of one value, which readProfile gives back as profileOf(value),
        // e.g. 7.0 for the default shipped file.
        QList<double> numbers(kProfileNumbers, double(value));
        QDir().mkpath(QFileInfo(shipped).path());
        writeNumbers(shipped, numbers);
    }
    QString machineProfile() const { return env.folders.machine + QStringLiteral("/Profil.dat"); }
};

} // namespace

// In a build tree the profile goes to Listen beside the program even though a machine folder
// exists, and that folder gets no Profil.dat.
void PlacesTest::buildTreeKeepsTheProfileBesideTheProgram()
{
    TestEnv env;
    env.folders.machine = env.root.path() + "/machine";
    QVERIFY(QDir().mkpath(env.folders.machine));
    usePlaces(findProgramPlaces(env.programDir));
    QVERIFY(writeProfile(profileOf(3.0f)));
    QCOMPARE(profileWritePath(), env.programDir + "/Listen/Profil.dat");
    QCOMPARE(readProfile(env.programDir + "/Listen/Profil.dat"), std::optional(profileOf(3.0f)));
    QVERIFY(!QFileInfo::exists(env.folders.machine + "/Profil.dat"));
}

void PlacesTest::installedProfileIsTheMachineFoldersOnceSaved()
{
    Installed in;
    QVERIFY(QDir().mkpath(in.env.folders.machine));
    const QByteArray shippedBytes = TestEnv::readBytes(in.shipped);
    QCOMPARE(profileFilePath(), in.shipped);

    QString why;
    QVERIFY2(writeProfile(profileOf(12.5f), &why), qPrintable(why));
    // Saving leaves the shipped bytes untouched and moves the profile in use to the machine
    // folder.
    QCOMPARE(TestEnv::readBytes(in.shipped), shippedBytes);
    QCOMPARE(profileFilePath(), in.machineProfile());

    // The next start reads what the teacher saved.
    resetState();
    usePlaces(findProgramPlaces(in.root.filePath("usr/bin")));
    QCOMPARE(readProfile(profileFilePath()), std::optional(profileOf(12.5f)));
}

// While nothing is saved the profile in use stays the shipped file, so rewriting it from 7.0 to
// 9.0 is seen at once, and reading makes no machine copy.
void PlacesTest::unsavedProfileFollowsAnUpgrade()
{
    Installed in;
    QVERIFY(QDir().mkpath(in.env.folders.machine));
    QCOMPARE(readProfile(profileFilePath()), std::optional(profileOf(7.0f)));
    in.writeShipped(9.0f);
    QCOMPARE(readProfile(profileFilePath()), std::optional(profileOf(9.0f)));
    QVERIFY(!QFileInfo::exists(in.machineProfile()));
}

// Two failing saves: no machine folder at all, or one holding an earlier 4.0 save while the
// replace check refuses.
void PlacesTest::profileThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("machineFolder");
    QTest::addColumn<bool>("refuseWrite");
    QTest::newRow("no machine folder") << false << false;
    QTest::newRow("the write fails") << true << true;
}

void PlacesTest::profileThatCannotBeWritten()
{
    QFETCH(bool, machineFolder);
    QFETCH(bool, refuseWrite);
    Installed in;
    QByteArray saved;
    if (machineFolder) {
        QVERIFY(QDir().mkpath(in.env.folders.machine));
        QVERIFY(writeProfile(profileOf(4.0f)));
        saved = TestEnv::readBytes(in.machineProfile());
    }
    // Loaded from whatever profileFilePath names: the shipped 7.0 file, or the saved 4.0 one when
    // a machine folder exists.
    G().Anforderungsprofil = *readProfile(profileFilePath());
    const ProfilArray before = G().Anforderungsprofil;
    const QByteArray shippedBytes = TestEnv::readBytes(in.shipped);
    // The check returns false with a reason so the save fails; it is cleared right after the click
    // so later calls are not refused.
    if (refuseWrite)
        setReplaceCheck([](QString* why) {
            *why = QStringLiteral("Kein Platz mehr auf dem Gerät");
            return false;
        });

    // With ProfilStreich 2, ProfilUebung 11 and 45 typed into Text1, Command1_Click attempts the
    // save.
    Form24& d = Forms::get<Form24>();
    d.ProfilStreich = 2;
    d.ProfilUebung = 11;
    d.Show();
    d.Text1->setText("45");
    d.Command1_Click();
    setReplaceCheck(nullptr);

    // Exactly one message, opening with the German failure line and naming the machine profile
    // path in native separators.
    QCOMPARE(in.env.messages.size(), 1);
    const QString text = in.env.messages.first().text;
    QVERIFY2(text.startsWith("Das Anforderungsprofil konnte nicht gespeichert werden.\r\n"), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(in.machineProfile())), qPrintable(text));
    // Nothing is lost: the dialog still shows the teacher's value, the profile
    // in use and every file are as they were.
    QVERIFY(d.isVisible());
    QCOMPARE(d.Text1->text(), QString("45"));
    QCOMPARE(G().Anforderungsprofil, before);
    QCOMPARE(TestEnv::readBytes(in.shipped), shippedBytes);
    if (machineFolder)
        QCOMPARE(TestEnv::readBytes(in.machineProfile()), saved);
    else
        QVERIFY(!QFileInfo::exists(in.machineProfile()));
}

QTEST_MAIN(PlacesTest)
#include "tst_places.moc"
