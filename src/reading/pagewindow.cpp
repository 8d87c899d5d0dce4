#include "shared/platform/controls.h"
#include "reading/pagewindow.h"

#include "reading/buttonrow.h"
#include "reading/form3.h"
#include "reading/layout.h"
#include "selection/form2.h"
#include "shared/platform/beetle.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"

namespace zpb {

namespace {
std::function<void()>& gradingHook()
{
    static std::function<void()> hook;
    return hook;
}

// Design sizes in twips.
constexpr double kArrow = 975;
constexpr double kSmallNext = 495; // the family's next button until the selection window gives it the common face
constexpr double kBackW = 1575, kBackH = 1095;
constexpr double kBeetleW = 930, kBeetleH = 465;
} // namespace

void PageWindow::setGradingHook(std::function<void()> hook) { gradingHook() = std::move(hook); }

PageWindow::PageWindow(const Design& design) : m_design(design)
{
    Image3 = makeExerciseScreen(this);

    Image1 = new PictureBox(this, QStringLiteral("Bild der Seite"));
    Image1->setObjectName(QStringLiteral("Image1"));

    const bool story = design.storyViewer;
    Command1 = new Button(QString(), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QStringLiteral("vorige Seite"));
    setTwGeometry(Command1, 0, 0, kArrow, kArrow);
    Command1->setPicture(resourcePicture(QStringLiteral("pfeil_links")));
    Command1->hide();

    Command2 = new Button(QString(), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAccessibleName(QStringLiteral("Seite anhören"));
    setTwGeometry(Command2, 0, 0, kArrow, kArrow);
    Command2->setPicture(resourcePicture(QStringLiteral("hoeren")));
    if (design.soundPrefix.isEmpty())
        Command2->hide();

    Command3 = new Button(QString(), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAccessibleName(QStringLiteral("nächste Seite"));
    const double next = story ? kArrow : kSmallNext;
    setTwGeometry(Command3, 0, 0, next, next);
    Command3->setPicture(resourcePicture(QStringLiteral("pfeil_rechts")));

    Command6 = new Button(QStringLiteral("zurück"), this);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command6->setFont(childFont(18));
    setTwGeometry(Command6, 200, 200, kBackW, kBackH);
    Command6->setPicture(resourcePicture(QStringLiteral("zurueck")));

    Kaefer = new PictureBox(this, QStringLiteral("Hilfe anhören"));
    Kaefer->setObjectName(QStringLiteral("Käfer"));
    Kaefer->setPicture(resourcePicture(QStringLiteral("kaefer")));
    setTwGeometry(Kaefer, 200, 200, kBeetleW, kBeetleH);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
}

QString PageWindow::picturePath(int page) const
{
    const QString file = m_design.scheme == Scheme::SecondStory
        ? QStringLiteral("p%1.jpg").arg(page)
        : QStringLiteral("%1streich-%2.jpg").arg(G().Streich + 1).arg(page);
    return joinPath(G().Programmordner, QStringLiteral("Bilder"), file);
}

QString PageWindow::pageSoundPath(int page) const
{
    if (m_design.soundPrefix.isEmpty())
        return {};
    return joinPath(G().Programmordner, QStringLiteral("Toene"), G().Tonordner,
                    m_design.soundPrefix + QString::number(page) + QStringLiteral(".mp3"));
}

void PageWindow::Command1_Click() { step(-1); }
void PageWindow::Command3_Click() { step(+1); }

void PageWindow::step(int d)
{
    ProgramState& g = G();
    // The story viewer stops before counting, the others count first; nothing
    // can tell the two apart.
    stopSound();
    if (d > 0 && g.BetrachteteSeiten < 32767)
        ++g.BetrachteteSeiten;
    Button* towards = d > 0 ? Command3 : Command1;
    Button* away = d > 0 ? Command1 : Command3;

    g.Bildnummer = int16_t(g.Bildnummer + d);
    bool ok = Image1->LoadPicture(picturePath(g.Bildnummer));
    if (ok) {
        Zentrieren();
        Textanzeige();
        Image1->show();
        away->show();
        // The probe: the page beyond exists and its header reads. This
        // page's picture, if not decoded yet, and the three pages ahead are
        // decoded off this thread meanwhile, so that a child paging on finds
        // them ready; decodes of pages passed by are dropped.
        g.Bildnummer = int16_t(g.Bildnummer + d);
        PictureBox* probe = Forms::get<Form3>().Picture1;
        ok = probe->LoadPicture(picturePath(g.Bildnummer));
        if (ok)
            Image1->prefetchPages([this](int n) { return picturePath(n); }, g.Bildnummer - d, d);
    }
    if (ok) {
        g.Bildnummer = int16_t(g.Bildnummer - d);
        return;
    }

    // No page in this direction: back to the last page that loaded.
    g.Bildnummer = int16_t(g.Bildnummer - d);
    // Image1 still holds that page's picture when the file has vanished
    // meanwhile; the window then simply keeps showing it.
    Image1->LoadPicture(picturePath(g.Bildnummer));
    Zentrieren();
    Textanzeige();
    Image1->show();
    towards->hide();
    if (m_design.focusListenOnUndo)
        Command2->setFocus();
}

void PageWindow::Command2_Click()
{
    if (m_design.soundPrefix.isEmpty())
        return;
    if (m_design.countsListening && G().RichtigeLoesungen < 32767)
        ++G().RichtigeLoesungen;
    // A page sound that cannot be played leaves the window as it is.
    playSound(pageSoundPath(G().Bildnummer));
}

void PageWindow::grade()
{
    if (gradingHook())
        gradingHook()();
    else
        Forms::get<Form2>().Memosichern();
}

void PageWindow::Command6_Click()
{
    auto arrows = [this] {
        Command1->hide();
        Command3->show();
    };
    switch (m_design.back) {
    case Back::StopFirstClearBackground:
        stopSound();
        arrows();
        // The background goes only after the grading: its message stands
        // over this window, which keeps its picture until it hides.
        grade();
        Image3->clearPicture();
        break;
    case Back::GradeThenStop:
        arrows();
        grade();
        stopSound();
        break;
    case Back::StopThenGrade:
        stopSound();
        arrows();
        grade();
        break;
    case Back::NoGrading:
        arrows();
        stopSound();
        break;
    }
    Hide();
    // A hidden window keeps its page but not the decoded picture, and the
    // pages ahead need no decoding any more.
    Image1->releaseDecoded();
    Pictures::dropPrefetches();
    Pictures::trim();
}

void PageWindow::Kaefer_Click()
{
    const reading::Box image{twLeft(Image1), twTop(Image1), twWidth(Image1), twHeight(Image1)};
    setTwLeft(Kaefer, reading::beetleLeft(Rnd(), image, twWidth(Kaefer)));
    keepOffButtons(Kaefer, Image1);
    playSound(hintPath());
}

void PageWindow::placeBeetle(bool keepLeft)
{
    const reading::Box image{twLeft(Image1), twTop(Image1), twWidth(Image1), twHeight(Image1)};
    setTwTop(Kaefer, reading::beetleTop(image, twHeight(Kaefer)));
    if (!keepLeft)
        setTwLeft(Kaefer, reading::beetleLeft(Rnd(), image, twWidth(Kaefer)));
    keepOffButtons(Kaefer, Image1);
    Kaefer->show();
    Kaefer->raise();
}

void PageWindow::Form_Activate()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    reading::placeBottomRow(W, H, Command1, Command2, Command3, Command6);
    Zentrieren();
    Image1->show();
    // The first steps forward find their pictures decoded (no probe: the arrows stay).
    if (!Command3->isHidden())
        Image1->prefetch({picturePath(G().Bildnummer + 1), picturePath(G().Bildnummer + 2), picturePath(G().Bildnummer + 3)});
}

} // namespace zpb
