// The package installed for real with apt, as an administrator installs it
// on a workstation, then removed and purged. Only as root on a machine with
// no /var/lib/zappelbuben yet (CI); it leaves the machine as it found it.
#include "admin/profile.h"
#include "package/packagetools.h"
#include "shared/childfiles.h"
#include "shared/places.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <sys/stat.h>

using namespace zpb;
using namespace zpb::test;

namespace {
const QString kMachine = QStringLiteral("/var/lib/zappelbuben");

Run apt(const QStringList& args)
{
    return run(QStringLiteral("apt-get"), QStringList{QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=900"),
                                                      QStringLiteral("-y"), QStringLiteral("-q")}
                                              + args);
}

bool installed()
{
    const Run r = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("zappelbuben")});
    return r.code == 0 && !r.out.contains(QStringLiteral("not-installed")) && !r.out.trimmed().isEmpty();
}
} // namespace

class InstallTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installRemovePurge();
    void cleanupTestCase();

private:
    bool m_mayClean = false;
};

void InstallTest::initTestCase()
{
    if (!isRoot())
        QSKIP("installs a package for real: runs only as root (as in CI)");
    if (QFileInfo::exists(kMachine) || QFileInfo(kMachine).isSymLink())
        QSKIP("/var/lib/zappelbuben exists on this machine: its data is not a test's to touch");
    if (installed() || QFileInfo::exists(QStringLiteral("/etc/zappelbuben")))
        QSKIP("zappelbuben is installed on this machine already");
    QVERIFY2(!builtPackage().isEmpty(), "the fixture built no package");
    m_mayClean = true;
}

void InstallTest::installRemovePurge()
{
    qputenv("DEBIAN_FRONTEND", "noninteractive");
    // The dependencies are there already (scripts/deps.sh); the recommended
    // PDF viewer and print system are not this test's to bring.
    Run r = apt({QStringLiteral("install"), QStringLiteral("--no-install-recommends"), builtPackage()});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(installed());

    // The shared folder: group users, setgid, 2775.
    struct stat st {};
    QVERIFY(::stat("/var/lib/zappelbuben", &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode_t(02775));
    QCOMPARE(st.st_gid, gid_t(100));
    QCOMPARE(st.st_uid, uid_t(0));

    // A pupil starts the program from the menu: the installed one, on the
    // machine folder named in /etc.
    {
        Pupil pupil;
        QString log;
        QVERIFY2(reachesLoginWindow(QStringLiteral("/usr/bin/zappelbuben"), pupil, &log), qPrintable(log));
        QVERIFY2(QFileInfo(kMachine + QStringLiteral("/Daten/Gruppen.lst")).isFile(), qPrintable(log));
        QVERIFY(!QFileInfo::exists(pupil.home.path() + QStringLiteral("/.local/share/Funkelhaus")));
    }

    // "Profil erstellen" of the installed program saves into the machine
    // folder; its next start reads it.
    resetState();
    usePlaces(findProgramPlaces(QStringLiteral("/usr/bin")));
    QVERIFY(G().ProfilImMaschinenordner);
    const ProfilArray shipped = *readProfile(profileFilePath());
    ProfilArray edited = shipped;
    edited[2][11][0] = 45.0f;
    QString why;
    QVERIFY2(writeProfile(edited, &why), qPrintable(why));
    QVERIFY(QFileInfo(kMachine + QStringLiteral("/Profil.dat")).isFile());
    resetState();
    usePlaces(findProgramPlaces(QStringLiteral("/usr/bin")));
    QCOMPARE(profileFilePath(), kMachine + QStringLiteral("/Profil.dat"));
    QCOMPARE(readProfile(profileFilePath()), std::optional(edited));
    QCOMPARE(readProfile(shippedProfilePath()), std::optional(shipped));

    // Removing keeps every child's data.
    const QString record = ChildFiles(kMachine + QStringLiteral("/Daten"), QStringLiteral("Klasse 1"), QStringLiteral("Jeppo")).record();
    const QByteArray recordBytes = QByteArray("7 \r\n").repeated(20);
    QVERIFY(writeFileWhole(record, recordBytes));
    r = apt({QStringLiteral("remove"), QStringLiteral("zappelbuben")});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/bin/zappelbuben")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/zappelbuben")));
    QFile kept(record);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), recordBytes);
    QVERIFY(QFileInfo::exists(kMachine + QStringLiteral("/Profil.dat")));

    // Purging keeps the folder while anything is in it, then takes it.
    r = apt({QStringLiteral("purge"), QStringLiteral("zappelbuben")});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    QVERIFY(QFileInfo(record).isFile());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/zappelbuben")));
    QVERIFY(QDir(kMachine).removeRecursively() || !QFileInfo::exists(kMachine));
    QVERIFY(QDir().mkdir(kMachine));
    r = apt({QStringLiteral("install"), QStringLiteral("--no-install-recommends"), builtPackage()});
    QVERIFY2(r.code == 0, qPrintable(r.out));
    r = apt({QStringLiteral("purge"), QStringLiteral("zappelbuben")});
    QVERIFY2(r.code == 0, qPrintable(r.out));

    // The machine as it was.
    QVERIFY(!installed());
    for (const QString& path : {kMachine, QStringLiteral("/etc/zappelbuben"), QStringLiteral("/usr/bin/zappelbuben"),
                                QStringLiteral("/usr/share/zappelbuben"), QStringLiteral("/usr/share/doc/zappelbuben"),
                                QStringLiteral("/usr/share/applications/example.funkelhaus.zappelbuben.desktop"),
                                QStringLiteral("/usr/share/icons/hicolor/256x256/apps/zappelbuben.png")})
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
}

void InstallTest::cleanupTestCase()
{
    // Whatever failed above: no package, no machine folder of ours is left.
    if (!m_mayClean)
        return;
    if (installed())
        apt({QStringLiteral("purge"), QStringLiteral("zappelbuben")});
    QDir(kMachine).removeRecursively();
    QDir(QStringLiteral("/etc/zappelbuben")).removeRecursively();
}

QTEST_MAIN(InstallTest)
#include "tst_install.moc"
