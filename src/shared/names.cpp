/*
 * Filters list lines down to names that can be offered, finds a name in a list regardless of
 * letter case, and decides how the login window's list and choice follow a freshly read names
 * file. NamesFileWatch::read opens the file, stamps it from the open descriptor and parses it.
 * poll compares a fresh stat of the found file with that stamp and reads again only when the stamp
 * differs or the file vanished. A failed read clears the stamp, so the next poll reads again.
 */
#include "shared/names.h"

#include "shared/textfile.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zpb {

bool isOfferedName(const QString& line)
{
    return !line.trimmed().isEmpty() && isSafeName(line);
}

bool isSafeNewName(const QString& name)
{
    // Rejects the invisible C1 range before the general file-name check, so a new name cannot
    // contain characters that show as nothing.
    for (QChar c : name)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            return false;
    return isSafeName(name);
}

QStringList offeredNames(const QStringList& lines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& l : lines) {
        if (!isOfferedName(l))
            continue;
        // Lower-cased keys keep the first spelling: lines "Anna", "anna" and "  " give just
        // "Anna".
        const QString key = l.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << l;
    }
    return out;
}

std::optional<QStringList> readNameList(const QString& path)
{
    auto lines = readLines(path, kListFileLimit);
    if (!lines)
        return std::nullopt;
    return offeredNames(*lines);
}

int indexOfName(const QStringList& names, const QString& name)
{
    const int exact = names.indexOf(name);
    // An empty name skips the case-insensitive scan and returns the exact result, -1 when it is
    // absent.
    if (exact >= 0 || name.isEmpty())
        return exact;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

NameChoice takeOverNames(const NameChoice& shown, const std::optional<QStringList>& read, bool groupDeleted)
{
    if (groupDeleted)
        return NameChoice{};
    if (!read || *read == shown.names)
        return shown;
    NameChoice next;
    next.names = *read;
    // Shown [A, B] with B chosen and read [b, C]: the choice moves to index 0 and the login button
    // shows.
    if (shown.chosen >= 0 && shown.chosen < shown.names.size())
        next.chosen = indexOfName(next.names, shown.names[shown.chosen]);
    next.loginShown = next.chosen >= 0;
    return next;
}

namespace {

using Stamp = NamesFileWatch::Stamp;

Stamp stampOf(const struct stat& st)
{
    Stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005, so sub-second rewrites still
    // change the stamp.
    s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

} // namespace

NamesFileWatch::Result NamesFileWatch::poll(const QString& path)
{
    if (path != m_path || !m_stamp)
        return read(path);
    struct stat st {};
    // Stats the name found at the last read, in its letter case, not the path as asked.
    if (::stat(QFile::encodeName(m_actual).constData(), &st) == 0) {
        if (stampOf(st) == *m_stamp)
            return {State::Unchanged, {}};
    } else if (!isMissing(errno)) {
        // Not reachable at the moment: nothing is known, nothing changes.
        return {State::Unreadable, {}};
    }
    return read(path);
}

NamesFileWatch::Result NamesFileWatch::read(const QString& path)
{
    m_path = path;
    // Cleared first, so any failure below leaves no stamp and the next poll reads again.
    m_stamp.reset();
    QString opened;
    const int fd = openForReading(path, kListFileLimit, &opened);
    if (fd < 0)
        return {isMissing(errno) ? State::Missing : State::Unreadable, {}};
    m_actual = opened;
    // The stamp of what is read, not of a file that replaced it meanwhile.
    struct stat st {};
    const bool stamped = ::fstat(fd, &st) == 0;
    const auto content = readAllFrom(fd, kListFileLimit);
    ::close(fd);
    if (!content)
        return {State::Unreadable, {}};
    const QByteArray& bytes = *content;
    if (stamped)
        m_stamp = stampOf(st);
    // An empty file is what a writer leaves for a moment: read again once it changes.
    if (bytes.isEmpty())
        return {State::Unreadable, {}};
    return {State::Read, offeredNames(splitLines(decode1252(bytes)))};
}

} // namespace zpb
