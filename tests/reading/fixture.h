#pragma once
// Small picture folders and the launcher's way of opening a paging window.

#include "reading/form10.h"
#include "reading/form15.h"
#include "reading/form16.h"
#include "reading/form23.h"
#include "reading/form3.h"
#include "reading/form4.h"
#include "reading/form5.h"
#include "reading/form9.h"
#include "shared/state.h"
#include "shared/textfile.h"
#include "support/testenv.h"

#include <QColor>
#include <QDir>
#include <QImage>

namespace zpb::test {

inline PageWindow& pageWindow(const QString& name)
{
    if (name == "Form3") return Forms::get<Form3>();
    if (name == "Form4") return Forms::get<Form4>();
    if (name == "Form5") return Forms::get<Form5>();
    if (name == "Form9") return Forms::get<Form9>();
    if (name == "Form10") return Forms::get<Form10>();
    if (name == "Form15") return Forms::get<Form15>();
    if (name == "Form16") return Forms::get<Form16>();
    return Forms::get<Form23>();
}

// A JPEG picture of w x h pixels in the program folder's Bilder.
inline void makePicture(const TestEnv& env, const QString& name, int w = 40, int h = 30)
{
    QDir().mkpath(env.programDir + "/Bilder");
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((name.size() * 37) % 360, 200, 200));
    img.save(env.programDir + "/Bilder/" + name, "JPG");
}

// Story pictures <e>streich-<n>.jpg for the given page numbers.
inline void makeStory(const TestEnv& env, int episode, const QList<int>& pages)
{
    for (int n : pages)
        makePicture(env, QStringLiteral("%1streich-%2.jpg").arg(episode).arg(n));
}

inline QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

// As the launcher opens a window: page 1, its picture, the lines, the first
// page text, then the modal show (returns at once in tests).
inline void openWindow(PageWindow& w, const QStringList& lines = {})
{
    w.Image1->LoadPicture(w.picturePath(1));
    G().Bildnummer = 1;
    for (int i = 0; i < lines.size() && i < kMaxTextLines; ++i)
        G().Textzeilen[i + 1] = lines[i];
    G().Zeilenzahl = int16_t(std::min<qsizetype>(lines.size(), kMaxTextLines));
    w.Textanzeige();
    w.ShowModal();
}

} // namespace zpb::test
