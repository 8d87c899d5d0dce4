#pragma once
// Fixed tables: episodes, exercise slots, dot colours.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

namespace zpb {

// "Erster Streich" .. "Siebter Streich"
QString episodeTitle(int streich);
// "S1" .. "S7"
QString episodeFolder(int streich);

// Story pages per episode (14, 12, 15, 13, 17, 18, 15).
constexpr std::array<int16_t, 7> kSeitenProStreich{14, 12, 15, 13, 17, 18, 15};

struct SlotInfo {
    const char* label;   // caption on the selection window (UTF-8)
    const char* window;  // object name of the exercise window
};
// Slots 0..20.
const std::array<SlotInfo, 21>& slotTable();

// Dot colour values in the 0x00BBGGRR byte order of the data files.
constexpr int32_t kRot = 255;
constexpr int32_t kGelb = 65535;
constexpr int32_t kGruen = 65280;
// Dot colour value for plane-0 value 0, 1, 2.
int32_t dotColourValue(int value);
QColor colourFromValue(int32_t value);

} // namespace zpb
