#include "shared/lock/ownnames.h"

#include "shared/lock/content.h"
#include "shared/lock/filelock.h"
#include "shared/lock/look.h"
#include "shared/lock/take.h"
#include "shared/lock/wait.h"

#include <QHash>
#include <mutex>
#include <utility>

namespace zpb::lockimpl {

namespace {
std::mutex g_mutex;
// name -> the token its lock holds; a handful at most, each dropped when its
// name goes.
QHash<QString, QByteArray>& names()
{
    static auto* n = new QHash<QString, QByteArray>;
    return *n;
}
} // namespace

void noteOwnName(const QString& path, const QByteArray& token)
{
    if (token.isEmpty())
        return;
    const std::lock_guard<std::mutex> hold(g_mutex);
    names().insert(path, token);
}

void dropOwnName(const QString& path)
{
    const std::lock_guard<std::mutex> hold(g_mutex);
    names().remove(path);
}

void forgetOwnNames()
{
    const std::lock_guard<std::mutex> hold(g_mutex);
    names().clear();
}

bool removeOwnNames(Retry& retry)
{
    QHash<QString, QByteArray> all;
    {
        const std::lock_guard<std::mutex> hold(g_mutex);
        all = names();
    }
    bool removed = true;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        bool missing = false;
        const auto seen = look(it.key(), retry, &missing, Away::NotAnswering);
        // Only what still holds this process's token is this process's to remove.
        const bool stays = seen ? isOwn(seen->content, it.value()) && !unlinkStep(it.key(), retry) : !missing;
        if (stays) {
            removed = false;
            qWarning("Sperrdatei nicht entfernt: %s", qUtf8Printable(it.key()));
            continue;
        }
        dropOwnName(it.key());
    }
    return removed;
}

} // namespace zpb::lockimpl
