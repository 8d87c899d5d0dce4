/*
 * Builds the controls the voice windows share and turns story pages. pictureButton and pictureBox
 * name, label and size a control; backButton and beetle build on them with a fixed picture and
 * geometry. Story picture and recording paths come from the shared program state G(), and turnPage
 * moves Bildnummer, loading through the PageTurn's picture and probe boxes.
 */
#include "voice/parts.h"

#include "shared/state.h"
#include "shared/textfile.h"
#include "voice/recordings.h"

namespace zpb::voice {

Button* pictureButton(QWidget* parent, const char* name, const QString& accessibleName, double w, double h,
                      const char* picture, const QString& caption)
{
    auto* b = new Button(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAccessibleName(accessibleName);
    // Only the size counts; the caller moves the control from the origin.
    setTwGeometry(b, 0, 0, w, h);
    if (picture)
        b->setPicture(resourcePicture(QString::fromUtf8(picture)));
    return b;
}

PictureBox* pictureBox(QWidget* parent, const char* name, const QString& accessibleName, bool stretch)
{
    auto* p = new PictureBox(parent, accessibleName);
    p->setObjectName(QString::fromUtf8(name));
    p->setStretch(stretch);
    return p;
}

Button* backButton(QWidget* parent)
{
    Button* b = pictureButton(parent, "Command6", QStringLiteral("zurück"), 1575, 1095, "zurueck", QStringLiteral("zurück"));
    b->setFont(childFont(18));
    setTwGeometry(b, 200, 200, 1575, 1095);
    return b;
}

PictureBox* beetle(QWidget* parent)
{
    PictureBox* k = pictureBox(parent, "Käfer", QStringLiteral("Hilfe anhören"), true);
    k->setPicture(resourcePicture(QStringLiteral("kaefer")));
    setTwGeometry(k, 0, 0, 810, 345);
    return k;
}

QString storyPicture(int page)
{
    // Streich counts from 0, the file names from 1: Streich 0, page 3 gives "1streich-3.jpg" in
    // Bilder.
    return joinPath(G().Programmordner, QStringLiteral("Bilder"), QStringLiteral("%1streich-%2.jpg").arg(G().Streich + 1).arg(page));
}

QString pageRecording(const QString& child, int page)
{
    const ProgramState& g = G();
    // An unsafe group, child or folder name gives an empty path instead of one built from it.
    if (!isSafeName(g.Klasse) || !isSafeName(child) || !isSafeName(g.Tonordner))
        return {};
    return recordingPath(g.Speicherpfad, g.Tonordner, g.Klasse, child, page);
}

bool turnPage(const PageTurn& t, int d)
{
    int16_t& page = G().Bildnummer;
    Button* towards = d > 0 ? t.next : t.previous;
    Button* away = d > 0 ? t.previous : t.next;
    // Changed before loading so storyPicture names the new page.
    page = int16_t(page + d);
    t.picture->hide();
    if (t.picture->LoadPicture(storyPicture(page))) {
        t.place();
        away->show();
        if (t.probe->LoadPicture(storyPicture(int16_t(page + d)))) {
            // Decoded off this thread meanwhile: a child paging on finds them
            // ready instead of the paint decoding them.
            t.picture->prefetchPages(storyPicture, page, d);
            return true;
        }
        // Nothing beyond: the page just shown is the first or last one.
    } else {
        page = int16_t(page - d); // no such page: back to the one shown before
    }
    // From page 3 with d = 1 and no page 5: page 4 is loaded again and placed, next hides, and
    // prefetching runs back from 4.
    t.picture->hide();
    t.picture->LoadPicture(storyPicture(page));
    t.place();
    towards->hide();
    if (t.play->isEnabled())
        t.play->setFocus();
    // The only way on is back.
    t.picture->prefetchPages(storyPicture, page, -d);
    return false;
}

} // namespace zpb::voice
