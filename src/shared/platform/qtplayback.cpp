/*
 * Plays one file at a time through a QMediaPlayer made on the first renderFile and reused for
 * later files, so its three connections are made only once. renderFile loads the source, run
 * starts it, and the player's signals report the length and the end. finish turns an end of media,
 * an invalid medium or any player error into one ended signal per file.
 */
#include "shared/platform/qtplayback.h"

#include "shared/textfile.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace zpb {

QtPlayback::QtPlayback() = default;

QtPlayback::~QtPlayback()
{
    if (m_player) {
        // Disconnected first, so status changes caused by stopping reach no lambda while this
        // object is being destroyed.
        m_player->disconnect(this);
        m_player->stop();
        delete m_player;
    }
}

bool QtPlayback::renderFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString file = resolvePath(path);
    if (!QFileInfo(file).isFile())
        return false;
    if (!m_player) {
        m_player = new QMediaPlayer;
        if (!m_player->isAvailable())
            return false;
        // The output is the player's child and is deleted with it.
        m_output = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            if (ms > 0)
                emit durationKnown(ms / 1000.0);
        });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                finish();
        });
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString&) {
            if (e != QMediaPlayer::NoError)
                finish();
        });
    }
    // Cleared before the new source, so the previous file's end does not count for this one.
    m_done = false;
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    return true;
}

void QtPlayback::run()
{
    if (m_player)
        m_player->play();
}

void QtPlayback::stop()
{
    if (m_player)
        m_player->stop();
}

std::optional<double> QtPlayback::duration()
{
    if (!m_player || m_player->duration() <= 0)
        return std::nullopt;
    // Milliseconds to seconds: 2500 ms gives 2.5.
    return m_player->duration() / 1000.0;
}

bool QtPlayback::completed() { return m_done; }

void QtPlayback::finish()
{
    // An end of media followed by an error still emits ended only once.
    if (m_done)
        return;
    m_done = true;
    emit ended();
}

std::unique_ptr<Playback> createQtPlayback() { return std::make_unique<QtPlayback>(); }

} // namespace zpb
