#include "shared/lock/take.h"

#include "shared/lock/filelock.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/ledger.h"
#include "shared/lock/release.h"
#include "shared/lock/sweep.h"
#include "shared/lock/wait.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

namespace lockimpl {

bool renameStep(const QString& from, const QString& to)
{
    if (const int injected = requestFault(FileStep::Rename, from)) {
        errno = injected;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool unlinkStep(const QString& path, Retry& retry)
{
    const QByteArray name = QFile::encodeName(path);
    for (bool again = false;; again = true) {
        int err = requestFault(FileStep::Unlink, path);
        if (!err)
            err = ::unlink(name.constData()) == 0 ? 0 : errno;
        // Tried again, an unlink done before finds nothing left.
        if (!err || (err == ENOENT && again)) {
            Ledger::get().dropName(path);
            return true;
        }
        if (!retry.again(err))
            return false;
    }
}

namespace {
// A share without hard links may say so as EPERM, or (a Samba server whose
// disk has none, through its client) as "access denied".
bool linkUnsupported(int err) { return err == EPERM || err == EACCES || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

bool exclusiveRenameUnsupported(int err) { return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// A request answered "there already" may have been done: NFS sends it again
// when its reply was lost, and the second one finds the first one's work.
// Done when `from` has its second name `to`, or `to` holds `content` (a
// token makes it this holder's and no one else's); not done only when `to`
// was read and holds something else, or nothing is there. Unknown when it
// could not be read: errno tells why.
enum class Done { Yes, No, Unknown };
Done doneAfterAll(const QString& from, const QString& to, const QByteArray& content, Retry& retry)
{
    struct stat f {};
    struct stat t {};
    if (::stat(QFile::encodeName(from).constData(), &f) == 0 && f.st_nlink == 2
        && ::stat(QFile::encodeName(to).constData(), &t) == 0 && f.st_dev == t.st_dev && f.st_ino == t.st_ino)
        return Done::Yes;
    if (content.isEmpty())
        return Done::No;
    bool missing = false;
    const auto there = look(to, retry, &missing);
    if (!there)
        return missing ? Done::No : Done::Unknown;
    return there->content == content ? Done::Yes : Done::No;
}

// Asks `once` again while the share fails it for a moment; 0 or the errno
// it ended with. `tries` counts the requests.
int askedAgain(Retry& retry, int& tries, const std::function<int()>& once)
{
    for (;;) {
        ++tries;
        const int err = once();
        if (!err || !retry.again(err))
            return err;
    }
}
} // namespace

Took takeName(const QString& from, const QString& to, const QByteArray& content, Retry& retry)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    int tries = 0;
    int err = askedAgain(retry, tries, [&] {
        if (const int injected = requestFault(FileStep::Link, to))
            return injected;
        return ::link(f.constData(), t.constData()) == 0 ? 0 : errno;
    });
    if (!err)
        return Took::Linked;
    if (err == EEXIST) {
        switch (doneAfterAll(from, to, content, retry)) {
        case Done::Yes:
            return Took::Linked;
        case Done::No:
            errno = EEXIST;
            return Took::Taken;
        case Done::Unknown:
            // It may be this holder's own, made with its answer lost.
            return Took::Failed;
        }
    }
    if (!linkUnsupported(err)) {
        errno = err;
        return Took::Failed;
    }
    tries = 0;
    err = askedAgain(retry, tries, [&] {
        if (const int injected = requestFault(FileStep::Link, to))
            return injected;
        return ::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    });
    if (!err) {
        Ledger::get().dropName(from);
        return Took::Renamed;
    }
    // Tried again, a rename done before finds nothing left to rename.
    if ((err == EEXIST || (err == ENOENT && tries > 1)) && !content.isEmpty()) {
        switch (doneAfterAll(from, to, content, retry)) {
        case Done::Yes:
            if (QFileInfo::exists(from))
                return Took::Linked;
            Ledger::get().dropName(from);
            return Took::Renamed;
        case Done::No:
            break;
        case Done::Unknown:
            return Took::Failed;
        }
    }
    errno = err;
    if (err == EEXIST)
        return Took::Taken;
    return exclusiveRenameUnsupported(err) ? Took::Unsupported : Took::Failed;
}

// Makes the lock at `path`, whole before it has its name: its content goes
// into a file of its own beside `tempOf`'s lock first (a name the litter
// sweep knows), which then takes the lock's name only while it is free.
// Where the share can neither link nor rename exclusively, it is made in
// place and written at once, as older versions did.
bool makeWhole(const QString& path, const QByteArray& content, QString* error, const QString& tempOf, Retry& retry)
{
    installChecks();
    QString temp;
    bool written = false;
    // Another workstation may be writing a file of the same name just now.
    for (int taken = 0; !written && taken < 5;) {
        temp = asidePath(tempOf);
        written = createExclusive(temp, content, error, path);
        if (written) {
            // This process's from here on: an end removes it should it stay.
            Ledger::get().addName(lockToken(content), temp);
            break;
        }
        const int err = errno;
        if (err == EEXIST)
            ++taken;
        else if (!retry.again(err))
            return false;
    }
    if (!written)
        return false;
    const Took took = takeName(temp, path, content, retry);
    const int err = errno;
    // Left behind, the litter sweep would take it.
    if (took != Took::Renamed)
        unlinkStep(temp, retry);
    switch (took) {
    case Took::Linked:
    case Took::Renamed:
        return true;
    case Took::Unsupported:
        for (;;) {
            if (createExclusive(path, content, error))
                return true;
            if (errno == EEXIST || !retry.again(errno))
                return false;
        }
    case Took::Taken:
        if (error)
            *error = systemErrorText(EEXIST);
        errno = EEXIST;
        return false;
    case Took::Failed:
        break;
    }
    if (error)
        *error = systemErrorText(err);
    errno = err;
    return false;
}

} // namespace lockimpl

bool makeLock(const QString& path, const QByteArray& content, QString* error)
{
    lockimpl::Retry retry;
    // This process's from its first request: an end that comes while it is
    // made gives it back, and so does the next start should this process
    // be killed.
    const QByteArray token = !isOtherLogin(content, workstation()) ? lockToken(content) : QByteArray();
    if (!token.isEmpty())
        holdUntilReleased(path, token);
    if (lockimpl::makeWhole(path, content, error, path, retry)) {
        if (!token.isEmpty())
            lockimpl::Ledger::get().made(token);
        return true;
    }
    const int err = errno;
    if (!token.isEmpty())
        lockimpl::giveBackUnmade(path, token, err, retry);
    errno = err;
    return false;
}

} // namespace zpb
