#pragma once
// The start-up window: finds the local and data folders, plays a start verse,
// shows the version and continues to the login window.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace zpb {

class frmSplash : public Form {
    Q_OBJECT
public:
    frmSplash();

    QTimer* Timer3 = nullptr; // the start-up step, once, 200 ms after the load
    QTimer* Timer2 = nullptr; // enables "weiter" after ten seconds at the latest
    QTimer* Timer1 = nullptr; // the auto-continue, every second
    QFrame* Frame1 = nullptr;
    Button* Command1 = nullptr; // "weiter"
    PictureBox* Image3 = nullptr; // stops the verse
    PictureBox* imgLogo = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblCompanyDetails = nullptr;
    QLabel* lblCompanyProduct = nullptr; // link to the publisher's web page
    PictureBox* Image1 = nullptr;
    PictureBox* Image2 = nullptr;

    // Ticks of Timer1 so far.
    int AutoSekunden = 0;

    void Form_Load() override;
    void Timer3_Timer();
    void Timer1_Timer();
    void Timer2_Timer();
    void Command1_Click();
    void Image3_Click();
    void Image1_Click();
    void Image2_Click();
    void lblCompanyProduct_Click();
    void lblCompanyProduct_MouseMove();
    void Frame1_MouseMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPublisherPage();
};

// The start verse for a draw r in 1..28, below the program folder.
QString startVerse(int r);
// Speicherpfad from ZpbNet.dat in the local data folder.
QString dataPathFrom(const QString& lokalordner);

} // namespace zpb
