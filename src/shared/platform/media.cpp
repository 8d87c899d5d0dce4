/*
 * Hands out the playback, recording, mixer and printer objects the windows use. Each kind has a
 * slot holding an override factory and a fallback factory, and every create call goes through the
 * slot's make(). The fallbacks start as objects whose every operation fails without crashing. The
 * real implementations replace the fallbacks through the setDefault setters, while the plain
 * setters install or clear the override. All four slots are file-level globals, shared by every
 * caller.
 */
#include "shared/platform/media.h"

namespace zpb {

namespace {

// Stand-ins until a real device exists: every operation fails, nothing crashes.
class NoPlayback : public Playback {
public:
    bool renderFile(const QString&) override { return false; }
    void run() override {}
    void stop() override {}
    std::optional<double> duration() override { return std::nullopt; }
    // Reports true so that a sound which never started counts as ended, and a caller polling for
    // the end stops at once.
    bool completed() override { return true; }
};

class NoRecorder : public Recorder {
public:
    bool open(const QString&) override { return false; }
    bool record() override { return false; }
    bool stop() override { return false; }
    bool save(QString* = nullptr) override { return false; }
    bool close() override { return false; }
    bool play() override { return false; }
    bool playing() override { return false; }
};

class NoMixer : public Mixer {
public:
    bool open() override { return false; }
    bool findControl(MixerControl, long*, long*) override { return false; }
    bool readControl(MixerControl, long*) override { return false; }
    bool writeControl(MixerControl, long) override { return false; }
};

class NoPrinter : public Printer {
public:
    bool available() override { return false; }
    QSizeF pageSizeTwips() override { return {}; }
    bool drawPicture(const QImage&, const QRectF&) override { return false; }
    bool endDoc() override { return false; }
};

// `current` is the override and `fallback` the registered default; make() prefers `current`
// whenever it holds a function.
template <typename F>
struct Slot {
    F current;
    F fallback;
    auto make() const { return current ? current() : fallback(); }
};

Slot<PlaybackFactory> g_playback{{}, [] { return std::unique_ptr<Playback>(new NoPlayback); }};
Slot<RecorderFactory> g_recorder{{}, [] { return std::unique_ptr<Recorder>(new NoRecorder); }};
Slot<MixerFactory> g_mixer{{}, [] { return std::unique_ptr<Mixer>(new NoMixer); }};
Slot<PrinterFactory> g_printer{{}, [] { return std::unique_ptr<Printer>(new NoPrinter); }};

} // namespace

std::unique_ptr<Playback> createPlayback() { return g_playback.make(); }
std::unique_ptr<Recorder> createRecorder() { return g_recorder.make(); }
std::unique_ptr<Mixer> createMixer() { return g_mixer.make(); }
std::unique_ptr<Printer> createPrinter() { return g_printer.make(); }

// Storing an empty function clears the override, so make() goes back to the fallback.
void setPlaybackFactory(PlaybackFactory f) { g_playback.current = std::move(f); }
void setRecorderFactory(RecorderFactory f) { g_recorder.current = std::move(f); }
void setMixerFactory(MixerFactory f) { g_mixer.current = std::move(f); }
void setPrinterFactory(PrinterFactory f) { g_printer.current = std::move(f); }

// An empty function is ignored, so the fallback stays callable and make() never calls an empty
// function.
void setDefaultPlaybackFactory(PlaybackFactory f) { if (f) g_playback.fallback = std::move(f); }
void setDefaultRecorderFactory(RecorderFactory f) { if (f) g_recorder.fallback = std::move(f); }
void setDefaultMixerFactory(MixerFactory f) { if (f) g_mixer.fallback = std::move(f); }
void setDefaultPrinterFactory(PrinterFactory f) { if (f) g_printer.fallback = std::move(f); }

} // namespace zpb
