#pragma once
// Sound playback, recording, mixer and printer seams. Windows ask the
// factories for an object; tests install fakes through the setters.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zpb {

// One sound: build, start, ask for its length and its end, stop.
class Playback {
public:
    virtual ~Playback() = default;
    // False when the file is missing or cannot be played.
    virtual bool renderFile(const QString& path) = 0;
    virtual void run() = 0;
    virtual void stop() = 0;
    // Length in seconds, when known.
    virtual std::optional<double> duration() = 0;
    // True once playback has completed or was aborted; never waits.
    virtual bool completed() = 0;
    // True when completed() turns true by itself once the sound has been
    // heard to its end; a timer armed with the length then must not cut it.
    virtual bool endsItself() const { return false; }
};

// A wave recording device for one file at a time, driven by command words:
// open a file, record into it, stop, save, close (what was not saved is
// gone), play the open file. A command the device cannot carry out returns
// false and changes nothing. A save that could not write the file gives the
// reason; the file then stays as it was.
class Recorder {
public:
    virtual ~Recorder() = default;
    virtual bool open(const QString& path) = 0;
    virtual bool record() = 0;
    virtual bool stop() = 0;
    virtual bool save(QString* error = nullptr) = 0;
    virtual bool close() = 0;
    virtual bool play() = 0;
    virtual bool playing() = 0;
};

// The sound card's mixer: the loudspeaker and the microphone volume control.
enum class MixerControl { Wave, Mic };

class Mixer {
public:
    virtual ~Mixer() = default;
    // Opens the default card's mixer; false when there is none.
    virtual bool open() = 0;
    // Looks a control up and gives its range; false when the card has none.
    virtual bool findControl(MixerControl c, long* min, long* max) = 0;
    // The control's current value, asked of the card; false when refused.
    virtual bool readControl(MixerControl c, long* value) = 0;
    virtual bool writeControl(MixerControl c, long value) = 0;
};

// The default printer: one page per document, sizes in twips. A print may
// run on a worker thread: one object is used by one thread at a time.
class Printer {
public:
    virtual ~Printer() = default;
    virtual bool available() = 0;
    // The document's name in the printer queue.
    virtual void setTitle(const QString&) {}
    virtual QSizeF pageSizeTwips() = 0;
    virtual bool drawPicture(const QImage& picture, const QRectF& twips) = 0;
    virtual bool endDoc() = 0;
};

using PlaybackFactory = std::function<std::unique_ptr<Playback>()>;
using RecorderFactory = std::function<std::unique_ptr<Recorder>()>;
using MixerFactory = std::function<std::unique_ptr<Mixer>()>;
using PrinterFactory = std::function<std::unique_ptr<Printer>()>;

std::unique_ptr<Playback> createPlayback();
std::unique_ptr<Recorder> createRecorder();
std::unique_ptr<Mixer> createMixer();
std::unique_ptr<Printer> createPrinter();

// An empty function restores the real implementation.
void setPlaybackFactory(PlaybackFactory f);
void setRecorderFactory(RecorderFactory f);
void setMixerFactory(MixerFactory f);
void setPrinterFactory(PrinterFactory f);

// The real implementations register themselves here (called once at start-up).
void setDefaultPlaybackFactory(PlaybackFactory f);
void setDefaultRecorderFactory(RecorderFactory f);
void setDefaultMixerFactory(MixerFactory f);
void setDefaultPrinterFactory(PrinterFactory f);

} // namespace zpb
