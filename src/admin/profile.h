#pragma once
// The requirement profile file Listen/Profil.dat: 315 numbers, episode by
// episode, slot by slot, kind by kind; and the number reading of the
// profile dialog's text boxes.

#include "shared/state.h"

#include <QString>

namespace zpb {

constexpr int kProfileNumbers = kEpisodes * kGradedSlots * kKinds; // 315

// Zero-based line of (episode, slot, kind).
constexpr int profileLine(int episode, int slot, int kind) { return episode * 45 + slot * 3 + kind; }

QString profileFilePath();
// Rewrites the whole file, numbers with a decimal point whatever the locale.
bool writeProfile(const ProfilArray& profile, QString* error = nullptr);

// The runtime's Val: blanks ignored, the longest leading number counts
// (point as decimal sign, optional sign and exponent), 0 without one.
double runtimeVal(const QString& text);
// A minimum as the dialog shows it: "30", "2.5", ".5".
QString profileText(float value);

} // namespace zpb
