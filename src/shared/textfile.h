#pragma once
// The one-item-per-line text files of the program and its data folder:
// Windows-1252, CR LF, numbers in the runtime's print format.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>

#include "shared/tempname.h"

namespace zpb {

QString decode1252(const QByteArray& bytes);
QByteArray encode1252(const QString& text);
// True when every character of the text exists in Windows-1252.
bool fitsIn1252(const QString& text);

// The exact path when it exists, else the first entry that matches it
// without regard to letter case, component by component. A missing file in
// a folder that is found keeps its name in that folder's spelling (so a
// writer creates it there); a missing folder leaves the path as it is.
QString resolvePath(const QString& path);

// While one lives on a thread, each folder's spelling found by the
// letter-case search is kept: an operation (a login, a poll's tick) asks the
// data folder once per folder, not once per file. Scopes nest; the
// outermost one forgets at its end, since other workstations may rename.
class LookupScope {
public:
    LookupScope();
    ~LookupScope();
    LookupScope(const LookupScope&) = delete;
    LookupScope& operator=(const LookupScope&) = delete;
};

// How many folders the letter-case search has listed so far (all threads).
long long caseSearchListings();

// The most a reader takes of a file of each kind, far above any real one;
// a file beyond it counts as damaged, like one that does not parse.
// A progress record, a lock line, Anmeldung.dat, Pass.dat, ZpbNet.dat:
inline constexpr qint64 kSmallFileLimit = 64 * 1024;
// A names file, Gruppen.lst:
inline constexpr qint64 kListFileLimit = 1024 * 1024;
// Profil.dat, the texts and pages of the program folder (the largest shipped
// file has 4,120 bytes; ten times that, rounded up):
inline constexpr qint64 kContentFileLimit = 64 * 1024;
// A sound: decoded a little at a time, never held whole.
inline constexpr qint64 kAnySize = std::numeric_limits<qint64>::max();

// Opens a file for reading as it is asked for and only when that fails
// looks for it without regard to letter case. The open never blocks (a FIFO
// or a device in a shared folder), and only a regular file of at most
// `limit` bytes is taken, also behind a link. -1 with errno set when it
// cannot be opened: EINVAL for what is not a regular file, EFBIG for one
// over the limit (see isRefusedFile). `opened` gets the path that was
// opened (or refused). For a missing file `missingAt` gets where a writer would create it
// (in its folder's spelling), so that creating it asks nothing more.
int openForReading(const QString& path, qint64 limit, QString* opened = nullptr, QString* missingAt = nullptr);
// The same for a path taken as it is spelt (no letter-case search).
int openExact(const QString& path, qint64 limit);
// True for the errno of a file refused as not what its kind can be: not a
// regular file, or over its limit.
bool isRefusedFile(int error);
// Why a file cannot be read, for a message: the refusal in words, else the
// system's reason.
QString readFailureText(int error);
// Everything left to read from an open file (possibly empty); nothing on a
// read error or when there is more than `limit` (errno EFBIG). The
// descriptor stays open.
std::optional<QByteArray> readAllFrom(int fd, qint64 limit);
// The whole content of a file (possibly empty); nothing when it cannot be
// read or is refused. `opened` as for openForReading.
std::optional<QByteArray> readFile(const QString& path, qint64 limit, QString* opened = nullptr);

// Lines as they stand (not trimmed, empty lines kept); CR LF, LF and CR end a
// line; a final line end adds no line. Missing, unreadable and empty files
// give nothing.
std::optional<QStringList> readLines(const QString& path, qint64 limit = kContentFileLimit);
// Splits already read text the same way (no failure for empty text).
QStringList splitLines(const QString& text);

// Items of already read text, separated by commas and line ends.
QStringList splitItems(const QString& text);
// The items of a file as read with comma-and-line-end separation:
// blanks around an item are dropped, empty lines are skipped.
std::optional<QStringList> readItems(const QString& path, qint64 limit = kContentFileLimit);
// The first `count` items as numbers; a shortfall or a non-number fails,
// extra items are ignored.
std::optional<QList<double>> readNumbers(const QString& path, int count, qint64 limit = kContentFileLimit);
std::optional<double> parseNumber(const QString& item);
// Nearest whole number, halves to even, within -32768..32767.
std::optional<int16_t> toInt16(double value);
// Halves to even, like the runtime's rounding.
long long roundHalfEven(double value);

// " 1 ", "-1 ", " 2.5 ": sign place, digits, trailing blank.
QString printNumber(double value, int significantDigits = 7);

// Replaces the whole file through a temporary file beside it and a rename;
// the data is on the disk (synced, size checked) before the rename, and the
// folder is synced after it. A failure (full disk, read-only or vanished
// folder) leaves the old file as it was and returns false with a reason.
// The file is looked up once (its spelling and permissions).
bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same for a file the caller has just opened or looked up: `target` as
// it is spelt on disk, `mode` the permissions it keeps (-1 for a new file).
// Asks the folder nothing but the write itself.
bool replaceFileWhole(const QString& target, const QByteArray& bytes, int mode, QString* error = nullptr);
// writeFileWhole() for a file on this workstation's own disk, not in the
// data folder: no short lock of the share is asked for, no fault of the
// share injected.
bool writeLocalFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// One line per entry, each ended by CR LF, in Windows-1252.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);
bool writeNumbers(const QString& path, const QList<double>& numbers, QString* error = nullptr);

// A temporary file an interrupted write left beside any data file (.dat,
// .txt, .lst, .wav; see isWriteLitterOf()), letter case ignored; also every
// file of the lock code but the locks themselves, as lockFileName() tells
// them: break locks and what lies aside.
bool isWriteLitter(const QString& name);
// Asked by the sweep about litter a minute old or more: true keeps it (the
// locks keep what a running process may still need).
using LitterKeep = bool (*)(const QString& path, qint64 ageSeconds);
void setLitterKeep(LitterKeep keep);

// The file server's clock in the folder of `beside`, in ms since the epoch:
// the time the server gave the last file this program wrote there, carried
// forward by this computer's steady clock, so that this computer's own time
// (minutes wrong on some workstations) plays no part. When nothing was
// written there for half a minute, a small file "<beside>.XXXXXX" is written
// and removed to ask. Nothing when the folder cannot be written.
std::optional<qint64> shareNowMs(const QString& beside);

// Asked on the writing thread right before a whole-file write makes its new
// content visible (the rename). False cancels the write: the old file stays,
// the temporary file goes, and the reason is the write's error. The locks
// set it, so that a holder whose lock was taken from it writes nothing.
using ReplaceCheck = bool (*)(QString* why);
void setReplaceCheck(ReplaceCheck check);

// Deletes a file, as named or else in another letter case. True when it is
// gone afterwards (also when it was missing); false with a reason when it
// could not be deleted or its folder is unreachable.
bool removeFile(const QString& path, QString* error = nullptr);

// Creates the file only when it does not exist yet (no second creator wins)
// and writes it whole (synced, size checked). When writing fails the file is
// removed again and false returned with a reason; when it exists already,
// false too (it is then still there). errno tells which (EEXIST: there).
// Faults are injected as for `faultsAs` when given (a file made to take
// another's name).
bool createExclusive(const QString& path, const QByteArray& bytes, QString* error = nullptr, const QString& faultsAs = {});

// A group or child name that may become part of a file name: no path
// separators, no "..", no control characters, nothing outside Windows-1252,
// none of \ / : * ? < > | and the double quote.
bool isSafeName(const QString& name);

// Joins parts with "/" (no doubled separators).
QString joinPath(const QString& a, const QString& b);
template <typename... Rest>
QString joinPath(const QString& a, const QString& b, const Rest&... rest)
{
    return joinPath(joinPath(a, b), rest...);
}

} // namespace zpb
