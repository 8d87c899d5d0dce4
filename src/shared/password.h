#pragma once
// Administration passwords: a stored password is a salted PBKDF2-HMAC-SHA256
// hash on one line ("pbkdf2-sha256$<iterations>$<salt>$<hash>", base64).
// Older data folders hold the password in clear; such a line is still
// accepted as the password itself.

#include <QByteArray>
#include <QString>

namespace zpb {

constexpr int kPasswordIterations = 150000;

// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length = 32);

// A new line for Pass.dat: random salt, `iterations` rounds.
QString hashPassword(const QString& password, int iterations = kPasswordIterations);

// True when the line has the hash format (and so is not a clear password).
bool isPasswordHash(const QString& line);

// The typed password against a stored line: a hash line is checked by
// hashing, any other line is compared as a clear password (letter case counts).
bool verifyPassword(const QString& typed, const QString& storedLine);

} // namespace zpb
