#include "shared/lock/take.h"

#include "shared/lock/filelock.h"
#include "shared/lock/look.h"
#include "shared/lock/names.h"
#include "shared/lock/sweep.h"
#include "shared/lock/wait.h"
#include "shared/platform/files.h"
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
    if (const int injected = fileFault(FileStep::Rename, from)) {
        errno = injected;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

namespace {
// disk has none, through its client) as "access denied".
bool linkUnsupported(int err) { return err == EPERM || err == EACCES || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

bool exclusiveRenameUnsupported(int err) { return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// A request answered "there already" may have been done: NFS sends it again
// when its reply was lost, and the second one finds the first one's work.
// Done when `from` has its second name `to`, or `to` holds `content` (a
// token makes it this holder's and no one else's).
bool doneAfterAll(const QString& from, const QString& to, const QByteArray& content)
{
    struct stat f {};
    struct stat t {};
    if (::stat(QFile::encodeName(from).constData(), &f) == 0 && f.st_nlink == 2
        && ::stat(QFile::encodeName(to).constData(), &t) == 0 && f.st_dev == t.st_dev && f.st_ino == t.st_ino)
        return true;
    if (content.isEmpty())
        return false;
    const auto there = look(to);
    return there && there->content == content;
}

// Tries a request that takes a name again while the share fails it for a
// moment; 0 or the errno it ended with.
int triedAgain(const std::function<int()>& once)
{
    return retried(once, [](int err) { return isTransient(err); });
}

// Gives `from` (holding `content`, empty when unknown) the name `to` only
// while nothing has that name: a hard link, or where the share has none a
} // namespace

Took takeName(const QString& from, const QString& to, const QByteArray& content)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    int err = triedAgain([&] {
        if (const int injected = fileFault(FileStep::Link, to))
            return injected;
        return ::link(f.constData(), t.constData()) == 0 ? 0 : errno;
    });
    if (!err)
        return Took::Linked;
    if (err == EEXIST)
        return doneAfterAll(from, to, content) ? Took::Linked : Took::Taken;
    if (!linkUnsupported(err)) {
        errno = err;
        return Took::Failed;
    }
    int tries = 0;
    err = triedAgain([&] {
        ++tries;
        if (const int injected = fileFault(FileStep::Link, to))
            return injected;
        return ::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    });
    if (!err)
        return Took::Renamed;
    // Tried again, a rename done before finds nothing left to rename.
    if ((err == EEXIST || (err == ENOENT && tries > 1)) && !content.isEmpty() && doneAfterAll(from, to, content))
        return QFileInfo::exists(from) ? Took::Linked : Took::Renamed;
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
bool makeWhole(const QString& path, const QByteArray& content, QString* error, const QString& tempOf)
{
    installChecks();
    QString temp;
    bool written = false;
    // Another workstation may be writing a file of the same name just now.
    for (int attempt = 0; !written && attempt < 5; ++attempt) {
        temp = asidePath(tempOf);
        written = createExclusive(temp, content, error, path);
        if (!written && errno != EEXIST)
            return false;
    }
    if (!written)
        return false;
    const QByteArray tempName = QFile::encodeName(temp);
    const Took took = takeName(temp, path, content);
    const int err = errno;
    if (took != Took::Renamed)
        ::unlink(tempName.constData());
    switch (took) {
    case Took::Linked:
    case Took::Renamed:
        return true;
    case Took::Unsupported:
        return createExclusive(path, content, error);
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
    return lockimpl::makeWhole(path, content, error, path);
}

} // namespace zpb
