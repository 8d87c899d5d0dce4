/*
 * Shows the child's own narration of an episode page by page, with the page picture, play,
 * previous and next buttons, a back button and the help beetle. Each activation lays out the
 * bottom row, fits the picture and the beetle through Zentrieren, and prefetches the following
 * page's picture. Page turns go through voice::turnPage, which calls Zentrieren back.
 * Aufnahmenvorhanden works only on the shared state, setting Tonordner and HatAufnahmen for the
 * current Streich.
 */
#include "voice/form13.h"

#include "reading/buttonrow.h"
#include "reading/form3.h"
#include "shared/platform/system.h"
#include "shared/state.h"
#include "shared/tables.h"
#include "shared/textfile.h"
#include "startup/mp3player.h"
#include "voice/layout.h"
#include "voice/parts.h"
#include "voice/recordings.h"
#include "shared/platform/beetle.h"

namespace zpb {

Form13::Form13()
{
    Image3 = makeExerciseScreen(this);
    setStyleSheet(QStringLiteral("Form13 { background: white; }"));
    using namespace voice;
    Image1 = pictureBox(this, "Image1", QStringLiteral("Bild der Seite"), false);
    Command2 = pictureButton(this, "Command2", QStringLiteral("meine Aufnahme hören"), 975, 975, "abspielen");
    Command1 = pictureButton(this, "Command1", QStringLiteral("vorige Seite"), 975, 975, "pfeil_links");
    // Starts in the state that Command6_Click restores on leaving: previous hidden, next shown.
    Command1->hide();
    Command3 = pictureButton(this, "Command3", QString::fromUtf8("nächste Seite"), 975, 975, "pfeil_rechts");
    Command6 = backButton(this);
    Kaefer = beetle(this);
    for (QPushButton* b : {Command2, Command1, Command3, Command6})
        b->setStyleSheet(QStringLiteral("background: white;"));

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Kaefer, &PictureBox::clicked, this, [this] { Kaefer_Click(); });
}

void Form13::Aufnahmenvorhanden()
{
    ProgramState& g = G();
    if (g.Streich >= 0 && g.Streich < kEpisodes)
        g.Tonordner = episodeFolder(g.Streich);
    // Cleared before the range check, so a Streich outside 0..kEpisodes-1 reports no recordings
    // and keeps the old Tonordner.
    g.HatAufnahmen = False;
    if (g.Streich < 0 || g.Streich >= kEpisodes)
        return;
    const int pages = g.SeitenProStreich[g.Streich];
    const int count = countRecordings(g.Speicherpfad, g.Tonordner, g.Klasse, g.Spielername, pages);
    if (enoughRecordings(count, pages))
        g.HatAufnahmen = True;
}

void Form13::Form_Activate()
{
    reading::placeBottomRow(ScaleWidth(), ScaleHeight(), Command1, Command2, Command3, Command6);
    Image3->setGeometry(0, 0, width(), height());
    Image3->lower();
    Zentrieren();
    // Prefetches forward only while the next-page button is shown.
    if (!Command3->isHidden())
        Image1->prefetchPages(voice::storyPicture, G().Bildnummer, +1);
}

void Form13::Zentrieren()
{
    Image1->hide();
    const QSize natural = Image1->naturalSize();
    // The picture's box comes from its natural size in twips, the window's scale size and the back
    // button's bottom edge.
    const voice::Box b = voice::presentationPicture(toTwips(natural.width()), toTwips(natural.height()), ScaleWidth(),
                                                    ScaleHeight(), twTop(Command6) + twHeight(Command6));
    Image1->setStretch(b.stretched);
    setTwGeometry(Image1, b.left, b.top, b.width, b.height);
    setTwTop(Kaefer, b.top - twHeight(Kaefer));
    // The beetle sits on the picture's top edge at a random x within it: a picture 6000 wide and a
    // beetle 600 wide give RandomInt(5400) added to b.left.
    setTwLeft(Kaefer, RandomInt(int(b.width - twWidth(Kaefer))) + b.left);
    keepOffButtons(Kaefer, Image1);
    Kaefer->show();
    Kaefer->raise();
    Image1->show();
}

void Form13::Command2_Click()
{
    // A page without a recording plays nothing and the window stays as it is.
    const QString path = voice::pageRecording(G().Spielername, G().Bildnummer);
    if (path.isEmpty())
        stopSound();
    else
        playSound(path);
}

void Form13::Command3_Click() { step(+1); }
void Form13::Command1_Click() { step(-1); }

void Form13::step(int d)
{
    // Stops the current page's recording before the picture changes.
    stopSound();
    voice::turnPage({Image1, Forms::get<Form3>().Picture1, Command1, Command3, Command2, [this] { Zentrieren(); }}, d);
}

void Form13::Command6_Click()
{
    Command1->hide();
    Command3->show();
    // Leaving clears the background picture and stops any sound still playing.
    Image3->clearPicture();
    stopSound();
    Hide();
}

void Form13::Kaefer_Click()
{
    setTwLeft(Kaefer, RandomInt(int(twWidth(Image1) - twWidth(Kaefer))) + twLeft(Image1));
    keepOffButtons(Kaefer, Image1);
    playSound(joinPath(G().Programmordner, QStringLiteral("Toene"), QStringLiteral("LT"), QStringLiteral("E6.mp3")));
}

} // namespace zpb
