#pragma once
// Listening to classmates' recordings; the check fills the list of
// classmates who told the episode.

#include "selection/placeholder.h"

namespace zpb {

class Form14 : public PlaceholderForm {
    Q_OBJECT
public:
    Form14();
    ListBox* List2 = nullptr; // classmates with recordings of the episode

    // Fills List2 from the login window's names for episode Streich under Tonordner.
    void Aufnahmeprüfung();
    void Form_Activate() override;
    void Command6_Click() override;

private:
    bool m_toldNobody = false;
};

} // namespace zpb
