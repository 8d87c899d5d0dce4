#pragma once
// The common design of the story viewer and the page-reading windows:
// picture, background, arrows, listen button, "zurück" and the help beetle.
// Paging finds the first and last page by loading the neighbouring picture
// into Form3.Picture1 (the probe); a failed load means there is no such page.

#include "shared/platform/controls.h"
#include "shared/platform/form.h"

#include <QString>

namespace zpb {

class PageWindow : public Form {
    Q_OBJECT
public:
    // How a window leaves through "zurück".
    enum class Back {
        StopFirstClearBackground, // stop sound, arrows, grade, clear background, hide
        GradeThenStop,            // arrows, grade, stop sound, hide
        StopThenGrade,            // stop sound, arrows, grade, hide
        NoGrading,                // arrows, stop sound, hide
    };
    enum class Scheme { Episode, SecondStory };

    struct Design {
        QString soundPrefix;   // "qx-" ...; empty: no listen button
        Back back = Back::GradeThenStop;
        Scheme scheme = Scheme::Episode;
        bool storyViewer = false;
        bool focusListenOnUndo = false;
        bool countsListening = false;
        bool beetleKeepsLeft = false;
    };

    explicit PageWindow(const Design& design);

    PictureBox* Image1 = nullptr;   // the page picture
    PictureBox* Image3 = nullptr;   // background, put in by the launcher
    Button* Command1 = nullptr;     // previous page
    Button* Command2 = nullptr;     // listen
    Button* Command3 = nullptr;     // next page
    Button* Command6 = nullptr;     // "zurück"
    PictureBox* Kaefer = nullptr;   // help beetle, object name "Käfer"

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command6_Click();
    void Kaefer_Click();
    void Form_Activate() override;

    // Fits picture (and text) to the window and sets the beetle on the picture.
    virtual void Zentrieren() = 0;
    // The page text; nothing in the story viewer.
    virtual void Textanzeige() {}

    // Picture file of page n in this window's scheme.
    QString picturePath(int page) const;
    // Page sound of page n ("" without a listen button).
    QString pageSoundPath(int page) const;
    // The spoken hint of this window.
    virtual QString hintPath() const = 0;

    const Design& design() const { return m_design; }

    // Grading on "zurück"; tests replace it to see when it runs.
    static void setGradingHook(std::function<void()> hook);

protected:
    // Places the beetle on the picture's top edge, at a random x unless kept.
    void placeBeetle(bool keepLeft);

private:
    void step(int d);
    void grade();
    Design m_design;
};

} // namespace zpb
