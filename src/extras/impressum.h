#pragma once
// The credits window: under a title picture the credits slide into a blue
// box one row at a time, heading first, then its line, in an endless loop.
// Five timers hand the animation on to each other; exactly one runs.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <array>

namespace zpb {

struct Credit {
    QString heading;
    QString text;
};
// Rows 1..22 (index 0 is row 1).
const std::array<Credit, 22>& creditRows();

class Impressum : public Form {
    Q_OBJECT
public:
    Impressum();
    PictureBox* Image1 = nullptr;   // title picture
    QWidget* Picture1 = nullptr;    // the blue credit box
    QLabel* Label1 = nullptr;       // heading of the row on show
    QLabel* Label2 = nullptr;       // its text
    Button* Command1 = nullptr;     // "OK"
    std::array<QTimer*, 5> Timmer{}; // Timmer1 .. Timmer5

    int CreditRowCount = 22;
    int CreditRow = 0;
    std::array<int, 5> TickCount{}; // [1] .. [4] count Timmer2 .. Timmer5

    void Form_Activate() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Command1_Click();
    void Timmer1_Timer();
    void Timmer2_Timer();
    void Timmer3_Timer();
    void Timmer4_Timer();
    void Timmer5_Timer();
    // The timer that runs now (1..5), 0 for none.
    int running() const;

private:
    void stopAll();
    std::array<Credit, 23> m_texts{};
};

} // namespace zpb
