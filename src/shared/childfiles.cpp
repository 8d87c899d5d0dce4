/*
 * Builds the names and paths of one child's record, login lock and takes from data folder, group
 * and name, and reads take names back. Every name starts with stem(): record() and loginLock() lie
 * in memoFolder, take() in takesFolder. The pattern methods escape these names so that they match
 * literally, and match only whole names, in any letter case.
 */
#include "shared/childfiles.h"

#include "shared/lock/names.h"
#include "shared/state.h"
#include "shared/textfile.h"

namespace zpb {

namespace {
// Between a take's stem and its page.
const QString kTakeMarker = QStringLiteral("_ES");

QRegularExpression wholeNameIgnoringCase(const QString& pattern)
{
    // The anchors keep a name that merely contains the pattern from matching.
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'), QRegularExpression::CaseInsensitiveOption);
}
} // namespace

ChildFiles::ChildFiles(const QString& dataDir, const QString& group, const QString& name)
    : m_dataDir(dataDir), m_group(group), m_name(name)
{
}

ChildFiles ChildFiles::current()
{
    // The three strings are read from the program state at the time of the call, so later changes
    // to that state do not reach the returned object.
    const ProgramState& g = G();
    return ChildFiles(g.Speicherpfad, g.Klasse, g.Spielername);
}

bool ChildFiles::named() const
{
    return !m_group.isEmpty() && !m_name.isEmpty() && isSafeName(m_group) && isSafeName(m_name);
}

// "_" joins group and name; names may hold no "_" for that reason.
QString ChildFiles::stem() const { return m_group + QLatin1Char('_') + m_name; }

QString ChildFiles::recordName() const { return stem() + QStringLiteral(".dat"); }

QString ChildFiles::lockName() const { return loginLockName(stem()); }

QString ChildFiles::record() const { return joinPath(memoFolder(m_dataDir), recordName()); }

QString ChildFiles::loginLock() const { return joinPath(memoFolder(m_dataDir), lockName()); }

QString ChildFiles::takeName(int page, const QString& ending) const
{
    return stem() + kTakeMarker + QString::number(page) + ending;
}

bool ChildFiles::parseTakeName(const QString& fileName, QString* stemLower, int* page)
{
    static const QString ending = QStringLiteral(".wav");
    static const QString marker = kTakeMarker.toLower();
    const QString lower = fileName.toLower();
    if (!lower.endsWith(ending))
        return false;
    // The search runs backwards from just before the ending, so the last "_es" counts:
    // "a_b_es12.wav" gives at 3, digits "12" and stem "a_b".
    const int at = int(lower.lastIndexOf(marker, lower.size() - ending.size() - 1));
    if (at < 0)
        return false;
    const QStringView digits = QStringView(lower).mid(at + marker.size(), lower.size() - ending.size() - at - marker.size());
    // At most nine digits always fit an int, so toInt cannot overflow.
    if (digits.isEmpty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == u'0'))
        return false;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    *page = digits.toInt();
    *stemLower = lower.left(at);
    return true;
}

QString ChildFiles::take(const QString& folder, int page, const QString& ending) const
{
    return joinPath(takesFolder(m_dataDir, folder), takeName(page, ending));
}

QRegularExpression ChildFiles::recordOrLockPattern() const
{
    return wholeNameIgnoringCase(QStringLiteral("(%1|%2)").arg(QRegularExpression::escape(recordName()), QRegularExpression::escape(lockName())));
}

QRegularExpression ChildFiles::takePattern() const
{
    // Any run of digits matches here, leading zeros included.
    return wholeNameIgnoringCase(QRegularExpression::escape(stem()) + kTakeMarker + QStringLiteral("[0-9]+\\.wav"));
}

QString memoFolder(const QString& dataDir) { return joinPath(dataDir, QStringLiteral("Memo")); }

QString takesFolder(const QString& dataDir, const QString& folder) { return joinPath(dataDir, QStringLiteral("Sound"), folder); }

QString namesFilePath(const QString& dataDir, const QString& group) { return joinPath(dataDir, group + QStringLiteral(".txt")); }

QString namesFilePath(const QString& group) { return namesFilePath(G().Speicherpfad, group); }

} // namespace zpb
