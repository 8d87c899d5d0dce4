#include "selection/progress.h"

#include "shared/filelock.h"
#include "shared/platform/controls.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/spielerkontrolle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

namespace {

constexpr int kItems = kEpisodes * kSlots * kPlanes; // 441
// An existing record that will not open is tried this often before the
// load gives up (a network folder may be away for a moment).
constexpr int kOpenAttempts = 3;

enum class ReadResult { Ok, Missing, NotOpened, Damaged };

// Where the record was last found, so that the saves of a session open it
// at once by the name it has on disk instead of looking it up again. A
// record gone from there is still noticed: the open fails and the
// letter-case search runs.
struct KnownRecord {
    QString asked;
    QString spelt;
};
KnownRecord g_known;

QString knownSpelling(const QString& path) { return g_known.asked == path ? g_known.spelt : path; }

// What a read found besides the values: where the record lies on disk (or
// would be created) and its permissions.
struct Found {
    QString spelt;
    int mode = -1;
};

ReadResult readRecord(const QString& path, SpielstandArray& out, QByteArray* raw, Found* found = nullptr)
{
    QByteArray bytes;
    bool opened = false;
    QString spelt;
    int mode = -1;
    bool tooLarge = false;
    for (int i = 0; i < kOpenAttempts && !opened; ++i) {
        QString missingAt;
        // Opened whatever its size: a record far too large is damaged, and
        // its beginning is kept with it.
        const int fd = openForReading(knownSpelling(path), kAnySize, &spelt, &missingAt);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                if (found)
                    *found = {missingAt, -1};
                return ReadResult::Missing;
            }
            // Not a record at all: a FIFO, a device, a folder.
            if (isRefusedFile(errno)) {
                if (found)
                    *found = {spelt, -1};
                return ReadResult::Damaged;
            }
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            mode = int(st.st_mode & 07777);
            auto content = readAllFrom(fd, kSmallFileLimit);
            if (!content && errno == EFBIG) {
                bytes.resize(kSmallFileLimit);
                const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
                bytes.resize(std::max<qsizetype>(0, n));
                tooLarge = true;
            } else {
                bytes = content.value_or(QByteArray());
            }
            opened = content.has_value() || tooLarge;
        }
        ::close(fd);
    }
    if (!opened)
        return ReadResult::NotOpened;
    g_known = {path, spelt};
    if (found)
        *found = {spelt, mode};
    if (raw)
        *raw = bytes;
    if (tooLarge)
        return ReadResult::Damaged;

    const QStringList items = splitItems(decode1252(bytes));
    if (items.size() < kItems)
        return ReadResult::Damaged;
    SpielstandArray values{};
    int n = 0;
    for (int s = 0; s < kEpisodes; ++s)
        for (int k = 0; k < kSlots; ++k)
            for (int t = 0; t < kPlanes; ++t) {
                auto number = parseNumber(items[n++]);
                auto value = number ? toInt16(*number) : std::nullopt;
                if (!value)
                    return ReadResult::Damaged;
                values[s][k][t] = *value;
            }
    out = values;
    return ReadResult::Ok;
}

QByteArray recordBytes(const SpielstandArray& a)
{
    QString text;
    text.reserve(kItems * 6);
    for (int s = 0; s < kEpisodes; ++s)
        for (int k = 0; k < kSlots; ++k)
            for (int t = 0; t < kPlanes; ++t) {
                text += printNumber(a[s][k][t]);
                text += QStringLiteral("\r\n");
            }
    return encode1252(text);
}

bool writeRecord(const QString& path, const SpielstandArray& a, QString* error)
{
    return writeFileWhole(path, recordBytes(a), error);
}

