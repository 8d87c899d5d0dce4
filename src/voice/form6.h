#pragma once
// "selbst erzählen": the child tells the episode into the microphone page by
// page. A take replaces the page's recording once it is saved whole (the old
// one stays until then), lasts at most 30 seconds and can be heard back at
// once. The 400 ms poll runs while the window is shown and keeps Tondatei on
// the shown page's recording.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"
#include "shared/platform/media.h"

#include <QTimer>
#include <memory>

namespace zpb {

class Form6 : public Form {
    Q_OBJECT
public:
    Form6();
    ~Form6() override;

    PictureBox* Image1 = nullptr;   // the page's story picture
    PictureBox* Image3 = nullptr;   // background, put in by the launcher
    Button* Command4 = nullptr;     // record / stop; property "Tag": "0" idle, "1" taking
    Button* Command2 = nullptr;     // hear the page's take
    Button* Command5 = nullptr;     // volume dialog
    Button* Command1 = nullptr;     // previous page
    Button* Command3 = nullptr;     // next page
    Button* Command6 = nullptr;     // "zurück"
    PictureBox* Kaefer = nullptr;   // help beetle, object name "Käfer"
    QTimer* Timer1 = nullptr;       // availability poll, 400 ms while shown
    QTimer* Timer2 = nullptr;       // take limit, 30 s

    Recorder* MMControl1() const { return m_mci.get(); }
    bool taking() const;

    void Form_Load() override;
    void Form_Activate() override;
    void Zentrieren();
    void Command4_Click();
    void Timer2_Timer();
    void Command2_Click();
    void Timer1_Timer();
    void Command3_Click();
    void Command1_Click();
    void Command5_Click();
    void Command6_Click();
    void Kaefer_Click();

private:
    void step(int d);
    void setTag(bool taking);
    QString pagePath() const;

    std::unique_ptr<Recorder> m_mci;
    QPixmap m_stopFace;   // Picture1
    QPixmap m_recordFace; // Picture2
};

} // namespace zpb
