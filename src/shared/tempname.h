#pragma once
// The names of files written beside another before they take its place
// ("<file>." and six letters or digits). The text file writer and the lock
// code both make them, and the litter sweep knows them by this one rule.

#include <QString>
#include <QStringView>

namespace zpb {

// "<target>." and six random letters or digits.
QString temporaryBeside(const QString& target);

// A temporary file that an interrupted whole-file write of the file named
// `of` left beside it: "<of>." and six letters or digits (never the kept
// copy "<of>.defekt"). The first write into a folder in a program run
// removes such litter of every data file there.
bool isWriteLitterOf(const QString& name, const QString& of);

// The file such a name is litter of: "<of>" of "<of>." and six letters or
// digits; empty for any other name.
QString writeLitterTarget(const QString& name);

// The part after "<of>." of such a name: six letters or digits, not "defekt".
bool isLitterSuffix(QStringView suffix);

} // namespace zpb
