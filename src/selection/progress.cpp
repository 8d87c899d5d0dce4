#include "selection/progress.h"

#include "shared/childfiles.h"
#include "shared/lock/filelock.h"
#include "shared/platform/controls.h"
#include "shared/platform/filejob.h"
#include "shared/state.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

namespace {
// Overwriting a record that cannot be read now would lose the child's
// progress for a passing fault.
QString notReadableNowText(const QString& path)
{
    return QStringLiteral("Der Spielstand %1 kann im Moment nicht gelesen werden.").arg(QDir::toNativeSeparators(path));
}

constexpr int kItems = kEpisodes * kSlots * kPlanes; // 441
// An existing record that will not open is tried this often before the
// load gives up (a network folder may be away for a moment).
constexpr int kOpenAttempts = 3;

enum class ReadResult { Ok, Missing, NotOpened, Damaged };

// Where the record was last found, so that the saves of a session open it
// at once by the name it has on disk instead of looking it up again. A
// record gone from there is still noticed: the open fails and the
// letter-case search runs. Saves run on threads of their own: it is
// guarded.
struct KnownRecord {
    QString asked;
    QString spelt;
};
std::mutex g_knownMutex;
KnownRecord g_known;

void setKnown(const QString& asked, const QString& spelt)
{
    const std::lock_guard<std::mutex> hold(g_knownMutex);
    g_known = {asked, spelt};
}

// The name the record `path` was last found under; `otherwise` when unknown.
QString knownSpelling(const QString& path, const QString& otherwise)
{
    const std::lock_guard<std::mutex> hold(g_knownMutex);
    return g_known.asked == path ? g_known.spelt : otherwise;
}

QString knownSpelling(const QString& path) { return knownSpelling(path, path); }

// What a read found besides the values: where the record lies on disk (or
// would be created) and its permissions.
struct Found {
    QString spelt;
    int mode = -1;
};

// A dot of the grid; every other cell is only carried through the file.
bool isDotCell(int s, int k, int t) { return t == 0 && (s == 0 || k < 15 || k == 20); }

// The record's values when it holds exactly 441 numbers, each one the
// program writes into its cell: a dot 0, 1 or 2; a carried cell only ever
// gets the starting state's 0 or 1.
std::optional<SpielstandArray> parseRecord(const QByteArray& bytes)
{
    const QStringList items = splitItems(decode1252(bytes));
    if (items.size() != kItems)
        return std::nullopt;
    SpielstandArray values{};
    int n = 0;
    for (int s = 0; s < kEpisodes; ++s)
        for (int k = 0; k < kSlots; ++k)
            for (int t = 0; t < kPlanes; ++t) {
                const auto number = parseNumber(items[n++]);
                if (!number || *number != std::floor(*number) || *number < 0 || *number > (isDotCell(s, k, t) ? 2 : 1))
                    return std::nullopt;
                values[s][k][t] = int16_t(*number);
            }
    return values;
}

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
    setKnown(path, spelt);
    if (found)
        *found = {spelt, mode};
    if (raw)
        *raw = bytes;
    if (tooLarge)
        return ReadResult::Damaged;

    const auto parsed = parseRecord(bytes);
    if (!parsed)
        return ReadResult::Damaged;
    out = *parsed;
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

// A write the data folder failed (full, read-only, not answering) names
// that fault as a refused lock does. Only where the writer's reason is the
// system's own: a lock taken meanwhile or a short write say what happened.
QString withFolderFault(const QString& text, const QString& why, int err)
{
    const QString advice = why == systemErrorText(err) ? folderFaultAdvice(err) : QString();
    return advice.isEmpty() ? text : text + QStringLiteral(". ") + advice;
}

} // namespace

QString progressRecordPath()
{
    return ChildFiles::current().record();
}

namespace {
QString copyPathOf(const QString& record, const QDateTime& when)
{
    const QString stem = record + QLatin1Char('.') + when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString path = stem + QStringLiteral(".defekt");
    for (int n = 2; QFileInfo::exists(resolvePath(path)); ++n)
        path = stem + QStringLiteral("-%1.defekt").arg(n);
    return path;
}
} // namespace

