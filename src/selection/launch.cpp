// The selection window's load (preloading the exercise windows) and its
// start button (the exercise launcher).

#include "selection/form2.h"

#include "admin/form17.h"
#include "extras/form18.h"
#include "extras/form20.h"
#include "extras/form21.h"
#include "extras/form22.h"
#include "matching/form11.h"
#include "matching/form12.h"
#include "matching/form19.h"
#include "matching/form7.h"
#include "matching/form8.h"
#include "reading/form10.h"
#include "reading/form15.h"
#include "reading/form16.h"
#include "reading/form23.h"
#include "reading/form3.h"
#include "reading/form4.h"
#include "reading/form5.h"
#include "reading/form9.h"
#include "selection/launcher.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/form1.h"
#include "startup/meldung.h"
#include "voice/form13.h"
#include "voice/form14.h"
#include "voice/form6.h"

#include <functional>

namespace zpb {

namespace {

// The window that runs one slot, with its first-picture box, its background box, and an optional
// step run before it is shown; a null form marks an unknown slot.
struct SlotWindow {
    Form* form = nullptr;
    PictureBox* image1 = nullptr;
    PictureBox* image3 = nullptr;
    std::function<void()> prepare;
};

template <typename T>
SlotWindow pageWindow()
{
    T& f = Forms::get<T>();
    // The page windows lay out their first text page through Textanzeige before they are shown.
    return {&f, f.Image1, f.Image3, [&f] { f.Textanzeige(); }};
}

// The picture-and-sentence windows load their pictures with each task.
template <typename T>
SlotWindow taskWindow()
{
    T& f = Forms::get<T>();
    return {&f, nullptr, f.Image3, [&f] { f.Aufgabe(); }};
}

template <typename T>
SlotWindow plainWindow()
{
    T& f = Forms::get<T>();
    // An empty prepare makes the launcher skip the preparing step.
    return {&f, f.Image1, f.Image3, {}};
}

SlotWindow slotWindow(int slot)
{
    // Slots 5 and 9 share Form5; the launcher tells them apart only by setting Originaltext.
    switch (slot) {
    case 0: return plainWindow<Form3>();
    case 1: return pageWindow<Form4>();
    case 2: return pageWindow<Form9>();
    case 3: return pageWindow<Form15>();
    case 4: return pageWindow<Form16>();
    case 5: case 9: return pageWindow<Form5>();
    case 6: return pageWindow<Form10>();
    case 7: return taskWindow<Form11>();
    case 8: return taskWindow<Form12>();
    case 10: return plainWindow<Form6>();
    case 11: return pageWindow<Form7>();
    case 12: return pageWindow<Form8>();
    case 13: return taskWindow<Form19>();
    case 14: return plainWindow<Form14>();
    case 15: return plainWindow<Form18>();
    case 16: return pageWindow<Form23>();
    case 17: return plainWindow<Form22>();
    case 18: return plainWindow<Form20>();
    case 19: return plainWindow<Form21>();
    case 20: return plainWindow<Form13>();
    // Both callers check for this null form before using the result.
    default: return {};
    }
}

// A Form without a visible border, shown again if changing the flag hid it.
void borderNone(Form& f)
{
    // An already frameless window is left alone, so it is not hidden and shown again for nothing.
    if (f.windowFlags() & Qt::FramelessWindowHint)
        return;
    // The visibility is read before the flag changes, because afterwards it can no longer tell
    // whether the window had been shown.
    const bool visible = f.isVisible();
    f.setBorderStyleNone();
    if (visible)
        f.show();
}

} // namespace

void Form2::Form_Load()
{
    // Frames 2 and 3 take Frame 1's height, so the columns line up.
    setTwHeight(Frame2, twHeight(Frame1));
    setTwHeight(Frame3, twHeight(Frame1));

    // One face for every next button: the story viewer's.
    const std::function<Button*()> nextButtons[] = {
        [] { return Forms::get<Form4>().Command3; },  [] { return Forms::get<Form5>().Command3; },
        [] { return Forms::get<Form6>().Command3; },  [] { return Forms::get<Form7>().Command3; },
        [] { return Forms::get<Form7>().Command4; },  [] { return Forms::get<Form8>().Command3; },
        [] { return Forms::get<Form9>().Command3; },  [] { return Forms::get<Form10>().Command3; },
        [] { return Forms::get<Form11>().Command3; }, [] { return Forms::get<Form12>().Command3; },
        [] { return Forms::get<Form13>().Command3; }, [] { return Forms::get<Form14>().Command3; },
        [] { return Forms::get<Form15>().Command3; }, [] { return Forms::get<Form16>().Command3; },
        [] { return Forms::get<Form19>().Command3; }, [] { return Forms::get<Form20>().Command3; },
        [] { return Forms::get<Form21>().Command3; }, [] { return Forms::get<Form22>().Command3; },
    };
    // The picture, the height and the width are each copied from Form3's next button, so every
    // next button in the list ends up with the same face and size.
    for (const auto& b : nextButtons)
        b()->setPicture(Forms::get<Form3>().Command3->picture());
    for (const auto& b : nextButtons)
        setTwHeight(b(), twHeight(Forms::get<Form3>().Command3));
    for (const auto& b : nextButtons) {
        Button* button = b();
        setTwWidth(button, twWidth(Forms::get<Form3>().Command3));
        // Setting the same picture again after the resize makes the icon follow the button's new
        // size.
        button->setPicture(button->picture()); // icon follows the new size
    }

    borderNone(Forms::get<Form1>());
    borderNone(*this);
    borderNone(Forms::get<Form3>());
    borderNone(Forms::get<Form4>());
    borderNone(Forms::get<Form5>());
    borderNone(Forms::get<Form6>());
    borderNone(Forms::get<Form7>());
    borderNone(Forms::get<Form8>());
    borderNone(Forms::get<Form9>());
    borderNone(Forms::get<Form10>());
    borderNone(Forms::get<Form11>());
    borderNone(Forms::get<Form13>());
    borderNone(Forms::get<Form14>());
    borderNone(Forms::get<Form15>());
    borderNone(Forms::get<Form16>());
    borderNone(Forms::get<Form17>());
    borderNone(Forms::get<Form18>());
    borderNone(Forms::get<Form19>());
    borderNone(Forms::get<Form20>());
    borderNone(Forms::get<Form21>());
    borderNone(Forms::get<Form22>());
}

void Form2::prefetchChosen()
{
    // The start button is the next click: the window is made ready and its
    // first picture decodes in the meantime, also for a window that gave its
    // platform window back.
    const ProgramState& g = G();
    const int slot = g.Uebung;
    const int streich = g.Streich;
    // A slot or episode out of range, or an exercise still on its red dot, is never made ready, so
    // nothing is prefetched for a start that would be refused.
    if (slot < 0 || slot >= kSlots || streich < 0 || streich >= kEpisodes || slotDot(g.Spielstand, streich, slot) == 0)
        return;
    const SlotWindow w = slotWindow(slot);
    // One window made ready at a time: the one chosen before gives its buffer back.
    if (m_prepared && m_prepared != w.form)
        m_prepared->releaseScreenBuffer();
    m_prepared = w.form;
    // A child may look at the start button a while before pressing it.
    if (w.form)
        w.form->prepareShow(15000);
    const SlotPlan plan = slotPlan(g.Programmordner, streich, slot);
    // The task windows have no first-picture box and their plans name no first picture, so they
    // prefetch nothing here.
    if (!plan.firstPicture.isEmpty() && w.image1)
        w.image1->prefetch({plan.firstPicture});
}

void Form2::Command1_Click()
{
    // A second press while a start is under way starts nothing.
    if (m_starting)
        return;
    // Done clears m_starting whenever the function is left, on every early return as well as after
    // ShowModal returns.
    m_starting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_starting};

