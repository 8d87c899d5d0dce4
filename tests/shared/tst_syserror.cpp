// The reasons the system gives for failed file operations, in German
// whatever the locale the program runs in.

#include "shared/syserror.h"

#include <QtTest>
#include <cerrno>
#include <clocale>

using namespace zpb;

// Each row gives an errno value and the exact German sentence systemErrorText must return. The
// locale is switched to an English one first, so the expected German text shows that the result
// does not depend on the locale.
class SysErrorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reason_data();
    void reason();
};

void SysErrorTest::initTestCase()
{
    // As on a machine set up in English.
    std::setlocale(LC_ALL, "C.UTF-8");
}

// Several errors share one sentence: EACCES and EPERM give the same text, and six network errors
// give the same text. ETIMEDOUT has a sentence of its own. A number with no known meaning, whether
// positive or negative, yields "Fehler" followed by the number as given: 4711 gives "Fehler 4711".
void SysErrorTest::reason_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("german");
    QTest::newRow("full") << ENOSPC << "Auf dem Datenträger ist kein Platz mehr";
    QTest::newRow("quota") << EDQUOT << "Der zugeteilte Speicherplatz ist aufgebraucht";
    QTest::newRow("read-only") << EROFS << "Der Datenträger ist schreibgeschützt";
    QTest::newRow("no permission") << EACCES << "Keine Berechtigung";
    QTest::newRow("not allowed") << EPERM << "Keine Berechtigung";
    QTest::newRow("missing") << ENOENT << "Die Datei oder der Ordner fehlt";
    QTest::newRow("i/o error") << EIO << "Ein-/Ausgabefehler beim Lesen oder Schreiben";
    const QString gone = "Die Verbindung zum Netzwerkordner ist unterbrochen";
    QTest::newRow("stale share") << ESTALE << gone;
    QTest::newRow("share not connected") << ENOTCONN << gone;
    QTest::newRow("server down") << EHOSTDOWN << gone;
    QTest::newRow("network down") << ENETDOWN << gone;
    QTest::newRow("network unreachable") << ENETUNREACH << gone;
    QTest::newRow("connection reset") << ECONNRESET << gone;
    QTest::newRow("share timed out") << ETIMEDOUT << "Zeitüberschreitung: der Netzwerkordner antwortet nicht";
    QTest::newRow("unknown number") << 4711 << "Fehler 4711";
    QTest::newRow("negative number") << -3 << "Fehler -3";
}

void SysErrorTest::reason()
{
    QFETCH(int, err);
    QFETCH(QString, german);
    // The comparison is exact, so any change of wording or punctuation in the mapping fails here.
    QCOMPARE(systemErrorText(err), german);
}

QTEST_GUILESS_MAIN(SysErrorTest)
#include "tst_syserror.moc"
