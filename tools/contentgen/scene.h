#pragma once
// Draws the story's scenes with QPainter: a place, simple figures and things.
//
// A scene is one line of words (see texts/streich1.txt):
//   ort:<place>            dorf, zimmer, kueche, garten, markt, wiese, see, park,
//                          laden, kreuzung, dachboden, hof, wald, gasse, zirkus
//   <flag>                 sonne, mond, nacht, abend, wind, regen, gewitter,
//                          leute, fahne, zaun, laerm
//   <name>@<pos>[:a:b]     a figure or a thing at position 1..5 (left to right);
//                          the position may end in h (raised: in a hand, on a
//                          table, up a tree), s (in the sky), k (on the head of
//                          the figure standing there) or v (in front of the figures).
//                          Figures take a pose or mood (lacht, rennt, boese ...).

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace cg {

struct SceneItem {
    QString name;
    int slot = 3;
    QChar level;        // 0, 'h', 's', 'k' or 'v'
    QStringList attrs;  // pose, mood and extras
};

struct Scene {
    QString place = QStringLiteral("wiese");
    QStringList flags;
    QList<SceneItem> items;
    bool has(const QString& flag) const { return flags.contains(flag); }
};

// Unknown words are reported through *error (the generator refuses them, so
// that a typo in a source does not silently drop a thing from a picture).
bool parseScene(const QString& text, Scene* scene, QString* error);

// lineArt: black outlines on white, for the colouring sheets.
void paintScene(QPainter& p, const QRectF& area, const Scene& scene, quint32 seed, bool lineArt = false);

// Single figures and things, for cards, the poster and the window pictures.
void paintFigure(QPainter& p, const QString& name, QPointF feet, double height,
                 const QStringList& attrs = {}, bool lineArt = false);
void paintThing(QPainter& p, const QString& name, QPointF base, double unit,
                const QStringList& attrs = {}, bool lineArt = false);
// The help beetle: a round red beetle with black dots, seen from above and
// a little from the side, walking to the right.
void paintBeetle(QPainter& p, const QRectF& box, double step = 0.0, bool lineArt = false);

// The font the pictures use for words.
QFont childFont(double pixelSize, bool bold = false);

} // namespace cg
