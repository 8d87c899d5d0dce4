// The Debian package as the fixture built it: its checks, its content, and
// the program started from the unpacked package as a pupil's account.
#include "package/packagetools.h"
#include "startup/version.h"

#include <QSettings>

using namespace zpb;
using namespace zpb::test;

// initTestCase unpacks the package once, its files into m_root and its control area into
// m_control; the later tests read those trees, and field() queries the .deb itself.
class PackageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lintianFindsNoError();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void controlFields_data();
    void controlFields();
    void installsTheProgramAndNothingOfTheBuild();
    void maintainerScriptsAndConffiles();
    void noBuildPathInTheProgram();
    void startsFromTheUnpackedPackage_data();
    void startsFromTheUnpackedPackage();

private:
    // The path is empty when the fixture's folder holds no .deb or more than one.
    QString m_deb;
    // The QTemporaryDir removes the scratch folder, unpacked trees included, when the test object
    // goes.
    QTemporaryDir m_scratch{QDir::tempPath() + QStringLiteral("/zpb-package-XXXXXX")};
    QString m_root;
    QString m_control;
    QString field(const QString& name) const;
};

void PackageTest::initTestCase()
{
    m_deb = builtPackage();
    QVERIFY2(!m_deb.isEmpty(), "the fixture built no package");
    QVERIFY(m_scratch.isValid());
    // A pupil's account has to reach the unpacked program.
    QFile::setPermissions(m_scratch.path(), QFile::permissions(m_scratch.path()) | QFile::ReadOther | QFile::ExeOther
                                                | QFile::ReadGroup | QFile::ExeGroup);
    m_root = m_scratch.path() + QStringLiteral("/root");
    m_control = m_scratch.path() + QStringLiteral("/control");
    // -x unpacks the file tree; -e below unpacks the control files, such as conffiles and the
    // maintainer scripts.
    Run x = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(x.code == 0, qPrintable(x.out));
    x = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_deb, m_control});
    QVERIFY2(x.code == 0, qPrintable(x.out));
}

QString PackageTest::field(const QString& name) const
{
    // Output and errors come back together, so an unknown field gives error text, and the
    // containment checks in controlFields then fail.
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, name}).out.trimmed();
}

void PackageTest::lintianFindsNoError()
{
    // Its notes and pedantic tags too, for the hardening ones among them.
    const Run r = run(QStringLiteral("lintian"), {QStringLiteral("--display-info"), QStringLiteral("--pedantic"),
                                                  QStringLiteral("--fail-on"), QStringLiteral("error"), m_deb});
    // The tags left are named in the README; they show here for a look.
    if (!r.out.trimmed().isEmpty())
        qInfo().noquote() << r.out.trimmed();
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("E: ")), qPrintable(r.out));
    // The program is built with Debian's hardening flags.
    QVERIFY2(!r.out.contains(QStringLiteral(" hardening-")), qPrintable(r.out));
}

void PackageTest::desktopEntryIsValid()
{
    const QString entry = m_root + QStringLiteral("/usr/share/applications/example.funkelhaus.zappelbuben.desktop");
    QVERIFY(QFileInfo::exists(entry));
    const Run r = run(QStringLiteral("desktop-file-validate"), {entry});
    // Warnings fail too: the validator has to exit 0 and print nothing.
    QVERIFY2(r.code == 0 && r.out.trimmed().isEmpty(), qPrintable(r.out));
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Whole lines are compared, so "Exec=zappelbuben" must stand alone on its line.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : {QStringLiteral("Exec=zappelbuben"), QStringLiteral("Icon=zappelbuben"),
                                QStringLiteral("Name=Zappelbuben"), QStringLiteral("Categories=Education;Literature;X-Kids;")})
        QVERIFY2(lines.contains(line), qPrintable(line));
    // Exactly one German Comment line is allowed.
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^Comment\\[de\\]=.+"))).size() == 1);
}

