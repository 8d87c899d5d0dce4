#include "shared/lock/held.h"

#include "shared/lock/advice.h"
#include "shared/lock/filelock.h"
#include "shared/lock/ledger.h"
#include "shared/lock/look.h"
#include "shared/lock/wait.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

namespace lockimpl {

Touch touchIfOurs(const QString& path, const QByteArray& token)
{
    Retry retry;
    for (;;) {
        Touch result = Touch::Unreadable;
        int err = 0;
        const int fd = openLock(path);
        if (fd < 0) {
            err = errno;
            result = isMissing(err) ? Touch::NotOwn : Touch::Unreadable;
        } else {
            const auto content = readAllFrom(fd, kSmallFileLimit);
            err = errno;
            result = !content ? Touch::Unreadable : Touch::NotOwn;
            if (content && lockToken(*content) == token) {
                const QByteArray name = QFile::encodeName(path);
                result = ::futimens(fd, nullptr) == 0 || ::utimensat(AT_FDCWD, name.constData(), nullptr, 0) == 0 ? Touch::Renewed
                                                                                                               : Touch::Kept;
            }
            ::close(fd);
        }
        if (result != Touch::Unreadable || !retry.again(err)) {
            errno = err;
            return result;
        }
    }
}

namespace {
QString lostText(const QString& path)
{
    return QString::fromUtf8("Die Sperrdatei %1 gehört nicht mehr zu diesem Arbeitsplatz: ein anderer Arbeitsplatz hat sie für "
                             "verlassen gehalten. Die Änderung wurde nicht gespeichert.")
        .arg(QDir::toNativeSeparators(path));
}

QString unreadableText(const QString& path, int err)
{
    const QString text = QString::fromUtf8("Die Sperrdatei %1 kann nicht gelesen werden (%2). Die Änderung wurde nicht gespeichert.")
                             .arg(QDir::toNativeSeparators(path), systemErrorText(err));
    // A share that did not answer while the look was tried again says so;
    // a refused read is no full folder.
    return isTransient(err) ? withAdvice(text, err) : text;
}

} // namespace

// What a failed look says: not this holder's any more, or no verdict.
QString notHeldText(const QString& path, Touch touch, int err)
{
    return touch == Touch::Unreadable ? unreadableText(path, err) : lostText(path);
}

// Right before a whole-file write takes its file's place: every short lock
// this thread holds must still be its own. Its time is renewed by the look,
// so that nobody takes it for stale while the rename that follows is on its
// way.
bool locksStillHeld(QString* why)
{
    for (const LockEntry& e : Ledger::get().heldShort(true)) {
        const Touch touch = touchIfOurs(e.path, e.token);
        if (touch == Touch::NotOwn || touch == Touch::Unreadable) {
            if (why)
                *why = notHeldText(e.path, touch, errno);
            return false;
        }
    }
    return true;
}
} // namespace lockimpl

using namespace lockimpl;

void renewHeldLocks()
{
    for (const LockEntry& e : Ledger::get().heldShort(false))
        touchIfOurs(e.path, e.token);
}

void setLockRenewInterval(int ms) { Ledger::get().setRenewInterval(ms); }
} // namespace zpb
