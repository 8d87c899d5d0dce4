#pragma once
// The reward viewers' common window: one sheet picture, the previous and
// next arrows, the print button with its walking beetles, the gate's hint
// and count lines, "zurück" and the help beetle. The three viewers differ
// only in their files, their gate and a few manners (ViewerDesign).

#include "extras/printjob.h"
#include "extras/rewards.h"
#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <array>
#include <memory>

namespace zpb {

struct ViewerDesign {
    QString sheetPattern;   // under Bilder, "%1" the sheet number
    QString printPattern;   // the print picture, likewise
    QString lockedPattern;  // poster parts only: the locked preview
    bool printStretched = true;
    QString hint;           // file name under Toene/LT
    QString printCaption;
    QString printTitle;     // "%1" the sheet number
    bool backStopsSound = false;
    bool beetleKeepsLeft = false;
    bool hasCountLine = false;
    double countLeft = 0;
    bool countCentred = false;
};

class RewardViewer : public Form {
    Q_OBJECT
public:
    explicit RewardViewer(const ViewerDesign& design);

    PictureBox* Image1 = nullptr;  // the sheet
    PictureBox* Image3 = nullptr;  // background, put in by the launcher
    Button* Command1 = nullptr;    // previous sheet
    Button* Command3 = nullptr;    // next sheet
    Button* Command4 = nullptr;    // print
    Button* Command6 = nullptr;    // "zurück"
    PictureBox* Kaefer = nullptr;  // help beetle, object name "Käfer"
    QLabel* Label1 = nullptr;      // why the sheet cannot be printed yet
    QLabel* Label2 = nullptr;      // the green count line (not in every viewer)
    QTimer* Timer1 = nullptr;      // the print button's beetles; 250 ms while printing
    std::array<QPixmap, 3> Picture1; // the beetles' three frames
    int Tag = 1;                   // the next frame
    int PrintTicks = 0;            // fast ticks since the print ended

    void Form_Load() override;
    void Form_Activate() override;
    void Zentrieren();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();
    void Kaefer_Click();
    void Timer1_Timer();

    QString sheetPath(int n) const;
    QString printPath(int n) const;
    const ViewerDesign& design() const { return m_design; }
    // A print handed to the printer whose answer has not come yet.
    bool printPending() const { return m_job && !m_job->finished(); }

    // Fast ticks a print may take before the window stops waiting for it.
    static constexpr int kPrintPatience = 240;

protected:
    // The sheet's gate: shows the print button or the hint, sets the count.
    virtual void gate() = 0;
    void applyGate(const rewards::Gate& g);
    // The hint under the picture: wrapped to the room between the arrows.
    void placeHint();

private:
    void step(int d);
    void printFinished(PrintJob::Result r);
    ViewerDesign m_design;
    std::shared_ptr<PrintJob> m_job;
    int m_waitTicks = 0;
};

// The text a child is told when a print did not work.
QString printProblemText(PrintJob::Result r);

} // namespace zpb
