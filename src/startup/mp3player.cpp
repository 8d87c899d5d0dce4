#include "startup/mp3player.h"

#include "shared/platform/soundplayback.h"
#include "shared/state.h"
#include "shared/textfile.h"

#include <climits>

namespace zpb {

mp3player::mp3player()
{
    EndTimer = new QTimer(this);
    MusicTimer = new QTimer(this);
    MusicTimer->setInterval(200);
    connect(EndTimer, &QTimer::timeout, this, &mp3player::EndTimer_Timer);
    connect(MusicTimer, &QTimer::timeout, this, &mp3player::MusicTimer_Timer);
}

mp3player::~mp3player()
{
    // Releasing the playback ends its sound; at program end nothing else is told.
    m_filtergraph.reset();
    G().Tonlaeuft = False;
}

bool mp3player::mp3()
{
    G().Tonlaeuft = True;
    if (!PlayMP3()) {
        // Nothing plays: leave the service idle so no caller waits for an end.
        StopMP3();
        G().Tonlaeuft = False;
        return false;
    }
    if (auto d = m_filtergraph->duration())
        armEndTimer(*d);
    return true;
}

bool mp3player::PlayMP3()
{
    StopMP3();
    const quint64 sound = ++m_sound;
    m_filtergraph = createPlayback();
    if (auto* real = dynamic_cast<SoundPlayback*>(m_filtergraph.get())) {
        // A failing sound server ends the sound without waiting for the
        // watch; queued, so the player is never released inside its own signal.
        connect(real, &SoundPlayback::ended, this, [this, sound] {
            if (sound == m_sound && m_graphLaeuft)
                Tonende();
        }, Qt::QueuedConnection);
    }
    if (!m_filtergraph->renderFile(G().Tondatei))
        return false;
    MusicTimer->start();
    m_filtergraph->run();
    m_graphLaeuft = true;
    return true;
}

void mp3player::armEndTimer(double seconds)
{
    const double ms = seconds * 1000.0;
    if (!(ms >= 1.0) || ms > double(INT_MAX))
        return;
    EndTimer->start(static_cast<int>(roundHalfEven(ms)));
}

void mp3player::StopMP3()
{
    m_graphLaeuft = false;
    MusicTimer->stop();
    EndTimer->stop();
    if (m_filtergraph) {
        m_filtergraph->stop();
        m_filtergraph.reset();
    }
}

void mp3player::Tonende()
{
    MusicTimer->stop();
    EndTimer->stop();
    StopMP3();
    G().Tonlaeuft = False;
}

void mp3player::EndTimer_Timer()
{
    // A player that tells its own end is not cut by the clock: on a busy
    // computer the server plays later than the timer runs. The watch ends it.
    if (m_graphLaeuft && m_filtergraph && m_filtergraph->endsItself() && !m_filtergraph->completed())
        return;
    Tonende();
}

void mp3player::MusicTimer_Timer()
{
    if (!m_graphLaeuft || !m_filtergraph)
        return;
    if (m_filtergraph->completed())
        Tonende();
}

void mp3player::Halt()
{
    G().Tonlaeuft = False;
    StopMP3();
}

bool playSound(const QString& path)
{
    G().Tondatei = path;
    if (G().Tonlaeuft)
        Forms::get<mp3player>().Halt();
    return Forms::get<mp3player>().mp3();
}

void stopSound()
{
    if (G().Tonlaeuft)
        Forms::get<mp3player>().Halt();
}

} // namespace zpb