void PackageTest::metainfoIsValid()
{
    const QString info = m_root + QStringLiteral("/usr/share/metainfo/example.funkelhaus.zappelbuben.metainfo.xml");
    // --no-net keeps validation offline.
    const Run r = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), info});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QFile f(info);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    QVERIFY(xml.contains(QStringLiteral("<p xml:lang=\"de\">")));
    // The release entry has to carry the program's own version.
    QVERIFY(xml.contains(QStringLiteral("version=\"%1\"").arg(programVersion())));
}

// Every string in a row must appear somewhere in the field's value; Depends is split over two
// rows.
void PackageTest::controlFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("Package") << "Package" << QStringList{"zappelbuben"};
    // The same version as the program's "Impressum".
    QTest::newRow("Version") << "Version" << QStringList{programVersion()};
    QTest::newRow("Depends from the libraries")
        << "Depends" << QStringList{"libqt6widgets6", "libqt6multimedia6", "libsodium23", "libsndfile1", "libpulse0", "libasound2"};
    QTest::newRow("Depends loaded at run time")
        << "Depends" << QStringList{"qt6-translations-l10n", "qt6-image-formats-plugins", "fonts-comic-neue", "libasound2-plugins"};
    QTest::newRow("Recommends") << "Recommends" << QStringList{"pdf-viewer", "cups"};
    // "Handbuch öffnen" finds the PDF viewer through xdg-open.
    QTest::newRow("Recommends to open the manual") << "Recommends" << QStringList{"xdg-utils"};
    QTest::newRow("Section") << "Section" << QStringList{"education"};
}

void PackageTest::controlFields()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    const QString value = field(name);
    for (const QString& part : parts)
        QVERIFY2(value.contains(part), qPrintable(name + QStringLiteral(": ") + value));
}

void PackageTest::installsTheProgramAndNothingOfTheBuild()
{
    const QString data = m_root + QStringLiteral("/usr/share/zappelbuben");
    for (const QString& path :
         {QStringLiteral("/usr/bin/zappelbuben"), QStringLiteral("/usr/share/zappelbuben/Listen/Profil.dat"),
          QStringLiteral("/usr/share/zappelbuben/Handbuch.pdf"), QStringLiteral("/usr/share/zappelbuben/Toene/LT/F1T1.mp3"),
          QStringLiteral("/usr/share/zappelbuben/Bilder/1streich-1.jpg"), QStringLiteral("/etc/zappelbuben/zappelbuben.ini"),
          QStringLiteral("/usr/share/doc/zappelbuben/copyright"), QStringLiteral("/usr/share/doc/zappelbuben/changelog.gz")})
        QVERIFY2(QFileInfo(m_root + path).isFile(), qPrintable(path));
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = m_root + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/zappelbuben.png").arg(n);
        // A missing or unreadable icon loads as a null image, whose size fails the check.
        QVERIFY2(QImage(icon).size() == QSize(n, n), qPrintable(icon));
    }
    // Nothing else: no tests, benchmarks, generator or the generator's stamps.
    QStringList programs = QDir(m_root + QStringLiteral("/usr/bin")).entryList(QDir::Files);
    QCOMPARE(programs, QStringList{QStringLiteral("zappelbuben")});
    // QDir sorts by name, so the lists compare in order; Hidden makes a stray dot-file fail as
    // well.
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"Bilder", "Handbuch.pdf", "Listen", "Toene"}));
    QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"etc", "usr"}));
}

void PackageTest::maintainerScriptsAndConffiles()
{
    QFile conffiles(m_control + QStringLiteral("/conffiles"));
    QVERIFY(conffiles.open(QIODevice::ReadOnly));
    // The .ini is the only conffile.
    QCOMPARE(conffiles.readAll().trimmed(), QByteArray("/etc/zappelbuben/zappelbuben.ini"));
    for (const QString& script : {QStringLiteral("postinst"), QStringLiteral("postrm")}) {
        const QFileInfo f(m_control + QLatin1Char('/') + script);
        QVERIFY2(f.isFile() && f.isExecutable(), qPrintable(script));
        // sh -n only parses the script, so syntax errors show without running anything.
        const Run r = run(QStringLiteral("sh"), {QStringLiteral("-n"), f.filePath()});
        QVERIFY2(r.code == 0, qPrintable(r.out));
    }
}

