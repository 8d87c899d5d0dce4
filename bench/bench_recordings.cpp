// The unlock pass over the recordings of a group of 30 children who have all
// told all seven episodes: its time and the folder listings it makes.

#include "admin/form17.h"
#include "shared/platform/controls.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "voice/recordings.h"
#include "bench_recordings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace zpb {

// Fills a temporary folder with recordings of 30 children for every page of every episode, points
// the program state and the login window's name list at them, times the unlock pass in
// Form17::Logik and puts the names and the state back.
void benchRecordings()
{
    QTemporaryDir dir;
    ProgramState& g = G();
    const ProgramState saved = g;
    ListBox* names = Forms::get<Form1>().List2;
    QStringList oldNames;
    for (int i = 0; i < names->ListCount(); ++i)
        oldNames << names->List(i);

    const QString klasse = QStringLiteral("Klasse 2b");
    // The name list is emptied only after its entries were saved in oldNames, and is refilled from
    // them at the end.
    names->Clear();
    for (int c = 0; c < 30; ++c) {
        const QString child = QStringLiteral("Kind %1").arg(c + 1);
        names->AddItem(child);
        for (int e = 0; e < kEpisodes; ++e) {
            const QString folder = joinPath(dir.path(), QStringLiteral("Sound"), episodeFolder(e));
            QDir().mkpath(folder);
            for (int p = 1; p <= kSeitenProStreich[e]; ++p) {
                QFile f(recordingPath(dir.path(), episodeFolder(e), klasse, child, p));
                f.open(QIODevice::WriteOnly);
                f.write("RIFF");
            }
        }
    }
    g.Speicherpfad = dir.path();
    g.Klasse = klasse;
    g.Spielername = QStringLiteral("Kind 7");
    g.SeitenProStreich = kSeitenProStreich;
    g.Spielstand = Ausgangszustand();
    g.LogikStreich = 3;

    std::vector<double> ms;
    long long listings = 0;
    // With 21 runs the sorted middle, ms[10], is the median; listings keeps the counter difference
    // of the last pass only.
    for (int i = 0; i < 21; ++i) {
        const long long before = recordingListings();
        QElapsedTimer t;
        t.start();
        Forms::get<Form17>().Logik();
        ms.push_back(t.nsecsElapsed() / 1e6);
        listings = recordingListings() - before;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-34s median %8.2f ms  (min %.2f, max %.2f, %zu runs)%s\n", "unlock pass, 30 children recorded",
                median, ms.front(), ms.back(), ms.size(), median <= 20 ? "  within goal" : "  OVER GOAL");
    std::printf("%-34s %lld folder listings per pass (goal: at most 7)\n", "  recordings looked up with", listings);

    names->Clear();
    for (const QString& n : oldNames)
        names->AddItem(n);
    g = saved;
}

} // namespace zpb
