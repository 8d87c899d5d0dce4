/*
 * Fixed lookups indexed by zero-based episode, exercise slot and dot value, plus unpacking a
 * stored colour value into a QColor.
 */
#include "shared/tables.h"

namespace zpb {

QString episodeTitle(int streich)
{
    static const char* titles[] = {"Erster Streich", "Zweiter Streich", "Dritter Streich", "Vierter Streich",
                                   "Fünfter Streich", "Sechster Streich", "Siebter Streich"};
    // A number outside 0..6 gives an empty title instead of reading past the array.
    return (streich >= 0 && streich < 7) ? QString::fromUtf8(titles[streich]) : QString();
}

// Zero-based streich 0 gives folder S1; there is no range check, so 7 gives S8.
QString episodeFolder(int streich) { return QStringLiteral("S%1").arg(streich + 1); }

const std::array<SlotInfo, 21>& slotTable()
{
    // The index is the slot number; slots 5 and 9 both open Form5.
    static const std::array<SlotInfo, 21> table{{
        {"sehen und hören", "Form3"},
        {"hören und mitlesen", "Form4"},
        {"hören und lesen (Original)", "Form9"},
        {"Englisch hören", "Form15"},
        {"Französisch hören", "Form16"},
        {"selbst lesen (leicht)", "Form5"},
        {"selbst lesen", "Form10"},
        {"Bild zum Satz finden", "Form11"},
        {"Satz zum Bild finden", "Form12"},
        {"selbst lesen (Original)", "Form5"},
        {"selbst erzählen", "Form6"},
        {"Reime finden", "Form7"},
        {"Inhalt kennen", "Form8"},
        {"Bilder ordnen", "Form19"},
        {"Jeppo hört Tobbelin zu ...", "Form14"},
        {"Lebenslauf Grimbold", "Form18"},
        {"Flimmerfloh", "Form23"},
        {"Ausmalbilder", "Form22"},
        {"Streich - Quartett", "Form20"},
        {"Zappelbuben Poster", "Form21"},
        {"Präsentation vorführen", "Form13"},
    }};
    return table;
}

int32_t dotColourValue(int value)
{
    switch (value) {
    case 0: return kRot;
    case 1: return kGelb;
    case 2: return kGruen;
    // Any value other than 0, 1 or 2 gives -1, which is none of the three colour values.
    default: return -1;
    }
}

QColor colourFromValue(int32_t value)
{
    // Bytes are read low to high as red, green, blue: kGelb 65535 is 0x00FFFF and gives (255, 255,
    // 0).
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace zpb