QString progressRecordCopyPath(const QDateTime& when) { return copyPathOf(progressRecordPath(), when); }

namespace {
// The teacher's line on where the damaged record is kept.
QString whereTheCopyIs(const RecordReset& kept)
{
    if (kept.copy.isEmpty())
        return QString::fromUtf8("\r\n\r\nDie Datei war leer.");
    return QString::fromUtf8("\r\n\r\nDie beschädigte Datei ist aufbewahrt als\r\n") + QDir::toNativeSeparators(kept.copy);
}
} // namespace

QString recordResetText(const RecordReset& reset)
{
    const ProgramState& g = G();
    return QString::fromUtf8("Der Spielstand von %1 (%2) war beschädigt und wurde auf den Anfang zurückgesetzt.")
               .arg(g.Spielername, g.Klasse)
         + whereTheCopyIs(reset);
}

bool recordBytesDamaged(const QByteArray& bytes) { return !parseRecord(bytes).has_value(); }

namespace {
// The short lock lies beside the name the record has on disk, whatever
// spelling this session uses; the name as this session last found it.
QString lockedFile(const QString& path)
{
    const QString known = knownSpelling(path, QString());
    return known.isEmpty() ? resolvePath(path) : known;
}

// Keeps a damaged record for the teacher before it is written over, each
// under its own name so that a later damage does not overwrite it. Nothing
// to keep of an empty one.
bool keepDamaged(const QString& record, const QByteArray& raw, RecordReset* kept, QString* error)
{
    *kept = {true, {}};
    if (raw.isEmpty())
        return true;
    const QString copy = copyPathOf(record, QDateTime::currentDateTime());
    QString why;
    if (!writeFileWhole(copy, raw, &why)) {
        const int err = errno;
        setError(error, withFolderFault(QStringLiteral("Der beschädigte Spielstand %1 konnte nicht gesichert werden: %2")
                                            .arg(QDir::toNativeSeparators(record), why),
                                        why, err));
        return false;
    }
    kept->copy = copy;
    return true;
}

// The load with the lock held: read, and when the record is missing or
// damaged write the starting state over it.
bool loadHeld(const QString& path, QString* error, RecordReset* reset)
{
    SpielstandArray values{};
    QByteArray raw;
    RecordReset kept;
    Found found;
    switch (readRecord(path, values, &raw, &found)) {
    case ReadResult::Ok:
        setBase(values);
        return true;
    case ReadResult::NotOpened:
        setError(error, notReadableNowText(path));
        return false;
    case ReadResult::Damaged:
        if (!keepDamaged(path, raw, &kept, error))
            return false;
        break;
    case ReadResult::Missing:
        break;
    }
    QString why;
    // Where the read found it or would create it: no second look.
    const bool written = found.spelt.isEmpty() ? AusgangszustandSchreiben(&why)
                                               : replaceFileWhole(found.spelt, recordBytes(Ausgangszustand()), found.mode, &why);
    if (!written) {
        const int err = errno;
        setError(error, withFolderFault(QStringLiteral("Der Spielstand %1 konnte nicht angelegt werden: %2")
                                            .arg(QDir::toNativeSeparators(path), why),
                                        why, err));
        return false;
    }
    if (readRecord(path, values, nullptr) != ReadResult::Ok) {
        setError(error, QStringLiteral("Der Spielstand %1 konnte nicht wieder gelesen werden.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    setBase(values);
    if (reset)
        *reset = kept;
    return true;
}
} // namespace

bool SpielstandLaden(QString* error, RecordReset* reset, const UnderRecordLock& first)
{
    const QString path = progressRecordPath();
    if (reset)
        *reset = {};
    if (!first) {
        // A sound record is only read: no lock needed.
        SpielstandArray values{};
        switch (readRecord(path, values, nullptr)) {
        case ReadResult::Ok:
            setBase(values);
            return true;
        case ReadResult::NotOpened:
            setError(error, notReadableNowText(path));
            return false;
        case ReadResult::Missing:
        case ReadResult::Damaged:
            break; // written: looked at again under the lock
        }
    }
    return withFileLock(
        lockedFile(path), [&](QString* e) { return (!first || first(e)) && loadHeld(path, e, reset); }, error);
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
// A save as it is handed to its thread: what it needs of the program state,
// taken when it was asked for.
struct SaveJob {
    QString path;
    SpielstandArray wanted{};  // merged onto the record on disk, or written whole
    bool whole = false;
    SpielstandArray read{};    // SpielstandGelesen
    SpielstandArray derived{}; // SpielstandAbgeleitet
};

struct SaveDone {
    SaveOutcome outcome = SaveOutcome::Failed;
    QString why;
    RecordReset kept;
    SpielstandArray written{};
};

// The whole save under the record's lock: lock, read, merge, write, release.
// Touches no program state, so that it can run off the GUI thread.
SaveDone saveRecord(const SaveJob& job, const UnderRecordLock& mayWrite)
{
    SaveDone done;
    bool gone = false;
    QString why;
    int writeErr = 0; // the write's own failure; a refused lock names its cause itself
    const bool ok = withFileLock(
        lockedFile(job.path),
        [&](QString* e) {
            SpielstandArray onDisk{};
            QByteArray raw;
            Found found;
            bool isDamaged = false;
            switch (readRecord(job.path, onDisk, &raw, &found)) {
            case ReadResult::Missing:
                gone = true;
                return false;
            case ReadResult::NotOpened:
                setError(e, QStringLiteral("Der Spielstand kann im Moment nicht gelesen werden."));
                return false;
            case ReadResult::Damaged:
                // Nothing on disk to merge with: this session's view of the record is all there is.
                onDisk = job.read;
                isDamaged = true;
                break;
            case ReadResult::Ok:
                break;
            }
            if (mayWrite && !mayWrite(e))
                return false;
            if (isDamaged && !keepDamaged(job.path, raw, &done.kept, e))
                return false;
            done.written = job.whole ? job.wanted : mergeRecord(onDisk, job.read, job.derived, job.wanted);
            if (replaceFileWhole(found.spelt, recordBytes(done.written), found.mode, e))
                return true;
            writeErr = errno;
            return false;
        },
        &why);
    if (gone)
        done.outcome = SaveOutcome::RecordGone;
    else if (!ok)
        done.why = withFolderFault(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(job.path), why), why, writeErr);
    else
        done.outcome = SaveOutcome::Saved;
    return done;
}

SaveOutcome saveHeld(const SpielstandArray& wanted, bool whole, const UnderRecordLock& mayWrite, QString* error,
                     RecordReset* damaged)
{
    const ProgramState& g = G();
    const SaveJob job{progressRecordPath(), wanted, whole, g.SpielstandGelesen, g.SpielstandAbgeleitet};
    // A slow share must not freeze the window.
    const SaveDone done = runFileJob([&] { return saveRecord(job, mayWrite); });
    switch (done.outcome) {
    case SaveOutcome::RecordGone:
        setError(error, recordGoneText());
        break;
    case SaveOutcome::Failed:
        setError(error, done.why);
        break;
    case SaveOutcome::Saved:
        setBase(done.written);
        if (damaged)
            *damaged = done.kept;
        break;
    }
    return done.outcome;
}
} // namespace

SaveOutcome SpielstandSpeichern(QString* error, const UnderRecordLock& mayWrite, RecordReset* damaged)
{
    return saveHeld(G().Spielstand, false, mayWrite, error, damaged);
}

SaveOutcome SpielstandZuruecksetzen(QString* error, const UnderRecordLock& mayWrite, RecordReset* damaged)
{
    return saveHeld(Ausgangszustand(), true, mayWrite, error, damaged);
}

bool AusgangszustandSchreiben(QString* error) { return writeRecord(progressRecordPath(), Ausgangszustand(), error); }

QString recordDamagedAtSaveText(const RecordReset& damaged)
{
    const ProgramState& g = G();
    return QString::fromUtf8("Der Spielstand von %1 (%2) war beschädigt. Er wurde mit dem Stand dieser Sitzung neu gespeichert.")
               .arg(g.Spielername, g.Klasse)
         + whereTheCopyIs(damaged);
}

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
