#include "admin/listen.h"

#include "shared/childfiles.h"
#include "shared/lock/filelock.h"
#include "shared/lock/wait.h"
#include "shared/names.h"
#include "shared/textfile.h"
#include "startup/namen_eingeben.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace zpb {

namespace {
const QString kForbidden = QStringLiteral("\\/:*?<>|\"");

// Entries of a folder whose whole name matches, letter case ignored.
QStringList matching(const QString& dir, const std::function<bool(const QString&)>& wanted, QDir::Filters kinds = QDir::Files)
{
    QStringList out;
    const QDir d(resolvePath(dir));
    if (!d.exists())
        return out;
    for (const QString& f : d.entryList(kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (wanted(f))
            out << d.filePath(f);
    return out;
}

QStringList matching(const QString& dir, const QRegularExpression& whole, QDir::Filters kinds = QDir::Files)
{
    return matching(dir, [&](const QString& f) { return whole.match(f).hasMatch(); }, kinds);
}

// The lock code tells its files by name.
std::function<bool(const QString&)> named(LockFileName kind)
{
    return [kind](const QString& f) { return lockFileName(f) == kind; };
}

QRegularExpression wholeName(const QString& pattern)
{
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'), QRegularExpression::CaseInsensitiveOption);
}

QStringList removeAll(const QStringList& files)
{
    QStringList failed;
    for (const QString& f : files)
        if (!QFile::remove(f) && QFile::exists(f))
            failed << f;
    return failed;
}

// Each removal the share fails for a moment is tried again within `retry`,
// the time of the whole operation.
QStringList removeAllWithin(const QStringList& files, lockimpl::Retry& retry)
{
    QStringList failed;
    for (const QString& f : files) {
        bool gone = removeFile(f);
        while (!gone && retry.again(errno))
            gone = removeFile(f);
        if (!gone && QFile::exists(f))
            failed << f;
    }
    return failed;
}
} // namespace

EntryCheck checkEntry(const QString& typed, const QStringList& list, bool childName)
{
    EntryCheck c;
    c.entry = trimBlanks(typed);
    if (c.entry.size() > kEntryMaxLength) {
        // A cut that ends in a blank would store a name with a trailing blank.
        c.entry = trimBlanks(c.entry.left(kEntryMaxLength));
        c.cut = true;
    }
    if (c.entry.isEmpty()) {
        c.rule = EntryRule::Empty;
        return c;
    }
    for (QChar ch : c.entry)
        if (kForbidden.contains(ch)) {
            c.rule = EntryRule::Forbidden;
            return c;
        }
    if (!isSafeNewName(c.entry)) {
        c.rule = EntryRule::Unsavable;
        return c;
    }
    if (childName && c.entry.contains(QLatin1Char('_'))) {
        c.rule = EntryRule::Underscore;
        return c;
    }
    const QString lower = c.entry.toLower();
    for (const QString& e : list)
        if (e.toLower() == lower) {
            c.rule = EntryRule::Duplicate;
            return c;
        }
    c.rule = EntryRule::Ok;
    return c;
}

QStringList sortedEntries(const QStringList& list)
{
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList out = list;
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return out;
}

QStringList movedUp(const QStringList& list, int p)
{
    QStringList out = list;
    if (p > 0 && p < out.size())
        out.swapItemsAt(p, p - 1);
    return out;
}

QStringList movedDown(const QStringList& list, int p)
{
    QStringList out = list;
    if (p >= 0 && p < out.size() - 1)
        out.swapItemsAt(p, p + 1);
    return out;
}

QStringList childFiles(const QString& dataDir, const QString& group, const QString& name)
{
    const ChildFiles child(dataDir, group, name);
    if (!child.named())
        return {};
    QStringList files = matching(memoFolder(dataDir), child.recordOrLockPattern());
    const QRegularExpression recording = child.takePattern();
    for (int i = 1; i <= 7; ++i)
        files << matching(takesFolder(dataDir, QStringLiteral("S%1").arg(i)), recording);
    return files;
}

Deletion deleteChildFiles(const QString& dataDir, const QString& group, const QString& name)
{
    Deletion d;
    if (childFiles(dataDir, group, name).isEmpty())
        return d;
    const ChildFiles child(dataDir, group, name);
    QString why;
    const bool locked = withFileLock(
        resolvePath(child.record()),
        [&](QString*) {
            if (isLiveLock(resolvePath(child.loginLock()))) {
                d.playing << name;
                return true;
            }
            // Listed again under the lock: a take saved meanwhile goes too.
            d.failed = removeAll(childFiles(dataDir, group, name));
            return true;
        },
        &why);
    if (!locked)
        d.failed << why;
    return d;
}

Deletion deleteGroupFiles(const QString& dataDir, const QString& group)
{
    Deletion d;
    if (group.isEmpty() || !isSafeName(group))
        return d;
    const QString namesFile = namesFilePath(dataDir, group);
    if (const auto names = readLines(resolvePath(namesFile), kListFileLimit))
        for (const QString& n : *names) {
            const Deletion one = deleteChildFiles(dataDir, group, n);
            d.failed << one.failed;
            d.playing << one.playing;
        }
    if (d.playing.isEmpty())
        d.failed << removeAll(matching(dataDir, wholeName(QRegularExpression::escape(QFileInfo(namesFile).fileName()))));
    return d;
}

QStringList mergedList(const QStringList& current, const QStringList& opened, const QStringList& edited)
{
    // Nothing to keep: the editor's list is the file.
    if (current.isEmpty())
        return edited;
    const QSet<QString> before(opened.cbegin(), opened.cend());
    const QSet<QString> after(edited.cbegin(), edited.cend());
    // Lines of the file by what becomes of them: a shown entry takes its
    // place from `edited`; the other lines follow the shown entry before them.
    QSet<QString> placed;
    QHash<QString, QStringList> following;
    QStringList leading;
    QString anchor;
    bool anchored = false;
    QSet<QString> inFile;
    for (const QString& line : current) {
        if (before.contains(line) && !after.contains(line))
            continue; // removed by the editor
        inFile.insert(line.toLower());
        if (after.contains(line) && before.contains(line) && !placed.contains(line)) {
            placed.insert(line);
            anchor = line;
            anchored = true;
            continue;
        }
        if (anchored)
            following[anchor] << line;
        else
            leading << line;
    }
    QStringList out = leading;
    for (const QString& e : edited) {
        if (before.contains(e)) {
            // Gone from the file meanwhile: another workstation deleted it.
            if (!placed.contains(e))
                continue;
            out << e << following.value(e);
        } else if (!inFile.contains(e.toLower())) {
            out << e;
            inFile.insert(e.toLower());
        }
    }
    return out;
}

QStringList playingChildren(const QString& dataDir, const QString& group, const QStringList& names)
{
    QStringList playing;
    if (group.isEmpty() || !isSafeName(group))
        return playing;
    // The folder's spelling is looked up once for the whole group.
    const QString memo = resolvePath(memoFolder(dataDir));
    for (const QString& n : names) {
        const ChildFiles child(dataDir, group, n);
        if (child.named() && isLiveLock(resolvePath(joinPath(memo, child.lockName()))))
            playing << n;
    }
    return playing;
}

QString playingPlace(const QByteArray& content, const QString& hostHere)
{
    // The second line begins with the host name.
    const QString holder = splitLines(decode1252(content)).value(1).trimmed();
    if (!hostHere.isEmpty()
        && (holder.compare(hostHere, Qt::CaseInsensitive) == 0 || holder.startsWith(hostHere + QLatin1Char(' '), Qt::CaseInsensitive)))
        return QStringLiteral("an diesem Arbeitsplatz");
    const QString host = holder.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (host.isEmpty())
        return QStringLiteral("an einem anderen Arbeitsplatz");
    return QStringLiteral("am Arbeitsplatz %1").arg(host);
}

QStringList removeAllLocks(const QString& dataDir)
{
    // Anything of that name refuses the login, so anything of that name is a
    // lock to report when it stays. A share that reconnects meanwhile is
    // ridden out as by every other request on locks.
    lockimpl::Retry retry;
    return removeAllWithin(matching(memoFolder(dataDir), named(LockFileName::LoginLock), QDir::AllEntries), retry);
}

void removeStaleFileLocks(const QString& dataDir)
{
    // Also the break locks a breaker killed at work left.
    const auto lock = [](const QString& f) {
        const LockFileName kind = lockFileName(f);
        return kind == LockFileName::ShortLock || kind == LockFileName::OlderBreakLock;
    };
    for (const QString& dir : {dataDir, memoFolder(dataDir)})
        for (const QString& f : matching(dir, lock))
            removeStaleLock(f, true);
}

} // namespace zpb
