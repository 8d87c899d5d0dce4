#pragma once
// The reward viewers by name, and the launcher's way of opening one.

#include "extras/form20.h"
#include "extras/form21.h"
#include "extras/form22.h"
#include "shared/state.h"

#include <QtTest>

namespace zpb::test {

inline RewardViewer& viewer(const QString& name)
{
    if (name == "Form20") return Forms::get<Form20>();
    if (name == "Form21") return Forms::get<Form21>();
    return Forms::get<Form22>();
}

// Every graded dot green: nothing is locked.
inline void allGreen()
{
    for (auto& e : G().Spielstand)
        for (int k = 0; k < kGradedSlots; ++k)
            e[k][0] = 2;
}

// As the launcher opens a viewer: sheet 1, the colouring gate, the modal show.
inline void openViewer(RewardViewer& v)
{
    G().Bildnummer = 1;
    QVERIFY(v.Image1->LoadPicture(v.sheetPath(1)));
    if (auto* f22 = qobject_cast<Form22*>(&v))
        f22->Bilderprüfung();
    v.ShowModal();
}

} // namespace zpb::test