void setBase(const SpielstandArray& record)
{
    ProgramState& g = G();
    g.Spielstand = record;
    g.SpielstandGelesen = record;
    g.SpielstandAbgeleitet = record;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString progressRecordPath()
{
    return joinPath(G().Speicherpfad, QStringLiteral("Memo"), G().Klasse + QLatin1Char('_') + G().Spielername + QStringLiteral(".dat"));
}

QString progressRecordCopyPath(const QDateTime& when)
{
    const QString stem = progressRecordPath() + QLatin1Char('.') + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString path = stem + QStringLiteral(".defekt");
    for (int n = 2; QFileInfo::exists(resolvePath(path)); ++n)
        path = stem + QStringLiteral("-%1.defekt").arg(n);
    return path;
}

QString recordResetText(const RecordReset& reset)
{
    const ProgramState& g = G();
    QString text = QString::fromUtf8("Der Spielstand von %1 (%2) war beschädigt und wurde auf den Anfang zurückgesetzt.")
                       .arg(g.Spielername, g.Klasse);
    if (!reset.copy.isEmpty())
        text += QString::fromUtf8("\r\n\r\nDie beschädigte Datei ist aufbewahrt als\r\n") + QDir::toNativeSeparators(reset.copy);
    else
        text += QString::fromUtf8("\r\n\r\nDie Datei war leer.");
    return text;
}

bool SpielstandLaden(QString* error, RecordReset* reset)
{
    const QString path = progressRecordPath();
    SpielstandArray values{};
    QByteArray raw;
    QString copy;
    bool damaged = false;
    Found found;
    switch (readRecord(path, values, &raw, &found)) {
    case ReadResult::Ok:
        setBase(values);
        if (reset)
            *reset = {};
        return true;
    case ReadResult::NotOpened:
        // Overwriting it would lose the child's progress for a passing fault.
        setError(error, QStringLiteral("Der Spielstand %1 kann im Moment nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
        return false;
    case ReadResult::Damaged:
        // Keep the damaged record for the teacher before it is replaced, each
        // under its own name so that a later damage does not overwrite it.
        if (!raw.isEmpty()) {
            copy = progressRecordCopyPath(QDateTime::currentDateTime());
            QString why;
            if (!writeFileWhole(copy, raw, &why)) {
                setError(error, QStringLiteral("Der beschädigte Spielstand %1 konnte nicht gesichert werden: %2").arg(QDir::toNativeSeparators(path), why));
                return false;
            }
        }
        damaged = true;
        break;
    case ReadResult::Missing:
        break;
    }
    QString why;
    // Where the read found it or would create it: no second look.
    const bool written = found.spelt.isEmpty() ? AusgangszustandSchreiben(&why)
                                               : replaceFileWhole(found.spelt, recordBytes(Ausgangszustand()), found.mode, &why);
    if (!written) {
        setError(error, QStringLiteral("Der Spielstand %1 konnte nicht angelegt werden: %2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    if (readRecord(path, values, nullptr) != ReadResult::Ok) {
        setError(error, QStringLiteral("Der Spielstand %1 konnte nicht wieder gelesen werden.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    setBase(values);
    if (reset)
        *reset = RecordReset{damaged, copy};
    return true;
}

namespace {
SpielstandArray mergeRecord(const SpielstandArray& onDisk, const SpielstandArray& read, const SpielstandArray& derived,
                            const SpielstandArray& wanted)
{
    SpielstandArray out = onDisk;
    for (int s = 0; s < kEpisodes; ++s)
        for (int k = 0; k < kSlots; ++k)
            for (int t = 0; t < kPlanes; ++t)
                if (wanted[s][k][t] != derived[s][k][t] || onDisk[s][k][t] == read[s][k][t])
                    out[s][k][t] = wanted[s][k][t];
    return out;
}
} // namespace

void unlockRulesApplied(const SpielstandArray& before)
{
    ProgramState& g = G();
    for (int s = 0; s < kEpisodes; ++s)
        for (int k = 0; k < kSlots; ++k)
            for (int t = 0; t < kPlanes; ++t)
                if (g.Spielstand[s][k][t] != before[s][k][t] && before[s][k][t] == g.SpielstandAbgeleitet[s][k][t])
                    g.SpielstandAbgeleitet[s][k][t] = g.Spielstand[s][k][t];
}

namespace {
SaveOutcome saveMerged(const SpielstandArray& wanted, QString* error)
{
    ProgramState& g = G();
    const QString path = progressRecordPath();
    // The lock beside the name the record has on disk, whatever spelling
    // this session uses; the name as this session last found it.
    const QString file = g_known.asked == path ? g_known.spelt : resolvePath(path);
    SpielstandArray written{};
    bool gone = false;
    QString why;
    const bool ok = withFileLock(
        file,
        [&](QString* e) {
            SpielstandArray onDisk{};
            Found found;
            switch (readRecord(path, onDisk, nullptr, &found)) {
            case ReadResult::Missing:
                gone = true;
                return false;
            case ReadResult::NotOpened:
                setError(e, QStringLiteral("Der Spielstand kann im Moment nicht gelesen werden."));
                return false;
            case ReadResult::Damaged:
                // Nothing on disk to keep: this session's view of the record is all there is.
                onDisk = g.SpielstandGelesen;
                break;
            case ReadResult::Ok:
                break;
            }
            written = mergeRecord(onDisk, g.SpielstandGelesen, g.SpielstandAbgeleitet, wanted);
            return replaceFileWhole(found.spelt, recordBytes(written), found.mode, e);
        },
        &why);
    if (gone) {
        setError(error, recordGoneText());
        return SaveOutcome::RecordGone;
    }
    if (!ok) {
        setError(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
        return SaveOutcome::Failed;
    }
    setBase(written);
    return SaveOutcome::Saved;
}
} // namespace

SaveOutcome SpielstandSpeichern(QString* error) { return saveMerged(G().Spielstand, error); }

SaveOutcome SpielstandZuruecksetzen(QString* error) { return saveMerged(Ausgangszustand(), error); }

bool AusgangszustandSchreiben(QString* error) { return writeRecord(progressRecordPath(), Ausgangszustand(), error); }

void reportSaveFailure(const QString& error)
{
    MsgBox(QStringLiteral("Der Spielstand konnte nicht gespeichert werden.\n\n%1").arg(error), vbExclamation, QStringLiteral("Zappelbuben"));
}

QString recordGoneText()
{
    const ProgramState& g = G();
    return QString::fromUtf8("Der Spielstand von %1 aus der Gruppe: %2 ist nicht mehr vorhanden und wurde nicht wieder angelegt.\r\n\r\n%3")
        .arg(g.Spielername, g.Klasse, QDir::toNativeSeparators(progressRecordPath()));
}

QString recordGoneChildText()
{
    return QString::fromUtf8("Deine Punkte konnten nicht gespeichert werden, weil dein Spielstand gelöscht wurde.\r\n"
                             "Sag bitte deiner Lehrerin oder deinem Lehrer Bescheid.\r\n");
}

} // namespace zpb
