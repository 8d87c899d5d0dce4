/*
 * Reads a lock file and judges it. look() opens the file once and reads at most kSmallFileLimit
 * bytes. It takes the mtime from the same descriptor and loops while the Retry object allows. A
 * missing file ends the look at once, unless at an end its folder is gone too. staleSeen() judges
 * login locks by content, or by share age when the file is empty. Short and break locks are judged
 * first by this process's ledger, then by age on the share's clock, then by content.
 */
#include "shared/lock/look.h"

#include "shared/lock/content.h"
#include "shared/lock/ledger.h"
#include "shared/lock/wait.h"
#include "shared/platform/files.h"
#include "shared/platform/host.h"
#include "shared/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

namespace lockimpl {

bool same(const Seen& a, const Seen& b) { return a.content == b.content && a.mtimeMs == b.mtimeMs; }

bool isMissing(int err) { return err == ENOENT || err == ENOTDIR; }

int openLock(const QString& path)
{
    // An injected failure for this path and step fails the open with its errno, just as a real one
    // would.
    if (const int injected = requestFault(FileStep::Read, path)) {
        errno = injected;
        return -1;
    }
    return openExact(path, kSmallFileLimit);
}

bool folderAway(const QString& path)
{
    struct stat st {};
    // Any stat failure of the parent folder counts as away, not only a missing one.
    return ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) != 0;
}

bool awayAtEnd(const QString& path) { return endTimeRuns() && folderAway(path); }

std::optional<Seen> look(const QString& path, Retry& retry, bool* missing, Away away)
{
    for (;;) {
        int err = 0;
        const int fd = openLock(path);
        if (fd < 0) {
            err = errno;
            // Not there is a verdict: no second look. Unless its whole folder
            // is missing at an end: a share unmounted at log-off, or
            // reconnecting, says so too, and may be back within the end's time.
            if (isMissing(err)) {
                // Asked again only with Away::NotAnswering while an end runs and the folder is
                // unreachable. retry.againWhileAway bounds for how long.
                const bool shareAway = away == Away::NotAnswering && awayAtEnd(path);
                if (shareAway && retry.againWhileAway(err))
                    continue;
                // Missing is true only for a real absence. A share still away once retries end
                // reports false, which means no verdict.
                if (missing)
                    *missing = !shareAway;
                errno = err;
                return std::nullopt;
            }
        } else {
            auto content = readAllFrom(fd, kSmallFileLimit);
            // errno is saved right after the read, so a read failure keeps its cause through fstat
            // and close.
            err = errno;
            struct stat st {};
            const bool stated = ::fstat(fd, &st) == 0;
            if (!stated)
                err = errno;
            ::close(fd);
            if (content && stated)
                return Seen{*content, qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
        }
        // A failed open other than a missing file, a failed read and a failed fstat all end up
        // here.
        if (!retry.again(err)) {
            if (missing)
                *missing = false;
            errno = err;
            return std::nullopt;
        }
    }
}

bool oldByShare(const Seen& s, const QString& path, qint64 ms)
{
    const auto now = shareNowMs(path);
    // With no server time the lock is not old, so an unknown clock never makes a lock stale.
    return now && *now - s.mtimeMs > ms;
}

bool staleSeen(const Seen& s, LockKind kind, const QString& path)
{
    Workstation& here = workstation();
    if (kind == LockKind::Login) {
        // Empty: an older version killed between making and writing it.
        if (s.content.isEmpty())
            return oldByShare(s, path);
        return isStaleLock(s.content, here);
    }
    const QByteArray token = lockToken(s.content);
    // An empty token skips the ledger check.
    if (!token.isEmpty() && Ledger::get().holds(path, token))
        return false; // held further up in this very process
    if (oldByShare(s, path))
        return true;
    // An empty short or break lock younger than the age limit is kept; only age condemns it.
    if (s.content.isEmpty())
        return false;
    // Not another login's: with a token it is this process's own and no longer held, so stale.
    // Without a token it is not stale.
    if (!isOtherLogin(s.content, here))
        return !token.isEmpty(); // this process's, and not held any more
    return isStaleLock(s.content, here);
}

} // namespace lockimpl

using namespace lockimpl;

bool isStaleLockFile(const QString& path, bool anyOld)
{
    Retry retry;
    const auto seen = look(path, retry);
    // anyOld chooses the short-lock rules, where age by the share's clock decides, for any path. A
    // failed look is never stale.
    return seen && staleSeen(*seen, anyOld ? LockKind::Short : LockKind::Login, path);
}

bool isLiveLock(const QString& path)
{
    bool missing = false;
    Retry retry;
    const auto seen = look(path, retry, &missing);
    if (!seen)
        return !missing;
    return !staleSeen(*seen, LockKind::Login, path);
}

} // namespace zpb