void PackageTest::noBuildPathInTheProgram()
{
    QFile f(m_root + QStringLiteral("/usr/bin/zappelbuben"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray program = f.readAll();
    // The build and source folders are compiled into the tests, and the program's bytes must
    // contain neither of them.
    for (const QByteArray& path : {QByteArray(ZPB_BUILD_DIR), QByteArray(ZPB_SOURCE_DIR)})
        QVERIFY2(!program.contains(path), path.constData());
}

void PackageTest::startsFromTheUnpackedPackage_data()
{
    QTest::addColumn<bool>("withContent");
    QTest::newRow("as unpacked") << true;
    // The content it reads is the installed one: without the shipped profile
    // the login refuses to start.
    QTest::newRow("without the installed profile") << false;
}

void PackageTest::startsFromTheUnpackedPackage()
{
    QFETCH(bool, withContent);
    const QString shipped = m_root + QStringLiteral("/usr/share/zappelbuben/Listen/Profil.dat");
    const QString aside = shipped + QStringLiteral(".aside");
    if (!withContent)
        QVERIFY(QFile::rename(shipped, aside));
    // The guard puts the profile back even when a QVERIFY below returns early, so the next row
    // finds the unpacked tree whole.
    auto putBack = qScopeGuard([&] {
        if (!withContent)
            QFile::rename(aside, shipped);
    });

    // The workstation's settings under the unpacked /etc name the machine
    // folder: made as the package's installation makes it.
    QTemporaryDir machineParent(QDir::tempPath() + QStringLiteral("/zpb-machine-XXXXXX"));
    // The temporary parent has to be open to others, or the pupil cannot reach the machine folder
    // inside it.
    QFile::setPermissions(machineParent.path(), QFile::permissions(machineParent.path()) | QFile::ReadOther | QFile::ExeOther);
    const QString machine = machineParent.path() + QStringLiteral("/zappelbuben");
    QVERIFY(QDir().mkdir(machine));
    // setgid and writable for all, and in group users when run as root.
    QVERIFY(run(QStringLiteral("chmod"), {QStringLiteral("2777"), machine}).code == 0);
    if (isRoot())
        QVERIFY(run(QStringLiteral("chgrp"), {QStringLiteral("users"), machine}).code == 0);
    const QString ini = m_root + QStringLiteral("/etc/zappelbuben/zappelbuben.ini");
    {
        // QSettings writes the file at latest when it is destroyed at the end of this block,
        // before the program starts.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("Daten/Maschinenordner"), machine);
    }

    Pupil pupil;
    QString log;
    const bool login = reachesLoginWindow(m_root + QStringLiteral("/usr/bin/zappelbuben"), pupil, &log);
    qInfo().noquote() << log;
    // The login window has to appear exactly when the shipped profile is in place.
    QVERIFY2(login == withContent, qPrintable(log));
    if (!withContent)
        return;
    // The settings were the installed ones: the data folder, with the first
    // run's group and child, is in the machine folder they name, not in the
    // pupil's home.
    QVERIFY2(QFileInfo::exists(machine + QStringLiteral("/Daten/Memo")), qPrintable(log));
    QFile groups(machine + QStringLiteral("/Daten/Gruppen.lst"));
    QVERIFY(groups.open(QIODevice::ReadOnly));
    // The first run creates the group list with one group and a CRLF line end.
    QCOMPARE(groups.readAll(), QByteArray("Klasse 1\r\n"));
    QVERIFY(!QFileInfo::exists(pupil.home.path() + QStringLiteral("/.local/share/Funkelhaus")));
}

QTEST_MAIN(PackageTest)
#include "tst_package.moc"
