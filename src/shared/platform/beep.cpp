/*
 * Plays the wrong-answer beep, or calls the function set by setBeepHandler instead. The sound is a
 * Playback held in a function-local static; each new beep stops it and replaces it, so only one
 * plays at a time.
 */
#include "shared/platform/beep.h"

#include "shared/platform/media.h"
#include "shared/state.h"
#include "shared/textfile.h"

#include <QApplication>
#include <memory>

namespace zpb {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}

// The beep that plays; replaced by the next one, released before the
// application goes away.
std::unique_ptr<Playback>& current()
{
    static std::unique_ptr<Playback> p;
    // On the first call this registers a post routine, which drops the playback while the
    // application object still exists.
    static const bool releasedAtEnd = (qAddPostRoutine([] { current().reset(); }), true);
    Q_UNUSED(releasedAtEnd);
    return p;
}
} // namespace

QString beepFile() { return joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("beep.wav")); }

void Beep()
{
    if (handler()) {
        handler()();
        return;
    }
    std::unique_ptr<Playback>& p = current();
    if (p)
        p->stop();
    p = createPlayback();
    if (p && p->renderFile(beepFile())) {
        p->run();
        return;
    }
    p.reset();
    QApplication::beep();
}

void setBeepHandler(std::function<void()> h) { handler() = std::move(h); }

} // namespace zpb
