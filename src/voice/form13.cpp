#include "voice/form13.h"

#include "shared/state.h"
#include "shared/tables.h"
#include "voice/recordings.h"

namespace zpb {

Form13::Form13() : PlaceholderForm(20, false) {}

void Form13::Aufnahmenvorhanden()
{
    ProgramState& g = G();
    g.Tonordner = episodeFolder(g.Streich);
    g.HatAufnahmen = False;
    const int pages = g.SeitenProStreich[g.Streich];
    const int count = countRecordings(g.Speicherpfad, g.Tonordner, g.Klasse, g.Spielername, pages);
    if (enoughRecordings(count, pages))
        g.HatAufnahmen = True;
}

} // namespace zpb
