/*
 * Asks a PulseAudio server for the name of its default recording source, on a private main loop
 * that is driven here against a deadline. Once the context is ready, the state callback requests
 * the server info, and serverInfo stores the source name. A failed or terminated context, or a
 * refused request, marks the query done with no name. The stack Query is the userdata for both
 * callbacks. defaultSourceName uses an installed query function when one is set.
 */
#include "shared/platform/pulseserver.h"

#include <QElapsedTimer>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace zpb {

namespace {
struct Query {
    bool done = false;
    QString source;
};

void serverInfo(pa_context*, const pa_server_info* info, void* data)
{
    auto* q = static_cast<Query*>(data);
    if (info && info->default_source_name)
        q->source = QString::fromUtf8(info->default_source_name);
    q->done = true;
}

void stateChanged(pa_context* c, void* data)
{
    auto* q = static_cast<Query*>(data);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        if (pa_operation* op = pa_context_get_server_info(c, serverInfo, q))
            pa_operation_unref(op);
        else
            q->done = true;
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        q->done = true;
        break;
    default:
        break;
    }
}

std::function<QString()>& query()
{
    static std::function<QString()> q;
    return q;
}
} // namespace

QString pulseDefaultSource(int timeoutMs)
{
    Query q;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Zappelbuben");
    if (context) {
        pa_context_set_state_callback(context, stateChanged, &q);
        // No server is started for us: without one, Qt's choice stands.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            QElapsedTimer clock;
            clock.start();
            // Our own loop with a deadline, so a server that does not answer
            // cannot hold the window up.
            while (!q.done) {
                // pa_mainloop_prepare takes microseconds, so 200 ms left becomes 200000.
                const qint64 left = timeoutMs - clock.elapsed();
                if (left <= 0 || pa_mainloop_prepare(loop, int(left * 1000)) < 0 || pa_mainloop_poll(loop) < 0
                    || pa_mainloop_dispatch(loop) < 0)
                    break;
            }
            pa_context_disconnect(context);
        }
        // Detached before the reference goes, so no later state change reaches the stack Query
        // through this context.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    // A timeout leaves done false and gives an empty name, just as a server without a default
    // source does.
    return q.done ? q.source : QString();
}

// An empty stored function means none is installed, so the real server is asked with the default
// timeout.
QString defaultSourceName() { return query() ? query()() : pulseDefaultSource(); }

void setDefaultSourceQuery(std::function<QString()> q) { query() = std::move(q); }

} // namespace zpb
