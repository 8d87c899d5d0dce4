/*
 * Tests how start-up picks its data folder. chooseLocalFolder is checked directly against a
 * machine-wide folder that is usable, missing, a file, read-only or not named. Start then runs the
 * whole splash step to see where G().Lokalordner and G().Speicherpfad end up. ReadOnlyFolder
 * builds the unwritable case for ordinary accounts and for root, StderrCapture collects the one
 * fallback notice, and mode reads permission bits to show the shared folder stays writable for the
 * group. The last test reads the setting that names the machine-wide folder, both from the
 * program's ini file and from the shipped one.
 */
#include "shared/platform/system.h"
#include "shared/settings.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/frmsplash.h"
#include "startup/holepfad.h"
#include "support/fakeplayback.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace zpb;
using zpb::test::FakeAudio;
using zpb::test::TestEnv;

namespace {

// Returns the permission bits, including setuid, setgid and sticky, or -1 when stat fails.
int mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masking with 07777 drops the file-type bits, so the folder with setgid shows as 02775, not
    // as a directory mode.
    return int(st.st_mode & 07777);
}

// A folder this account cannot write into: read-only permissions, or for
// root (who may write anyway) a read-only tmpfs.
struct ReadOnlyFolder {
    QString path;
    bool mounted = false;
    bool make(const QString& p, QString* why)
    {
        path = p;
        QDir().mkpath(p);
        // An ordinary account is blocked by owner and group read plus execute, with no write bit.
        if (::geteuid() != 0)
            return QFile::setPermissions(p, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        QProcess m;
        // Root ignores permission bits, so a 64k tmpfs mounted read-only over the folder is used
        // instead. This needs mount rights, and on failure the tool's stderr becomes the skip
        // reason.
        m.start("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", p});
        // Counts as mounted only if mount finished within ten seconds, exited normally and
        // returned 0.
        mounted = m.waitForFinished(10000) && m.exitStatus() == QProcess::NormalExit && m.exitCode() == 0;
        if (!mounted)
            *why = QString::fromLocal8Bit(m.readAllStandardError()).trimmed();
        return mounted;
    }
    ~ReadOnlyFolder()
    {
        // Undoes whichever way make took: it unmounts the tmpfs, or gives the owner write access
        // back.
        if (mounted)
            QProcess::execute("umount", {path});
        else if (!path.isEmpty())
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// What the program writes to stderr while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        // Flushing first sends earlier buffered output to the real stderr, not into the capture.
        std::fflush(stderr);
        // Keeps a copy of descriptor 2 so lines() can put the real stderr back.
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    // Ends the capture: it restores descriptor 2, reads the temporary file from its start and
    // splits it into lines, skipping empty ones. Afterwards m_saved is -1 and m_file is closed.
    QStringList lines()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
        std::rewind(m_file);
        QByteArray all;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
            all.append(buf, qsizetype(n));
        std::fclose(m_file);
        m_file = nullptr;
        return QString::fromLocal8Bit(all).split('\n', Qt::SkipEmptyParts);
    }
    ~StderrCapture()
    {
        // If lines() was never called, the destructor still puts stderr back.
        if (m_saved >= 0)
            lines();
    }

private:
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// The start-up step up to the data folder, with the machine-wide folder the
// settings name.
struct Start {
    TestEnv env;
    FakeAudio audio;
    // The umask from before the test, restored by the destructor.
    mode_t umaskBefore;
    Start()
    {
        // A umask of 022 would clear group write on new files. Group-writable results therefore
        // come from the program itself, not from a lenient inherited umask.
        umaskBefore = ::umask(022);
        audio.install();
        // Both globals are cleared so that only run() can fill them.
        G().Lokalordner.clear();
        G().Speicherpfad.clear();
    }
    ~Start() { ::umask(umaskBefore); }
    // Shows the splash window and fires its Timer3 step directly, which runs start-up as far as
    // the data folder.
    void run()
    {
        frmSplash& s = Forms::get<frmSplash>();
        s.Show();
        s.Timer3_Timer();
    }
};

} // namespace

class LokalordnerTest : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void machineFolderSharedWithTheGroup();
    void fallbackSaysWhyOnce();
    void settingNamesTheFolder();
};

void LokalordnerTest::choice_data()
{
    // With machineWide false, the folder is expected to be the per-user base plus two fixed folder
    // levels.
    QTest::addColumn<QString>("machine"); // "-" for none named
    QTest::addColumn<bool>("machineWide");
    QTest::addColumn<QString>("reason");
    QTest::newRow("usable") << "maschine" << true << "";
    // A trailing slash still yields root + "/maschine" as the chosen folder, with no slash at the
    // end.
    QTest::newRow("usable, trailing slash") << "maschine/" << true << "";
    QTest::newRow("missing") << "fehlt" << false << "der gemeinsame Datenordner ROOT/fehlt fehlt";
    QTest::newRow("a file") << "datei" << false << "der gemeinsame Datenordner ROOT/datei ist kein Ordner";
    QTest::newRow("not writable") << "nurlesen" << false
                                  << "der gemeinsame Datenordner ROOT/nurlesen ist für dieses Konto nicht beschreibbar";
    // "-" turns into an empty path at the call. The "Maschinenordner=" row of
    // settingNamesTheFolder produces the same empty path.
    QTest::newRow("none named") << "-" << false << "kein gemeinsamer Datenordner eingestellt";
}

