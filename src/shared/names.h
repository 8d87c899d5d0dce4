#pragma once
// Group and child names as the lists offer them.

#include <QString>
#include <QStringList>
#include <optional>

namespace zpb {

// A line of a group list or names file that can be offered: not blank and
// fit to become part of a file name (isSafeName).
bool isOfferedName(const QString& line);

// The lines that can be offered, in file order. Of lines that differ only in
// letter case the first spelling stays: files are found without regard to
// letter case, so both spellings would share one record and one lock.
QStringList offeredNames(const QStringList& lines);

// offeredNames of a group list or names file; nothing when the file cannot be
// read (missing, unreadable or empty).
std::optional<QStringList> readNameList(const QString& path);

} // namespace zpb
