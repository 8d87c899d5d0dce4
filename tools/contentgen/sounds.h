#pragma once
// Spoken sounds: espeak-ng speaks into a WAV file, lame makes the MP3.
// Many processes run side by side; equal texts are spoken once and copied.

#include "stamps.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace cg {

struct Voice {
    QString name;  // espeak-ng voice, e.g. "de", "de+f2", "en-gb", "fr"
    int speed = 145;
    int pitch = 50;
};

// What espeak-ng should read: quotes and dashes become pauses, the gap "___"
// a pause, so that nothing is spelled out.
QString speechText(const QString& text);

class SoundMaker {
public:
    SoundMaker(Stamps& stamps, int parallel);

    // group: a label for the progress report ("Toene/S1").
    void add(const QString& group, const QString& relPath, const QString& text, const Voice& voice);

    int count() const { return int(m_items.size()); }

    // Makes every sound that is not up to date. Blocks (runs an event loop).
    bool run(QString* error);

private:
    struct Item {
        QString group;
        QString relPath;
        QString text;
        Voice voice;
        QString key;
    };
    Stamps& m_stamps;
    int m_parallel;
    QList<Item> m_items;
};

// The volume dialog's test sound: a short bell, 16-bit PCM.
bool writeDing(const QString& path, QString* error);
// The beep of a wrong answer: short and soft, 16-bit PCM.
bool writeBeep(const QString& path, QString* error);

} // namespace cg
