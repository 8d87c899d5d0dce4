/*
 * Maps an errno value to a German sentence for messages, with related codes sharing one text.
 */
#include "shared/syserror.h"

#include <cerrno>

namespace zpb {

QString systemErrorText(int err)
{
    // Zero has its own text rather than falling through to the numbered default.
    switch (err) {
    case 0: return QStringLiteral("kein Fehler");
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist kein Platz mehr");
    case EDQUOT: return QStringLiteral("Der zugeteilte Speicherplatz ist aufgebraucht");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt");
    // Both permission codes fall through to one text, so the reader sees no difference between
    // them.
    case EACCES:
    case EPERM: return QStringLiteral("Keine Berechtigung");
    case ENOENT: return QStringLiteral("Die Datei oder der Ordner fehlt");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR: return QStringLiteral("Das ist ein Ordner, keine Datei");
    case EEXIST: return QStringLiteral("Die Datei gibt es schon");
    case ENOTEMPTY: return QStringLiteral("Der Ordner ist nicht leer");
    // EBUSY and ETXTBSY both report a file held in use and share one text.
    case EBUSY:
    case ETXTBSY: return QStringLiteral("Die Datei ist in Gebrauch");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler beim Lesen oder Schreiben");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang");
    case EMFILE:
    case ENFILE: return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM: return QStringLiteral("Der Arbeitsspeicher reicht nicht");
    case ELOOP: return QStringLiteral("Zu viele Verknüpfungen im Pfad");
    case EXDEV: return QStringLiteral("Die Datei liegt auf einem anderen Datenträger");
    case EINVAL: return QStringLiteral("Ungültiges Argument");
    case ETIMEDOUT: return QStringLiteral("Zeitüberschreitung: der Netzwerkordner antwortet nicht");
    // Stale handles, every lost, reset, refused or unreachable connection or network, and a
    // vanished device or address all fall through to one text about the network folder.
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case ENODEV:
    case ENXIO: return QStringLiteral("Die Verbindung zum Netzwerkordner ist unterbrochen");
    // Any code not listed, negative ones included, shows as its number: -5 gives "Fehler -5".
    default: return QStringLiteral("Fehler %1").arg(err);
    }
}

} // namespace zpb
