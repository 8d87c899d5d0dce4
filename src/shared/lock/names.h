#pragma once
// Every name the lock code gives a file, and the one rule that tells a
// name's kind. The litter sweep, the folder move and the teacher's lock
// repair ask lockFileName(); nothing else spells these names out.

#include <QByteArray>
#include <QString>

namespace zpb {

enum class LockFileName {
    None,           // none of the lock code's
    LoginLock,      // "<Klasse>_<Spielername>.ply"
    ShortLock,      // "<file>.lck"
    OlderBreakLock, // "<lock>.brk", an older version's breaker
    BreakLock,      // "<lock>.brk-" and 16 hex digits, "-<n>" after them for a later one of its series
    Aside,          // one of these and "." six letters or digits: a lock's content before it takes the
                    // lock's name, a lock set aside to be removed or given back
};
// Letter case ignored.
LockFileName lockFileName(const QString& name);
// A lock proper: login lock, short lock or an older breaker's lock.
bool isLockName(LockFileName kind);

// "<stem>.ply", the stem "<Klasse>_<Spielername>".
QString loginLockName(const QString& stem);
// "<file>.lck".
QString shortLockPath(const QString& file);
// The file a short lock guards: its path without ".lck" (letter case
// ignored); any other path as it is.
QString lockedFileOf(const QString& lock);
// "<lock>.brk".
QString olderBreakLockPath(const QString& lock);
// "<lock>.brk-" and 16 hex digits of what was judged (content and time):
// one name for one judgement of one lock; the `n`th of its series ("-<n>")
// from 2 on.
QString breakLockPath(const QString& lock, const QByteArray& judgedContent, qint64 judgedMtimeMs, int n = 1);
// "<lock>." and six letters or digits: a name of this process's own, which
// the litter sweep knows should it stay behind.
QString asidePath(const QString& lock);

} // namespace zpb
