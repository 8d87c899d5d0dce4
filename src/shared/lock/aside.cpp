#include "shared/lock/aside.h"

#include "shared/lock/names.h"
#include "shared/lock/take.h"
#include "shared/lock/wait.h"
#include "shared/syserror.h"
#include "shared/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace zpb::lockimpl {

PutBack putBack(const QString& aside, const QString& path, const QByteArray& content, Retry& retry)
{
    switch (takeName(aside, path, content, retry)) {
    case Took::Linked:
        unlinkStep(aside, retry);
        return PutBack::Back;
    case Took::Renamed:
        return PutBack::Back;
    case Took::Unsupported:
        if (!QFileInfo::exists(path) && ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0)
            return PutBack::Back;
        return PutBack::Aside;
    case Took::Taken:
    case Took::Failed:
        break;
    }
    return PutBack::Aside;
}

Removal settleAside(const QString& aside, const QString& path, const std::function<bool(const Seen&)>& meant, Retry& retry)
{
    Removal r;
    r.aside = aside;
    bool missing = false;
    const auto moved = look(aside, retry, &missing);
    if (!moved && missing) {
        r.what = SetAside::Vanished;
        return r;
    }
    if (!moved || !meant(*moved)) {
        r.what = moved ? SetAside::Other : SetAside::Unreadable;
        r.err = errno;
        r.why = systemErrorText(r.err);
        r.lies = putBack(aside, path, moved ? moved->content : QByteArray(), retry) != PutBack::Back;
        return r;
    }
    bool removed = false;
    while (!(removed = removeFile(aside, &r.why)) && retry.again(errno)) {
    }
    if (!removed) {
        r.err = errno;
        r.lies = putBack(aside, path, moved->content, retry) != PutBack::Back;
        r.what = r.lies ? SetAside::Stranded : SetAside::Kept;
    }
    return r;
}

// Sets the lock at `path` aside under a name of its own, reads it there and
// removes it only when `meant` says it is the one meant: what goes is what
// was read (see settleAside()).
Removal removeIfMeant(const QString& path, const std::function<bool(const Seen&)>& meant, Retry& retry)
{
    const QString aside = asidePath(path);
    for (bool again = false;; again = true) {
        if (renameStep(path, aside))
            break;
        const int err = errno;
        // Tried again, a rename done before finds nothing left to move.
        if (again && isMissing(err) && QFileInfo::exists(aside))
            break;
        if (!retry.again(err)) {
            Removal r;
            r.err = err;
            r.what = isMissing(r.err) ? SetAside::Vanished : SetAside::NotMoved;
            r.why = systemErrorText(r.err);
            return r;
        }
    }
    return settleAside(aside, path, meant, retry);
}

} // namespace zpb::lockimpl
