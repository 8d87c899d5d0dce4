#pragma once
// Applies the bottom-row layout to a window's buttons; shared by the paging,
// gap and picture-sentence windows.

class QWidget;

namespace zpb::reading {

// Centres the three bottom buttons and puts "zurück" in its corner; sizes stay.
void placeBottomRow(double W, double H, QWidget* command1, QWidget* command2, QWidget* command3, QWidget* command6);

} // namespace zpb::reading
