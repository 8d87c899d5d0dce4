#pragma once
// Administration passwords. A password this program stores is an Argon2id
// hash line as libsodium writes it ("$argon2id$v=19$m=..,t=..,p=..$salt$hash").
// Lines of the previous release ("pbkdf2-sha256$<rounds>$<salt>$<hash>",
// base64) are still checked, and older data folders hold the password in
// clear: any line that is not a hash line is the password itself.
//
// A hash line costs what its own parameters say. A line asking for more than
// a few times what this program writes (a crafted Pass.dat) would freeze the
// dialog, so it is never computed: the file counts as damaged.

#include <QByteArray>
#include <QString>

namespace zpb {

// What we write: libsodium's interactive cost (well under a second on an old
// school computer).
constexpr unsigned long long kPasswordOpsLimit = 2;
constexpr unsigned long long kPasswordMemKiB = 65536;
// The previous release's PBKDF2 rounds.
constexpr int kPasswordIterations = 150000;
// How far above our own cost a stored line may go.
constexpr int kPasswordCostFactor = 4;

enum class PasswordLine {
    Clear,      // the password in clear
    Argon2id,   // a hash line within the cost limit
    Pbkdf2,     // a previous-release hash line within the cost limit
    TooCostly,  // a hash line beyond the limit: never matches
};
PasswordLine classifyPasswordLine(const QString& line);

// PBKDF2 with HMAC-SHA256, for the previous release's lines.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

// A new line for Pass.dat: Argon2id with a random salt at our cost. Empty
// when the hashing failed (out of memory).
QString hashPassword(const QString& password);

// True when the line is a hash line (and so not a clear password).
bool isPasswordHash(const QString& line);

// The typed password against a stored line: a hash line is checked by
// hashing (refused when beyond the cost limit), any other line is compared
// as a clear password (letter case counts).
bool verifyPassword(const QString& typed, const QString& storedLine);

// What Pass.dat holds. Only a file that is not there or has no bytes leaves
// the default password in force: a file that exists but cannot be read must
// not open the administration with the default.
struct PasswordFile {
    enum Status { Missing, Empty, Line, Unreadable };
    Status status = Missing;
    QString path;   // as found (letter case resolved)
    QString line;   // the first line (Line)
    QString reason; // why it could not be read (Unreadable)
};
PasswordFile readPasswordFile(const QString& path);

} // namespace zpb
