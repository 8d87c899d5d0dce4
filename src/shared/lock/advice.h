#pragma once
// What a failure of the data folder is called: the errors worth asking
// again, the refusals, and the sentence that names the cause (internal; the
// public side is folderFaultAdvice() in filelock.h).

#include <QString>

namespace zpb::lockimpl {

// What a share answers while it reconnects or does not answer: worth
// asking again.
bool isTransient(int err);
// A share that cannot be written now (full, read-only, refused).
bool isRefusal(int err);

// `reason` and, where errno `err` names one, the sentence on the data
// folder's fault (folderFaultAdvice()).
QString withAdvice(const QString& reason, int err);

} // namespace zpb::lockimpl