    ProgramState& g = G();
    const int slot = g.Uebung;
    const int streich = g.Streich;
    if (slot < 0 || slot >= kSlots || streich < 0 || streich >= kEpisodes)
        return;
    // A grading whose window never came back here leaves no pass skipped.
    m_unlockedByGrading = false;

    // A locked exercise only hides the start button, sets RoterPunkt and shows the red-dot
    // message; the run counters and windows stay as they were.
    if (slotDot(g.Spielstand, streich, slot) == 0) {
        Command1->hide();
        g.RoterPunkt = True;
        showMessage(redDotText(), 0, 100);
        return;
    }

    // A fresh run starts here: the episode's title and sound folder are set, the counters are
    // zeroed and the start time is taken from Timer.
    g.Streichtitel = episodeTitle(streich);
    g.Tonordner = episodeFolder(streich);
    g.Verweilzeit = 0;
    g.BetrachteteSeiten = 0;
    g.RichtigeLoesungen = 0;
    g.Fehlversuche = 0;
    g.Startzeit = Timer();

    const SlotPlan plan = slotPlan(g.Programmordner, streich, slot);
    SlotWindow w = slotWindow(slot);
    if (!w.form)
        return;

    // Content is checked before anything of the window changes; a problem
    // is reported to the teacher and the child stays here.
    std::optional<QStringList> lines;
    if (!plan.content.isEmpty()) {
        QString message;
        lines = loadContentLines(plan.content, plan.pictureSentences, &message);
        if (!lines) {
            MsgBox(message, vbExclamation);
            return;
        }
    }
    std::optional<QString> lifeText, poemText;
    // Slot 15 needs two box texts; the poem is read only when the life text loaded, so the message
    // names the first file that failed.
    if (slot == 15) {
        QString message;
        lifeText = loadBoxText(joinPath(g.Programmordner, QStringLiteral("Listen"), QStringLiteral("GRLebenslauf.txt")), &message);
        if (lifeText)
            poemText = loadBoxText(joinPath(g.Programmordner, QStringLiteral("Listen"), QStringLiteral("Gedicht.txt")), &message);
        if (!lifeText || !poemText) {
            MsgBox(message, vbExclamation);
            return;
        }
    }
    if (!plan.firstPicture.isEmpty()) {
        const int16_t oldBild = g.Bildnummer;
        // Bildnummer is 1 during the picture load for slot 17 and goes back to its old value if
        // the load fails, so a refused start leaves it unchanged.
        if (slot == 17)
            g.Bildnummer = 1;
        // A window without a first-picture box counts as a failed load, so the start is refused.
        if (!w.image1 || !w.image1->LoadPicture(plan.firstPicture)) {
            g.Bildnummer = oldBild;
            MsgBox(missingPictureText(plan.firstPicture), vbExclamation);
            return;
        }
        g.Bildnummer = 1;
    }
    if (lines) {
        // Lines are stored from index 1 on: three lines fill Textzeilen[1] to [3] and set
        // Zeilenzahl to 3; loadContentLines has already refused any file with more than
        // kMaxTextLines lines.
        g.Zeilenzahl = static_cast<int16_t>(lines->size());
        for (int i = 0; i < lines->size(); ++i)
            g.Textzeilen[i + 1] = lines->at(i);
    }
    // The preparing step runs only after the lines and the first picture are in place.
    if (w.prepare)
        w.prepare();
    if (w.image3) {
        // The exercise window gets this window's background, sprites included, stretched to this
        // window's size and kept behind its other controls.
        w.image3->setPicture(Image3->picture());
        w.image3->setDecoration(Image3->decoration());
        w.image3->copySpritesOf(*Image3);
        w.image3->lower();
        w.image3->setGeometry(0, 0, width(), height());
    }
    switch (slot) {
    case 5: g.Originaltext = False; break;
    case 9: g.Originaltext = True; break;
    case 14: Forms::get<Form14>().Aufnahmeprüfung(); break;
    case 15: {
        Form18& page = Forms::get<Form18>();
        page.RichTextBox1->setText(*lifeText);
        page.RichTextBox2->setText(*poemText);
        break;
    }
    case 17: Forms::get<Form22>().Bilderprüfung(); break;
    default: break;
    }
    // ShowModal is reached only after every check and every preparing step has succeeded.
    w.form->ShowModal();
}

} // namespace zpb
