#pragma once
// The requirement profile file Profil.dat: 315 numbers, episode by
// episode, slot by slot, kind by kind; and the number reading of the
// profile dialog's text boxes. The shipped one is Listen/Profil.dat; an
// installed program keeps the teacher's in the machine folder.

#include "shared/state.h"

#include <QString>
#include <optional>

namespace zpb {

constexpr int kProfileNumbers = kEpisodes * kGradedSlots * kKinds; // 315

// Zero-based line of (episode, slot, kind).
constexpr int profileLine(int episode, int slot, int kind) { return episode * 45 + slot * 3 + kind; }

// The profile the start-up reads: the machine folder's once a teacher saved
// one there, else the shipped one.
QString profileFilePath();
// Where "Profil erstellen" saves.
QString profileWritePath();
QString shippedProfilePath();

// The largest minimum the profile dialog takes (what a single holds).
bool isProfileValue(double value);

// Profil.dat as the start-up reads it: the first 315 items. Nothing when the
// file is missing, unreadable, too large or too short; `badLine` (1-based)
// and `badItem` tell the first item that is no number or one the dialog
// would not take (0 when none is to blame).
std::optional<ProfilArray> readProfile(const QString& path, int* badLine = nullptr, QString* badItem = nullptr);
// Rewrites the whole file, numbers with a decimal point whatever the locale.
bool writeProfile(const ProfilArray& profile, QString* error = nullptr);

// The runtime's Val: blanks ignored, the longest leading number counts
// (point as decimal sign, optional sign and exponent), 0 without one.
double runtimeVal(const QString& text);
// A minimum as the dialog shows it: "30", "2.5", ".5".
QString profileText(float value);

} // namespace zpb
