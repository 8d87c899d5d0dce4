/*
 * Holds the program's clock, random source, folders and shell as replaceable globals. Each
 * accessor returns the current object, which starts as the real one; the setters swap it, and null
 * restores the real one. Timer, Randomize, Rnd and RandomInt use whichever clock and random source
 * are current.
 */
#include "shared/platform/system.h"

#include "shared/settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>
#include <cmath>
#include <random>

namespace zpb {

namespace {

class RealClock : public Clock {
public:
    float secondsSinceMidnight() override
    {
        return QTime::currentTime().msecsSinceStartOfDay() / 1000.0f;
    }
};

class RealRandom : public Random {
public:
    // Seconds become thousandths, modulo 2^32: 43200.5 gives 43200500; negative values use their
    // absolute value.
    void seed(double value) override { m_engine.seed(static_cast<uint32_t>(std::fmod(std::fabs(value) * 1000.0, 4294967296.0))); }
    float next() override
    {
        std::uniform_real_distribution<float> d(0.0f, 1.0f);
        float v = d(m_engine);
        // Float rounding can give 1.0; mapping it to 0 keeps results in [0, 1).
        return v >= 1.0f ? 0.0f : v;
    }

private:
    // A fixed seed gives the same sequence until Randomize.
    std::mt19937 m_engine{12345};
};

class RealFolders : public Folders {
public:
    QString sharedDataFolder() override
    {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // Trailing slashes go, but a lone "/" stays.
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        return dir;
    }
    QString machineDataFolder() override
    {
        return setting(QString::fromLatin1(kMachineFolderKey), QString::fromLatin1(kMachineFolderDefault));
    }
};

class RealShell : public Shell {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool openDocument(const QString& path) override
    {
        // A missing file is refused before the desktop is asked.
        if (!QFileInfo::exists(path))
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

RealClock g_realClock;
RealRandom g_realRandom;
RealFolders g_realFolders;
RealShell g_realShell;
Clock* g_clock = &g_realClock;
Random* g_random = &g_realRandom;
Folders* g_folders = &g_realFolders;
Shell* g_shell = &g_realShell;

} // namespace

Clock& clock() { return *g_clock; }
Random& random() { return *g_random; }
Folders& folders() { return *g_folders; }
Shell& shell() { return *g_shell; }

void setClock(Clock* c) { g_clock = c ? c : &g_realClock; }
void setRandom(Random* r) { g_random = r ? r : &g_realRandom; }
void setFolders(Folders* f) { g_folders = f ? f : &g_realFolders; }
void setShell(Shell* s) { g_shell = s ? s : &g_realShell; }

float Timer() { return clock().secondsSinceMidnight(); }
void Randomize() { random().seed(Timer()); }
float Rnd() { return random().next(); }
// With n 6 and offset 1 the range is 1 to 6; Rnd 0.5 gives floor(3) + 1 = 4.
int RandomInt(int n, int offset) { return static_cast<int>(std::floor(Rnd() * n)) + offset; }

} // namespace zpb
