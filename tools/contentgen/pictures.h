#pragma once
// Pictures of the program folder (story pages, mini pictures, rewards) and
// the pictures the windows carry themselves.

#include "stamps.h"
#include "storytext.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace cg {

struct PictureJob {
    QString group;             // for the progress report
    QStringList relPaths;      // one output per rendered image
    QString recipe;            // everything the images depend on
    std::function<QList<QImage>()> render;
};

// Bilder/<n>streich-<k>.jpg, Bilder/p<k>.jpg, Bilder/Mini/Streich_<n>.jpg
QList<PictureJob> storyPictureJobs(const QList<Story>& episodes, const Story& secondStory);
// Ausmalbilder, Quartett, Poster
QList<PictureJob> rewardPictureJobs(const QList<Story>& episodes);

// Renders the jobs that are not up to date on `threads` threads and writes
// JPEG (or PNG for *.png) files under outDir. stamps may be null (always make).
bool runPictureJobs(const QList<PictureJob>& jobs, Stamps* stamps, const QString& outDir, int threads,
                    QString* error);

// The windows' own pictures, as PNG files for the Qt resources.
QList<PictureJob> resourcePictureJobs();
// The program's icon at the desktop's usual sizes, icon/zappelbuben-<n>.png.
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
QList<PictureJob> programIconJobs();
// The resource collection file listing them.
QString resourceCollection(const QList<PictureJob>& jobs);

// A story page: title band with the page number over the scene.
QImage storyPage(const QString& title, int page, const QString& scene, quint32 seed, QSize size);

} // namespace cg
