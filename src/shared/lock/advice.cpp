/*
 * Sorts errno values into faults that pass while a network share reconnects and refusals to write,
 * and turns either kind into a German sentence for the user. withAdvice appends that sentence to a
 * reason, and isShareNotAnswering gives the transient test outside the internal namespace.
 */
#include "shared/lock/advice.h"

#include "shared/lock/filelock.h"

#include <cerrno>

namespace zpb {

namespace lockimpl {

bool isTransient(int err)
{
    switch (err) {
    case EIO:
    case ESTALE:
    case EAGAIN:
    case EINTR:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
        return true;
    default:
        return false;
    }
}

bool isRefusal(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
        return true;
    default:
        return false;
    }
}

QString withAdvice(const QString& reason, int err)
{
    const QString advice = folderFaultAdvice(err);
    // Where no sentence applies, the reason stays as it is, without a trailing space.
    return advice.isEmpty() ? reason : reason + QLatin1Char(' ') + advice;
}

} // namespace lockimpl

QString folderFaultAdvice(int err)
{
    if (lockimpl::isRefusal(err))
        return QStringLiteral("Der Datenordner ist voll oder nicht beschreibbar.");
    if (lockimpl::isTransient(err))
        return QStringLiteral("Der Datenordner im Netzwerk antwortet gerade nicht. Bitte in einem Moment noch einmal versuchen.");
    // ENOENT and ENOTDIR name a folder out of reach; any other errno, 0 included, gives an empty
    // string, so withAdvice adds nothing.
    if (err == ENOENT || err == ENOTDIR)
        return QString::fromUtf8("Der Datenordner ist nicht erreichbar.");
    return {};
}

bool isShareNotAnswering(int err) { return lockimpl::isTransient(err); }

} // namespace zpb
