#pragma once
// Shared test fixture: fresh program state, a fake clock and random
// generator, recorded message boxes, non-blocking modal windows and
// temporary program and data folders.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/system.h"
#include "shared/state.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <optional>

namespace zpb::test {

class FakeClock : public Clock {
public:
    float now = 36000.0f;
    float secondsSinceMidnight() override { return now; }
};

// Returns the queued fractions in turn, then `fallback`.
class FakeRandom : public Random {
public:
    std::deque<float> queue;
    float fallback = 0.0f;
    int seeds = 0;
    void seed(double) override { ++seeds; }
    float next() override
    {
        if (queue.empty())
            return fallback;
        float v = queue.front();
        queue.pop_front();
        return v;
    }
};

class FakeShell : public Shell {
public:
    QStringList opened;
    bool result = true;
    bool openUrl(const QUrl& url) override { opened << url.toString(); return result; }
    bool openDocument(const QString& path) override { opened << path; return result; }
};

class FakeFolders : public Folders {
public:
    QString folder;
    QString sharedDataFolder() override { return folder; }
    QString machine; // none unless a test names one
    QString machineDataFolder() override { return machine; }
};

class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    FakeClock clock;
    FakeRandom random;
    FakeShell shell;
    FakeFolders folders;
    QList<ShownMessage> messages;
    // Answers for message boxes in turn; OK (1) when empty.
    std::deque<int> answers;
    // The code the program would have ended with (it goes on in tests).
    std::optional<int> programEnded;

    QTemporaryDir root;
    QString programDir;   // Programmordner
    QString sharedDir;    // the shared application-data folder
    QString localDir;     // Lokalordner
    QString dataDir;      // Speicherpfad (Lokalordner/Daten)

    // Writes a Windows-1252 CR LF file below a folder, making its parents.
    static void writeFile(const QString& path, const QStringList& lines);
    static void writeBytes(const QString& path, const QByteArray& bytes);
    static QByteArray readBytes(const QString& path);
    // A data folder as a fresh installation has it.
    void makeDataFolder(const QStringList& groups = {QStringLiteral("Klasse 1")},
                        const QStringList& names = {QStringLiteral("Jeppo")});
    // A requirement profile of 315 zeros (the constructor writes one).
    void makeProfile(float value = 0.0f);
};

// A requirement profile with every minimum `value`.
inline ProfilArray profileOf(float value)
{
    ProfilArray p{};
    for (auto& e : p)
        for (auto& k : e)
            k.fill(value);
    return p;
}

} // namespace zpb::test