void LokalordnerTest::choice()
{
    QFETCH(QString, machine);
    QFETCH(bool, machineWide);
    QFETCH(QString, reason);
    TestEnv env;
    const QString root = env.root.path();
    QDir().mkpath(root + "/maschine");
    TestEnv::writeBytes(root + "/datei", "x");
    ReadOnlyFolder readOnly;
    // Only the read-only row needs the folder made. If neither permissions nor a mount can make
    // it, the row is skipped, not failed.
    if (machine == "nurlesen") {
        QString why;
        if (!readOnly.make(root + "/nurlesen", &why))
            QSKIP(qPrintable("no read-only folder can be made here: " + why));
    }
    const LocalFolderChoice c = chooseLocalFolder(machine == "-" ? QString() : root + "/" + machine, "/home/kind/.local/share");
    QCOMPARE(c.machineWide, machineWide);
    // ROOT in the expected reason stands for this run's temporary root path.
    QCOMPARE(c.reason, QString(reason).replace("ROOT", root));
    QCOMPARE(c.folder, machineWide ? root + "/maschine" : QString("/home/kind/.local/share/Funkelhaus/Zappelbuben"));
}

void LokalordnerTest::machineFolderSharedWithTheGroup()
{
    Start st;
    // As the administrator makes it: group-writable with the setgid bit.
    const QString machine = st.env.root.path() + "/var/lib/zappelbuben";
    QDir().mkpath(machine);
    // 02775 means group rwx plus setgid, so new entries inherit the folder's group.
    QVERIFY(::chmod(QFile::encodeName(machine).constData(), 02775) == 0);
    st.env.folders.machine = machine;
    st.run();

    QCOMPARE(G().Lokalordner, machine);
    QCOMPARE(G().Speicherpfad, machine + "/Daten");
    // The first run fills the machine folder with one group.
    QCOMPARE(TestEnv::readBytes(machine + "/Daten/Gruppen.lst"), QByteArray("Klasse 1\r\n"));
    // The per-user folder is not touched.
    QVERIFY(!QFileInfo::exists(st.env.localDir + "/Daten"));
    // Folders and files made now and later are writable for the group.
    for (const QString& folder : {QString("/Daten"), QString("/Daten/Memo"), QString("/Daten/Sound/S3")})
        QVERIFY2((mode(machine + folder) & 070) == 070, qPrintable(folder + QString(" %1").arg(mode(machine + folder), 0, 8)));
    for (const QString& file : {QString("/Daten/Gruppen.lst"), QString("/Daten/Klasse 1.txt"), QString("/Daten/Anmeldung.dat")})
        QVERIFY2((mode(machine + file) & 060) == 060, qPrintable(file + QString(" %1").arg(mode(machine + file), 0, 8)));
    // Files written later through writeLines and createExclusive must also come out writable for
    // the group under umask 022.
    QVERIFY(writeLines(machine + "/Daten/Memo/Klasse 1_Jeppo.dat", {"1"}));
    QCOMPARE(mode(machine + "/Daten/Memo/Klasse 1_Jeppo.dat") & 060, 060);
    QVERIFY(createExclusive(machine + "/Daten/Memo/Klasse 1_Jeppo.ply", "x\r\n"));
    QCOMPARE(mode(machine + "/Daten/Memo/Klasse 1_Jeppo.ply") & 060, 060);
}

void LokalordnerTest::fallbackSaysWhyOnce()
{
    Start st;
    // The machine folder is named but never made, so the missing reason applies.
    const QString machine = st.env.root.path() + "/var/lib/zappelbuben";
    st.env.folders.machine = machine;
    StderrCapture err;
    st.run();
    const QStringList lines = err.lines();
    QCOMPARE(G().Lokalordner, st.env.localDir);
    QCOMPARE(G().Speicherpfad, st.env.dataDir);
    QVERIFY(QFileInfo(st.env.dataDir + "/Memo").isDir()); // the first run as before
    // Exactly one stderr line: the reason, then the per-user folder used in its place.
    QCOMPARE(lines, QStringList{"Zappelbuben: der gemeinsame Datenordner " + machine
                                + " fehlt; verwendet wird der eigene Ordner " + st.env.localDir});
    // Falling back does not create the missing machine folder.
    QVERIFY(!QFileInfo::exists(machine));
}

void LokalordnerTest::settingNamesTheFolder()
{
    TestEnv env;
    // With no ini file in programDir, the lookup gives /var/lib/zappelbuben.
    setFolders(nullptr); // the real lookup, which reads the settings
    QCOMPARE(folders().machineDataFolder(), QString("/var/lib/zappelbuben"));
    TestEnv::writeBytes(env.programDir + "/zappelbuben.ini", "[Daten]\r\nMaschinenordner=/srv/schule/zappelbuben\r\n");
    QCOMPARE(folders().machineDataFolder(), QString("/srv/schule/zappelbuben"));
    TestEnv::writeBytes(env.programDir + "/zappelbuben.ini", "[Daten]\r\nMaschinenordner=\r\n");
    // An empty value gives an empty path, which chooseLocalFolder reports as no folder named.
    QCOMPARE(folders().machineDataFolder(), QString());
    // The shipped file names the default.
    QFile::copy(ZPB_SOURCE_DIR "/config/zappelbuben.ini", env.programDir + "/shipped.ini");
    QSettings shipped(env.programDir + "/shipped.ini", QSettings::IniFormat);
    QCOMPARE(shipped.value("Daten/Maschinenordner").toString(), QString("/var/lib/zappelbuben"));
}

QTEST_MAIN(LokalordnerTest)
#include "tst_lokalordner.moc"
