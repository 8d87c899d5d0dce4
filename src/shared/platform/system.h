#pragma once
// Clock, random generator, folders and shell: small seams a test can replace.

#include <QString>
#include <QUrl>
#include <memory>

namespace zpb {

// Seconds since midnight, as the runtime's timer gives them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual float secondsSinceMidnight() = 0;
};

// Uniform fractions in [0, 1).
class Random {
public:
    virtual ~Random() = default;
    virtual void seed(double value) = 0;
    virtual float next() = 0;
};

class Folders {
public:
    virtual ~Folders() = default;
    // The application-data folder shared by the users of this machine, without
    // a trailing separator; empty when it cannot be determined.
    virtual QString sharedDataFolder() = 0;
    // The folder that all accounts of this machine share for the program's
    // data, as the settings name it; empty when none is named.
    virtual QString machineDataFolder() { return QString(); }
};

class Shell {
public:
    virtual ~Shell() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens a document with the desktop's associated program.
    virtual bool openDocument(const QString& path) = 0;
};

Clock& clock();
Random& random();
Folders& folders();
Shell& shell();

// Replace a seam (nullptr restores the real one). The caller keeps ownership.
void setClock(Clock* c);
void setRandom(Random* r);
void setFolders(Folders* f);
void setShell(Shell* s);

// The runtime's Timer: seconds since midnight.
float Timer();
// Randomize Timer: seed from the clock.
void Randomize();
// Rnd: the next fraction in [0, 1).
float Rnd();
// Whole-number part of (Rnd * n) + offset.
int RandomInt(int n, int offset = 0);

} // namespace zpb
