/*
 * Turns a short text scene description into a QPainter picture. parseScene checks each
 * space-separated token against fixed word lists for places, flags, figures, things and
 * attributes, and paintScene draws the result as layers from back to front. All drawing goes
 * through an Ink value that carries the painter, a line-art switch (black outlines on white fills)
 * and a length unit u, so every shape scales with the picture. People are built from a table of
 * Looks plus a pose and a mood read from their attributes; animals and things come from long name
 * dispatches, and backgrounds from drawPlace. A seeded generator makes the random choices, so the
 * same seed and text give the same picture, but the drawing order decides which random number each
 * detail receives.
 */
#include "scene.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <cmath>
#include <functional>

namespace cg {

namespace {

// ---------------------------------------------------------------- helpers

struct Rng {
    // Generator state. It is only changed by the shift-xor steps in next(), so one seed always
    // yields the same sequence.
    quint64 s;
    // The seed is spread by a multiply-and-add before use, so small neighbouring seeds such as 1
    // and 2 start from very different states instead of similar ones.
    explicit Rng(quint64 seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    // One shift-xor step over the 64-bit state. The top 53 bits are then scaled into [0, 1). For
    // example, if s >> 11 equals 2^52, the result is exactly 0.5. The result can never reach 1,
    // because the numerator is at most 2^53 - 1.
    double next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return double(s >> 11) / double(1ULL << 53);
    }
    // Maps next() linearly onto [a, b). For example, range(-2, 2) with next() = 0.75 gives 1. Each
    // call uses up one value of the sequence.
    double range(double a, double b) { return a + (b - a) * next(); }
};

// Drawing context passed by value to every helper. It holds the painter, whether to draw line art,
// and the unit all sizes are multiplied by. In line art every fill becomes white and every outline
// black, so the same drawing code produces both the coloured and the colouring-page version.
struct Ink {
    QPainter& p;
    bool line;
    // The actual value depends on the caller. paintScene uses area height / 100, paintFigure uses
    // figure height / 44 for people or height / animalHeight(name, 1) for animals, paintThing
    // passes its unit unchanged, and paintBeetle uses 0.9 of box height / 10.
    double u; // one hundredth of the scene height

    // Line art ignores the requested colour and fills white, so shapes stay closed areas that can
    // be coloured in.
    QBrush brush(const QColor& c) const { return line ? QBrush(Qt::white) : QBrush(c); }
    // Outline width is w units, clamped to at least one pixel. Line art makes it 1.5 times
    // thicker. Example: u = 4 and the default w = 0.35 give 1.4 px in colour and 2.1 px in line
    // art; u = 2 gives 0.7, which is clamped to 1 px.
    QPen pen(double w = 0.35) const
    {
        QPen pen(line ? QColor(Qt::black) : QColor(40, 36, 44), std::max(1.0, w * u * (line ? 1.5 : 1.0)));
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        return pen;
    }
    // A coloured stroke, for hair, mouths and water, as opposed to an outline. Line art still uses
    // black, and unlike pen() it is not widened for line art.
    QPen colourPen(const QColor& c, double w) const
    {
        QPen pen(line ? QColor(Qt::black) : c, std::max(1.0, w * u));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }
    // The shape, ellipse, rect, rrect and poly helpers all set pen and brush themselves before
    // drawing. Callers can therefore mix them with raw painter calls without relying on earlier
    // painter state. The default width 0.35 matches pen()'s default.
    void shape(const QPainterPath& path, const QColor& c, double w = 0.35) const
    {
        p.setPen(pen(w));
        p.setBrush(brush(c));
        p.drawPath(path);
    }
    void ellipse(QPointF c, double rx, double ry, const QColor& col, double w = 0.35) const
    {
        p.setPen(pen(w));
        p.setBrush(brush(col));
        p.drawEllipse(c, rx, ry);
    }
    void rect(const QRectF& r, const QColor& col, double w = 0.35) const
    {
        p.setPen(pen(w));
        p.setBrush(brush(col));
        p.drawRect(r);
    }
    void rrect(const QRectF& r, double rad, const QColor& col, double w = 0.35) const
    {
        p.setPen(pen(w));
        p.setBrush(brush(col));
        p.drawRoundedRect(r, rad, rad);
    }
    void poly(const QList<QPointF>& pts, const QColor& col, double w = 0.35) const
    {
        p.setPen(pen(w));
        p.setBrush(brush(col));
        p.drawPolygon(QPolygonF(pts));
    }
    // A thick coloured stroke with an outline, for arms, legs, poles.
    void limb(QPointF a, QPointF b, double width, const QColor& col) const
    {
        // Draws the same line twice: first a dark stroke slightly wider than the limb, then the
        // colour stroke on top. What stays visible of the first stroke looks like an outline
        // around a round-capped tube.
        p.setBrush(Qt::NoBrush);
        QPen outer = pen(0);
        // The outline width grows with u but by at least 1.5 px. Example: u = 4 and width 2.4 give
        // 2.4 + max(1.5, 2.8) = 5.2, so 1.4 px of dark edge shows on each side.
        outer.setWidthF(width + std::max(1.5, 0.7 * u));
        p.setPen(outer);
        p.drawLine(a, b);
        QPen inner(line ? QColor(Qt::white) : col, width);
        inner.setCapStyle(Qt::RoundCap);
        p.setPen(inner);
        p.drawLine(a, b);
    }
    // Text uses the same font setup as the rest of the program via childFont, with the size in
    // pixels. Line art forces the text colour to black.
    void text(const QRectF& r, const QString& s, double size, const QColor& col, bool bold = true,
              int flags = Qt::AlignCenter) const
    {
        p.setFont(childFont(size, bold));
        p.setPen(line ? QColor(Qt::black) : col);
        p.drawText(r, flags, s);
    }
};

// Overlapping circles as one outline.
QPainterPath united(QPainterPath path)
{
    // Overlapping subpaths such as cloud puffs or leaf balls would otherwise be stroked along
    // every inner edge. Winding fill plus simplified() merges them into one outline, so only the
    // outer silhouette gets a line.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

// The angle is measured from straight down, with positive values turning toward +x, because screen
// y grows downward. Example: polar(p, 10, 0) is 10 below p, polar(p, 10, 90) is 10 to the right,
// and 180 is straight up.
QPointF polar(QPointF from, double len, double degFromDown)
{
    const double a = degFromDown * M_PI / 180.0;
    return from + QPointF(std::sin(a) * len, std::cos(a) * len);
}

// ---------------------------------------------------------------- figures

enum class Hair { Spiky, Curly, Bun, Short, Slick, Bald, Long, Scarf };
// Police and Peaked are drawn by the same branch of drawHairAndHat, so they only differ through
// each Look's hatColour.
enum class Hat { None, Cap, TopHat, Straw, Helmet, Police, Peaked, Watch, Cone, Bike };

// Appearance of one named person. Colours are used as given in colour mode and ignored in line
// art. The flags switch extra parts that drawPerson, drawFace and drawHairAndHat check. Default
// members give a grown-up with short brown hair, no hat and a blue shirt.
struct Look {
    QColor skin{255, 214, 178};
    QColor hair{120, 80, 40};
    QColor shirt{80, 140, 220};
    QColor pants{60, 70, 120};
    QColor shoes{70, 50, 40};
    QColor hatColour{40, 40, 40};
    Hair hairStyle = Hair::Short;
    Hat hat = Hat::None;
    // Kids get a larger head ratio, a lower hip, thicker limbs and shorter arms in drawPerson;
    // paintScene also draws them at 34u instead of 46u.
    bool kid = false;
    // With dress set, drawPerson draws a skirt shape instead of a shirt with cut-off trousers. The
    // legs below it are then drawn in skin colour.
    bool dress = false;
    bool apron = false;
    bool stripes = false;
    bool moustache = false;
    bool beard = false;
    bool freckles = false;
    bool buttons = false;
    bool redNose = false;
    // Widens the torso by up to 45% (tw scales by 1 + 0.45·fat) and bulges the shirt sides
    // outward. For example, 0.9 gives a torso about 1.4 times as wide. It has no effect on the
    // dress outline apart from the width.
    double fat = 0.0;
};

// Built once on first use as a function-local static and shared read-only afterwards. Its keys are
// the person names parseScene accepts and paintFigure and paintScene look up.
const QHash<QString, Look>& looks()
{
    static const QHash<QString, Look> table = [] {
        QHash<QString, Look> t;
        Look l;
        // Each entry starts again from a default Look. Without this reset, flags such as stripes
        // or a hat set for the previous name would leak into the next entry.
        l = Look();
        l.kid = true; l.hair = QColor(250, 205, 50); l.hairStyle = Hair::Spiky; l.shirt = QColor(225, 50, 45);
        l.stripes = true; l.pants = QColor(50, 90, 170); l.freckles = true;
        t.insert(QStringLiteral("jeppo"), l);
        l = Look();
        l.kid = true; l.hair = QColor(110, 65, 30); l.hairStyle = Hair::Curly; l.shirt = QColor(40, 120, 215);
        l.pants = QColor(140, 95, 50); l.hat = Hat::Cap; l.hatColour = QColor(40, 160, 70);
        t.insert(QStringLiteral("tobbelin"), l);
        l = Look();
        l.hair = QColor(170, 170, 175); l.hairStyle = Hair::Bun; l.dress = true; l.shirt = QColor(235, 120, 160);
        l.apron = true; l.fat = 0.4;
        t.insert(QStringLiteral("knolle_frau"), l);
        l = Look();
        l.hair = QColor(90, 90, 90); l.hairStyle = Hair::Short; l.shirt = QColor(35, 35, 45);
        l.pants = QColor(35, 35, 45); l.hat = Hat::TopHat; l.hatColour = QColor(20, 20, 25); l.moustache = true;
        l.fat = 0.9; l.buttons = true;
        t.insert(QStringLiteral("buergermeister"), l);
        l = Look();
        l.hair = QColor(140, 60, 30); l.hairStyle = Hair::Scarf; l.hatColour = QColor(250, 200, 60); l.dress = true;
        l.shirt = QColor(140, 80, 190); l.apron = true;
        t.insert(QStringLiteral("mehlig"), l);
        l = Look();
        l.hair = QColor(60, 40, 30); l.shirt = QColor(200, 40, 40); l.pants = QColor(30, 30, 60);
        l.hat = Hat::Peaked; l.hatColour = QColor(200, 40, 40); l.beard = true; l.fat = 0.9; l.buttons = true;
        t.insert(QStringLiteral("blasius"), l);
        l = Look();
        l.hair = QColor(200, 160, 60); l.shirt = QColor(200, 40, 40); l.pants = QColor(30, 30, 60);
        l.hat = Hat::Peaked; l.hatColour = QColor(200, 40, 40); l.buttons = true;
        t.insert(QStringLiteral("musiker"), l);
        l = Look();
        l.hair = QColor(70, 50, 30); l.shirt = QColor(30, 60, 130); l.pants = QColor(30, 50, 110);
        l.hat = Hat::Police; l.hatColour = QColor(30, 60, 130); l.moustache = true; l.buttons = true;
        t.insert(QStringLiteral("wachtel"), l);
        l = Look();
        l.hair = QColor(150, 110, 60); l.shirt = QColor(230, 230, 210); l.pants = QColor(60, 130, 70);
        l.hat = Hat::Straw; l.hatColour = QColor(235, 200, 90); l.beard = true; l.fat = 0.6;
        t.insert(QStringLiteral("hinnerk"), l);
        l = Look();
        l.hair = QColor(25, 25, 30); l.hairStyle = Hair::Slick; l.shirt = QColor(245, 245, 245);
        l.pants = QColor(60, 60, 70); l.moustache = true; l.buttons = true;
        t.insert(QStringLiteral("schnippel"), l);
        l = Look();
        l.hair = QColor(200, 200, 200); l.shirt = QColor(110, 75, 45); l.pants = QColor(70, 50, 35);
        l.hat = Hat::Watch; l.hatColour = QColor(60, 45, 35); l.beard = true; l.buttons = true;
        t.insert(QStringLiteral("funzel"), l);
        l = Look();
        l.hair = QColor(100, 70, 40); l.shirt = QColor(245, 200, 40); l.pants = QColor(30, 60, 140);
        l.hat = Hat::Peaked; l.hatColour = QColor(30, 60, 140);
        t.insert(QStringLiteral("postbote"), l);
        l = Look();
        l.hair = QColor(60, 40, 20); l.shirt = QColor(255, 140, 0); l.pants = QColor(40, 40, 40); l.hat = Hat::Bike;
        l.hatColour = QColor(40, 170, 220);
        t.insert(QStringLiteral("radler"), l);
        l = Look();
        l.hair = QColor(230, 190, 90); l.hairStyle = Hair::Long; l.shirt = QColor(60, 200, 160);
        l.pants = QColor(40, 40, 40); l.hat = Hat::Bike; l.hatColour = QColor(240, 80, 120);
        t.insert(QStringLiteral("radlerin"), l);
        l = Look();
        l.hair = QColor(80, 50, 30); l.hairStyle = Hair::Scarf; l.hatColour = QColor(220, 60, 60); l.dress = true;
        l.shirt = QColor(80, 160, 80); l.apron = true; l.fat = 0.5;
        t.insert(QStringLiteral("marktfrau"), l);
        l = Look();
        l.hair = QColor(60, 40, 20); l.shirt = QColor(40, 50, 90); l.pants = QColor(40, 50, 90);
        l.hat = Hat::Helmet; l.hatColour = QColor(220, 30, 30); l.buttons = true;
        t.insert(QStringLiteral("feuerwehrmann"), l);
        l = Look();
        l.hair = QColor(120, 70, 40); l.hairStyle = Hair::Long; l.dress = true; l.shirt = QColor(70, 130, 210);
        t.insert(QStringLiteral("mutter"), l);
        l = Look();
        l.kid = true; l.hair = QColor(200, 120, 50); l.hairStyle = Hair::Short; l.shirt = QColor(250, 180, 40);
        l.pants = QColor(90, 60, 140);
        t.insert(QStringLiteral("kind"), l);
        l = Look();
        l.hair = QColor(240, 110, 20); l.hairStyle = Hair::Curly; l.shirt = QColor(250, 220, 40); l.stripes = true;
        l.pants = QColor(60, 170, 90); l.hat = Hat::Cone; l.hatColour = QColor(150, 60, 200); l.redNose = true;
        t.insert(QStringLiteral("clown"), l);
        return t;
    }();
    return table;
}

// Figure names that are not people. parseScene accepts them as figures, drawAnimal draws them, and
// animalHeight gives their size.
const QStringList& animals()
{
    static const QStringList a{QStringLiteral("hund"), QStringLiteral("pferd"), QStringLiteral("frosch"),
                               QStringLiteral("ente"), QStringLiteral("katze"), QStringLiteral("vogel"),
                               QStringLiteral("schwein"), QStringLiteral("floh"), QStringLiteral("gespenst")};
    return a;
}

// All words allowed as an item attribute besides "verdreht", "gekippt", "leer" and "friseur". Some
// of them ("bellt", "halbbart", "ohnebart") change no pose and are only read by drawAnimal or
// drawFace.
const QStringList& poses()
{
    static const QStringList p{QStringLiteral("steht"), QStringLiteral("lacht"), QStringLiteral("jubelt"),
                               QStringLiteral("winkt"), QStringLiteral("rennt"), QStringLiteral("schleicht"),
                               QStringLiteral("klettert"), QStringLiteral("sitzt"), QStringLiteral("redet"),
                               QStringLiteral("isst"), QStringLiteral("blaest"), QStringLiteral("erschrocken"),
                               QStringLiteral("staunt"), QStringLiteral("boese"), QStringLiteral("traurig"),
                               QStringLiteral("schlaeft"), QStringLiteral("faellt"), QStringLiteral("pfiffig"),
                               QStringLiteral("bellt"), QStringLiteral("halbbart"), QStringLiteral("ohnebart")};
    return p;
}

// Thing names parseScene accepts. Each should have a branch in drawThingImpl, because a name
// without one is accepted but draws nothing.
const QStringList& things()
{
    static const QStringList t{
        QStringLiteral("haus"), QStringLiteral("schuppen"), QStringLiteral("bett"), QStringLiteral("tisch"),
        QStringLiteral("stuhl"), QStringLiteral("ofen"), QStringLiteral("schuessel"), QStringLiteral("zuckerdose"),
        QStringLiteral("salzfass"), QStringLiteral("korb"), QStringLiteral("beeren"), QStringLiteral("strauch"),
        QStringLiteral("baum"), QStringLiteral("kuchen"), QStringLiteral("drachen"), QStringLiteral("waescheleine"),
        QStringLiteral("pfosten"), QStringLiteral("waesche"), QStringLiteral("unterhose"), QStringLiteral("fahrrad"),
        QStringLiteral("stock"), QStringLiteral("zettel"), QStringLiteral("tuba"), QStringLiteral("schilf"),
        QStringLiteral("pavillon"), QStringLiteral("bank"), QStringLiteral("noten"), QStringLiteral("tasse"),
        QStringLiteral("marktstand"), QStringLiteral("kohl"), QStringLiteral("brunnen"), QStringLiteral("seifenkarton"),
        QStringLiteral("schaum"), QStringLiteral("blasen"), QStringLiteral("aepfel"), QStringLiteral("schlauch"),
        QStringLiteral("wegweiser"), QStringLiteral("heuwagen"), QStringLiteral("heu"), QStringLiteral("sack"),
        QStringLiteral("ast"), QStringLiteral("spiegel"), QStringLiteral("friseurstuhl"), QStringLiteral("kiste"),
        QStringLiteral("wecker"), QStringLiteral("rucksack"), QStringLiteral("besen"), QStringLiteral("handtuch"),
        QStringLiteral("hutstaender"), QStringLiteral("blumentopf"), QStringLiteral("schere"), QStringLiteral("fenster"),
        QStringLiteral("laterne"), QStringLiteral("laken"), QStringLiteral("tor"), QStringLiteral("pfuetze"),
        QStringLiteral("badewanne"), QStringLiteral("eimer"), QStringLiteral("zelt"), QStringLiteral("seil")};
    return t;
}

// Values allowed after "ort:". Names that drawPlace does not test explicitly fall through to its
// outdoor meadow branch.
const QStringList& placeNames()
{
    static const QStringList p{QStringLiteral("dorf"), QStringLiteral("zimmer"), QStringLiteral("kueche"),
                               QStringLiteral("garten"), QStringLiteral("markt"), QStringLiteral("wiese"),
                               QStringLiteral("see"), QStringLiteral("park"), QStringLiteral("laden"),
                               QStringLiteral("kreuzung"), QStringLiteral("dachboden"), QStringLiteral("hof"),
                               QStringLiteral("wald"), QStringLiteral("gasse"), QStringLiteral("zirkus")};
    return p;
}

// Bare words that set scene-wide flags such as sky, weather, fence, crowd or bunting. They are
// tested with Scene::has in drawSky, drawPlace and paintScene.
const QStringList& flagNames()
{
    static const QStringList f{QStringLiteral("sonne"), QStringLiteral("mond"), QStringLiteral("nacht"),
                               QStringLiteral("abend"), QStringLiteral("wind"), QStringLiteral("regen"),
                               QStringLiteral("gewitter"), QStringLiteral("leute"), QStringLiteral("fahne"),
                               QStringLiteral("zaun"), QStringLiteral("laerm")};
    return f;
}

// Joint angles and body flags for one person, derived only from the attribute list. The default is
// a standing figure with arms slightly out and legs slightly apart.
struct Pose {
    double armL = 12, armR = 12; // degrees from straight down, outward positive
    // drawPerson passes legL unchanged and negates legR, so for legs positive values swing each
    // foot toward the body's middle. This is the opposite of the arm convention.
    double legL = 5, legR = 5;
    double crouch = 0;            // fraction of height the body sinks
    double tilt = 0;              // whole figure, degrees
    bool seated = false;
    bool lying = false;
    bool akimboL = false, akimboR = false;
    bool handToMouth = false;
};

// Every matching attribute is applied in the fixed order below. A later match overwrites only the
// fields it sets, so combinations merge. For example, "lacht" plus "winkt" gives armL 28 from the
// first and armR 145 from the second.
Pose poseFor(const QStringList& attrs)
{
    Pose p;
    auto has = [&](const char* a) { return attrs.contains(QLatin1String(a)); };
    if (has("lacht")) { p.armL = 28; p.armR = 28; }
    if (has("jubelt")) { p.armL = 150; p.armR = 150; p.legL = 12; p.legR = 12; }
    if (has("winkt")) { p.armR = 145; }
    // "rennt" sends both feet toward -x: legL -32 swings the left foot outward left, and legR 35
    // is negated to -35, which also points left. A tilt of 8 degrees then leans the figure
    // clockwise.
    if (has("rennt")) { p.armL = -45; p.armR = 60; p.legL = -32; p.legR = 35; p.tilt = 8; }
    if (has("schleicht")) { p.armL = 75; p.armR = 60; p.legL = -18; p.legR = 25; p.crouch = 0.12; p.tilt = 10; }
    if (has("klettert")) { p.armL = 165; p.armR = 150; p.legL = -10; p.legR = 45; }
    if (has("sitzt")) { p.seated = true; p.armL = 20; p.armR = 20; }
    if (has("redet")) { p.armR = 95; p.armL = 15; }
    if (has("isst")) { p.handToMouth = true; p.armL = 20; }
    if (has("blaest")) { p.armL = 70; p.armR = 70; }
    if (has("erschrocken") || has("staunt")) { p.armL = 125; p.armR = 125; p.legL = 10; p.legR = 10; }
    if (has("boese")) { p.akimboL = true; p.akimboR = true; }
    if (has("traurig")) { p.armL = 4; p.armR = 4; }
    if (has("schlaeft")) { p.lying = true; }
    if (has("faellt")) { p.tilt = 55; p.armL = 150; p.armR = 120; p.legL = -20; p.legR = 30; }
    if (has("pfiffig")) { p.akimboL = true; p.armR = 40; }
    return p;
}

enum class Mood { Smile, Laugh, Shock, Angry, Sad, Sleep, Sly, Talk, Blow };

// Unlike poseFor, the first matching test wins. For example, "lacht" together with "boese" gives
// Laugh, not Angry. With no listed attribute the face smiles.
Mood moodFor(const QStringList& attrs)
{
    auto has = [&](const char* a) { return attrs.contains(QLatin1String(a)); };
    if (has("lacht") || has("jubelt")) return Mood::Laugh;
    if (has("erschrocken") || has("staunt") || has("faellt")) return Mood::Shock;
    if (has("boese")) return Mood::Angry;
    if (has("traurig")) return Mood::Sad;
    if (has("schlaeft")) return Mood::Sleep;
    if (has("pfiffig") || has("schleicht")) return Mood::Sly;
    if (has("redet") || has("bellt")) return Mood::Talk;
    if (has("blaest")) return Mood::Blow;
    return Mood::Smile;
}

// Paints eyes, brows, nose, cheeks, freckles, mouth, tear and facial hair on top of an already
// drawn head circle of radius r centred at c. All offsets are fractions of r, so the same code
// serves both the 5u window face and full-size people.
void drawFace(const Ink& k, QPointF c, double r, const Look& look, Mood mood, const QStringList& attrs)
{
    QPainter& p = k.p;
    // Eyes sit 0.36r either side of the centre, slightly above it. Brows and the tear are placed
    // relative to these values.
    const double eyeDx = r * 0.36, eyeY = c.y() - r * 0.08;
    const QColor dark(30, 25, 30);
    // eyes
    auto eye = [&](double x, bool wink) {
        // Sleeping and winking eyes become a downward-curving stroke instead of a filled eye. This
        // branch returns early, so no pupil is drawn.
        if (mood == Mood::Sleep || wink) {
            QPainterPath arc;
            arc.moveTo(x - r * 0.14, eyeY);
            arc.quadTo(x, eyeY + r * 0.12, x + r * 0.14, eyeY);
            p.setPen(k.colourPen(dark, 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(arc);
            return;
        }
        // Shock enlarges the eye from 0.11r to 0.15r; the pupil stays at about 55–65% of the eye
        // radius.
        const double er = mood == Mood::Shock ? r * 0.15 : r * 0.11;
        p.setPen(k.pen(0.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, eyeY), er, er * 1.2);
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        p.drawEllipse(QPointF(x + r * 0.02, eyeY + r * 0.02), er * 0.55, er * 0.65);
    };
    eye(c.x() - eyeDx, false);
    // Only the eye at +eyeDx, the one on the right of the picture, winks for Sly.
    eye(c.x() + eyeDx, mood == Mood::Sly);
    // brows
    p.setPen(k.colourPen(look.hair.darker(140), 0.45));
    // Brows sit 0.26r above the eyes. Each one runs from just inside the eye centre outward, so
    // 'inner' shifts the end nearest the nose.
    const double by = eyeY - r * 0.26;
    for (int s : {-1, 1}) {
        const double x = c.x() + s * eyeDx;
        double inner = 0, outer = 0;
        // With y growing downward, Angry lowers the inner ends (+0.1r) and raises the outer ends,
        // giving a frown. Sad does the reverse, and Shock lifts both ends by 0.08r.
        if (mood == Mood::Angry) { inner = r * 0.1; outer = -r * 0.06; }
        if (mood == Mood::Shock) { inner = -r * 0.08; outer = -r * 0.08; }
        if (mood == Mood::Sad) { inner = -r * 0.08; outer = r * 0.06; }
        p.drawLine(QPointF(x - s * r * 0.02, by + inner), QPointF(x + s * r * 0.2, by + outer));
    }
    // nose
    if (look.redNose) {
        k.ellipse(QPointF(c.x(), c.y() + r * 0.12), r * 0.16, r * 0.16, QColor(230, 30, 30), 0.2);
    } else {
        p.setPen(k.pen(0.2));
        p.setBrush(k.brush(look.skin.darker(112)));
        p.drawEllipse(QPointF(c.x(), c.y() + r * 0.12), r * 0.1, r * 0.08);
    }
    // cheeks
    if (!k.line && (mood == Mood::Laugh || mood == Mood::Angry || mood == Mood::Blow)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 120, mood == Mood::Angry ? 160 : 90));
        p.drawEllipse(QPointF(c.x() - r * 0.55, c.y() + r * 0.25), r * 0.16, r * 0.1);
        p.drawEllipse(QPointF(c.x() + r * 0.55, c.y() + r * 0.25), r * 0.16, r * 0.1);
    }
    if (look.freckles && !k.line) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 120, 70));
        for (int s : {-1, 1})
            for (int i = 0; i < 3; ++i)
                p.drawEllipse(QPointF(c.x() + s * r * (0.42 + 0.1 * i), c.y() + r * (0.16 + 0.05 * (i % 2))),
                              r * 0.03, r * 0.03);
    }
    // mouth
    const double my = c.y() + r * 0.42;
    p.setPen(k.colourPen(dark, 0.45));
    p.setBrush(Qt::NoBrush);
    QPainterPath m;
    // Every Mood has its own case. Laugh and Talk share an open mouth that differs only in depth
    // (0.4r against 0.25r), and Angry and Sad share the same downturned curve.
    switch (mood) {
    case Mood::Laugh:
    case Mood::Talk:
        m.moveTo(c.x() - r * 0.3, my - r * 0.05);
        m.quadTo(c.x(), my + r * (mood == Mood::Laugh ? 0.4 : 0.25), c.x() + r * 0.3, my - r * 0.05);
        // Closing the curve makes the open mouth a fillable area, dark red in colour and white in
        // line art.
        m.closeSubpath();
        p.setBrush(k.line ? QBrush(Qt::white) : QBrush(QColor(150, 30, 40)));
        p.drawPath(m);
        break;
    case Mood::Shock:
        p.setBrush(k.line ? QBrush(Qt::white) : QBrush(QColor(120, 20, 30)));
        p.drawEllipse(QPointF(c.x(), my + r * 0.05), r * 0.13, r * 0.18);
        break;
    case Mood::Angry:
    case Mood::Sad:
        m.moveTo(c.x() - r * 0.25, my + r * 0.1);
        m.quadTo(c.x(), my - r * 0.12, c.x() + r * 0.25, my + r * 0.1);
        p.drawPath(m);
        break;
    case Mood::Sly:
        m.moveTo(c.x() - r * 0.28, my);
        m.quadTo(c.x() + r * 0.05, my + r * 0.2, c.x() + r * 0.32, my - r * 0.12);
        p.drawPath(m);
        break;
    // Blow puffs both cheeks with slightly darker skin ovals and shows a small round unfilled
    // mouth.
    case Mood::Blow:
        p.setBrush(k.brush(look.skin.darker(105)));
        p.drawEllipse(QPointF(c.x() - r * 0.5, c.y() + r * 0.3), r * 0.22, r * 0.2);
        p.drawEllipse(QPointF(c.x() + r * 0.5, c.y() + r * 0.3), r * 0.22, r * 0.2);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(c.x(), my), r * 0.08, r * 0.08);
        break;
    case Mood::Sleep:
        p.drawLine(QPointF(c.x() - r * 0.12, my), QPointF(c.x() + r * 0.12, my));
        break;
    case Mood::Smile:
        m.moveTo(c.x() - r * 0.25, my - r * 0.03);
        m.quadTo(c.x(), my + r * 0.18, c.x() + r * 0.25, my - r * 0.03);
        p.drawPath(m);
        break;
    }
    // The tear hangs below the left eye and is drawn in colour only.
    if (mood == Mood::Sad && !k.line) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 170, 255));
        QPainterPath tear;
        const QPointF t(c.x() - eyeDx, eyeY + r * 0.3);
        tear.moveTo(t + QPointF(0, -r * 0.12));
        tear.quadTo(t + QPointF(r * 0.1, r * 0.05), t + QPointF(0, r * 0.08));
        tear.quadTo(t + QPointF(-r * 0.1, r * 0.05), t + QPointF(0, -r * 0.12));
        p.drawPath(tear);
    }
    // moustache and beard
    const bool noMoustache = attrs.contains(QStringLiteral("ohnebart"));
    const bool halfMoustache = attrs.contains(QStringLiteral("halbbart"));
    // The beard is filled before the moustache, so the darker moustache is drawn on top of it.
    // Looks with a beard also get a moustache unless "ohnebart" is set.
    if (look.beard) {
        QPainterPath b;
        b.moveTo(c.x() - r * 0.7, c.y() + r * 0.2);
        b.quadTo(c.x() - r * 0.6, c.y() + r * 1.2, c.x(), c.y() + r * 1.25);
        b.quadTo(c.x() + r * 0.6, c.y() + r * 1.2, c.x() + r * 0.7, c.y() + r * 0.2);
        b.quadTo(c.x(), c.y() + r * 0.75, c.x() - r * 0.7, c.y() + r * 0.2);
        k.shape(b, look.hair, 0.25);
    }
    if ((look.moustache || look.beard) && !noMoustache) {
        for (int s : {-1, 1}) {
            if (halfMoustache && s > 0)
                continue;
            QPainterPath mo;
            const QPointF a(c.x(), c.y() + r * 0.26);
            mo.moveTo(a);
            mo.cubicTo(a + QPointF(s * r * 0.2, -r * 0.12), a + QPointF(s * r * 0.5, -r * 0.05),
                       a + QPointF(s * r * 0.62, -r * 0.2));
            mo.cubicTo(a + QPointF(s * r * 0.5, r * 0.12), a + QPointF(s * r * 0.2, r * 0.12), a);
            k.shape(mo, look.hair.darker(120), 0.2);
        }
    }
}

// Called twice per person. With back set, it draws what lies behind the head (long hair, a bun on
// top). Otherwise it draws the hair front and then the hat, so hats always cover hair.
void drawHairAndHat(const Ink& k, QPointF c, double r, const Look& look, bool back)
{
    QPainter& p = k.p;
    // The back pass returns before the hat switch, so hats are drawn exactly once, in the front
    // pass.
    if (back) {
        if (look.hairStyle == Hair::Long) {
            k.rrect(QRectF(c.x() - r * 1.05, c.y() - r * 0.6, r * 2.1, r * 1.8), r * 0.5, look.hair, 0.25);
        }
        if (look.hairStyle == Hair::Bun)
            k.ellipse(c + QPointF(0, -r * 1.05), r * 0.38, r * 0.3, look.hair, 0.25);
        return;
    }
    switch (look.hairStyle) {
    // Traces a crown of six points. Angles run from π to 2π, which lies above the centre because y
    // grows downward. Bases sit on the head outline and tips at 1.45r, and a curve back across the
    // forehead closes the shape.
    case Hair::Spiky: {
        QPainterPath h;
        h.moveTo(c.x() - r * 0.98, c.y() - r * 0.1);
        for (int i = 0; i <= 6; ++i) {
            const double a = M_PI + M_PI * i / 6.0;
            const QPointF base(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r * 0.95);
            const QPointF tip(c.x() + std::cos(a) * r * 1.45, c.y() + std::sin(a) * r * 1.45 - r * 0.1);
            if (i > 0)
                h.lineTo(tip);
            h.lineTo(base);
        }
        h.quadTo(c.x(), c.y() - r * 0.55, c.x() - r * 0.98, c.y() - r * 0.1);
        k.shape(h, look.hair, 0.25);
        break;
    }
    case Hair::Curly:
        // Nine overlapping circles along the upper half of the head, at angles π + πi/8 for i =
        // 0..8, so the first and last sit at ear height.
        for (int i = 0; i < 9; ++i) {
            const double a = M_PI + M_PI * i / 8.0;
            k.ellipse(QPointF(c.x() + std::cos(a) * r * 0.9, c.y() + std::sin(a) * r * 0.85), r * 0.3, r * 0.3,
                      look.hair, 0.2);
        }
        break;
    case Hair::Bun:
    case Hair::Short:
    // Bun and Long use the same front cap as Short; their extra bun or long hair is drawn in the
    // back pass.
    case Hair::Long: {
        QPainterPath h;
        h.moveTo(c.x() - r * 1.02, c.y() + r * 0.05);
        h.cubicTo(c.x() - r * 1.1, c.y() - r * 1.3, c.x() + r * 1.1, c.y() - r * 1.3, c.x() + r * 1.02,
                  c.y() + r * 0.05);
        h.quadTo(c.x() + r * 0.5, c.y() - r * 0.6, c.x() - r * 0.2, c.y() - r * 0.55);
        h.quadTo(c.x() - r * 0.7, c.y() - r * 0.45, c.x() - r * 1.02, c.y() + r * 0.05);
        k.shape(h, look.hair, 0.25);
        break;
    }
    case Hair::Slick: {
        QPainterPath h;
        h.moveTo(c.x() - r * 1.0, c.y() - r * 0.05);
        h.cubicTo(c.x() - r * 1.0, c.y() - r * 1.25, c.x() + r * 1.0, c.y() - r * 1.25, c.x() + r * 1.0,
                  c.y() - r * 0.05);
        h.lineTo(c.x() + r * 0.8, c.y() - r * 0.55);
        h.lineTo(c.x() - r * 0.8, c.y() - r * 0.55);
        h.closeSubpath();
        k.shape(h, look.hair, 0.25);
        break;
    }
    // The scarf is drawn in hatColour, not in the hair colour. Colour mode adds five lighter dots
    // alternating up and down.
    case Hair::Scarf: {
        QPainterPath h;
        h.moveTo(c.x() - r * 1.1, c.y() + r * 0.2);
        h.cubicTo(c.x() - r * 1.2, c.y() - r * 1.45, c.x() + r * 1.2, c.y() - r * 1.45, c.x() + r * 1.1,
                  c.y() + r * 0.2);
        h.lineTo(c.x() + r * 0.85, c.y() - r * 0.45);
        h.quadTo(c.x(), c.y() - r * 0.75, c.x() - r * 0.85, c.y() - r * 0.45);
        h.closeSubpath();
        k.shape(h, look.hatColour, 0.25);
        if (!k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(look.hatColour.lighter(150));
            for (int i = 0; i < 5; ++i)
                p.drawEllipse(QPointF(c.x() - r * 0.6 + i * r * 0.3, c.y() - r * 0.85 + (i % 2) * r * 0.15),
                              r * 0.07, r * 0.07);
        }
        break;
    }
    // Bald draws no hair, but any hat is still drawn below.
    case Hair::Bald:
        break;
    }

    const QColor hc = look.hatColour;
    switch (look.hat) {
    case Hat::None:
        break;
    case Hat::Cap: {
        QPainterPath h;
        h.moveTo(c.x() - r * 0.98, c.y() - r * 0.35);
        h.cubicTo(c.x() - r * 0.95, c.y() - r * 1.35, c.x() + r * 0.95, c.y() - r * 1.35, c.x() + r * 0.98,
                  c.y() - r * 0.35);
        h.closeSubpath();
        k.shape(h, hc, 0.25);
        k.rrect(QRectF(c.x() + r * 0.2, c.y() - r * 0.48, r * 1.2, r * 0.22), r * 0.1, hc.darker(120), 0.25);
        break;
    }
    case Hat::TopHat:
        // The band across the hat is colour-only, so in line art the top hat is just crown and
        // brim.
        k.rect(QRectF(c.x() - r * 0.7, c.y() - r * 2.2, r * 1.4, r * 1.5), hc, 0.25);
        if (!k.line)
            k.rect(QRectF(c.x() - r * 0.7, c.y() - r * 1.05, r * 1.4, r * 0.22), QColor(180, 30, 40), 0.15);
        k.rrect(QRectF(c.x() - r * 1.15, c.y() - r * 0.82, r * 2.3, r * 0.24), r * 0.1, hc, 0.25);
        break;
    case Hat::Straw:
        k.ellipse(c + QPointF(0, -r * 0.7), r * 1.7, r * 0.32, hc, 0.25);
        k.rrect(QRectF(c.x() - r * 0.7, c.y() - r * 1.45, r * 1.4, r * 0.8), r * 0.3, hc, 0.25);
        if (!k.line)
            k.rect(QRectF(c.x() - r * 0.7, c.y() - r * 0.95, r * 1.4, r * 0.16), QColor(200, 60, 40), 0.1);
        break;
    case Hat::Helmet: {
        QPainterPath h;
        h.moveTo(c.x() - r * 1.15, c.y() - r * 0.35);
        h.cubicTo(c.x() - r * 1.1, c.y() - r * 1.6, c.x() + r * 1.1, c.y() - r * 1.6, c.x() + r * 1.15,
                  c.y() - r * 0.35);
        h.closeSubpath();
        k.shape(h, hc, 0.25);
        k.rect(QRectF(c.x() - r * 0.12, c.y() - r * 1.3, r * 0.24, r * 0.9), QColor(250, 210, 40), 0.15);
        break;
    }
    case Hat::Police:
    // The same peaked cap serves both hat kinds: a crown, a darker band, a dark peak shifted
    // toward +x, and a yellow badge.
    case Hat::Peaked: {
        k.rect(QRectF(c.x() - r * 0.9, c.y() - r * 1.3, r * 1.8, r * 0.8), hc, 0.25);
        k.rect(QRectF(c.x() - r * 0.9, c.y() - r * 0.7, r * 1.8, r * 0.22), hc.darker(150), 0.2);
        k.ellipse(c + QPointF(r * 0.4, -r * 0.45), r * 0.75, r * 0.14, QColor(30, 30, 30), 0.2);
        k.ellipse(c + QPointF(0, -r * 1.0), r * 0.16, r * 0.16, QColor(250, 210, 40), 0.15);
        break;
    }
    case Hat::Watch: {
        k.ellipse(c + QPointF(0, -r * 0.7), r * 1.35, r * 0.28, hc, 0.25);
        QPainterPath h;
        h.moveTo(c.x() - r * 0.75, c.y() - r * 0.75);
        h.lineTo(c.x() - r * 0.6, c.y() - r * 1.6);
        h.lineTo(c.x() + r * 0.6, c.y() - r * 1.6);
        h.lineTo(c.x() + r * 0.75, c.y() - r * 0.75);
        h.closeSubpath();
        k.shape(h, hc, 0.25);
        break;
    }
    case Hat::Cone: {
        k.poly({c + QPointF(-r * 0.8, -r * 0.6), c + QPointF(0, -r * 2.4), c + QPointF(r * 0.8, -r * 0.6)}, hc, 0.25);
        k.ellipse(c + QPointF(0, -r * 2.4), r * 0.2, r * 0.2, QColor(250, 240, 60), 0.2);
        break;
    }
    case Hat::Bike: {
        QPainterPath h;
        h.moveTo(c.x() - r * 1.05, c.y() - r * 0.3);
        h.cubicTo(c.x() - r * 1.0, c.y() - r * 1.45, c.x() + r * 1.0, c.y() - r * 1.45, c.x() + r * 1.05,
                  c.y() - r * 0.3);
        h.closeSubpath();
        k.shape(h, hc, 0.25);
        p.setPen(k.pen(0.2));
        for (int i = -1; i <= 1; ++i)
            p.drawLine(c + QPointF(i * r * 0.35, -r * 1.1), c + QPointF(i * r * 0.45, -r * 0.45));
        break;
    }
    }
}

// Draws a whole person standing at 'feet', h tall, in a local coordinate system with the feet at
// the origin and y growing upward as negative numbers. The pose and the mood come from the
// attributes. The painter state is saved and restored, so the transforms here never leak to the
// caller.
void drawPerson(const Ink& k, const Look& look, QPointF feet, double h, const QStringList& attrs)
{
    QPainter& p = k.p;
    const Pose pose = poseFor(attrs);
    const Mood mood = moodFor(attrs);
    p.save();
    p.translate(feet);
    // Lying rotates the figure a quarter turn counter-clockwise, so the head points toward -x. The
    // extra shift moves it down and along so it rests near the feet point.
    if (pose.lying) {
        p.rotate(-90);
        p.translate(h * 0.15, -h * 0.1);
    } else if (pose.tilt != 0) {
        p.translate(0, -h * 0.45);
        p.rotate(pose.tilt);
        p.translate(0, h * 0.45);
    }
    // Head radius as a share of height: 0.155 for kids and 0.125 for adults. For an adult drawn at
    // h = 46u, r = 5.75u and the head centre sits at y = -40.25u.
    const double r = h * (look.kid ? 0.155 : 0.125);
    // The whole upper body is lowered by the crouch fraction. Sitting adds another 0.18h so the
    // hips reach seat height.
    const double sink = h * pose.crouch + (pose.seated ? h * 0.18 : 0.0);
    const QPointF head(0, -h + r + sink);
    const double neckY = head.y() + r * 0.95;
    // Example for a standing adult at h = 46u: hipY = -19.32u, so the default legLen below is
    // 19.32u - 0.92u = 18.4u.
    const double hipY = -h * (look.kid ? 0.36 : 0.42) + sink;
    const double tw = h * (look.kid ? 0.26 : 0.27) * (1.0 + look.fat * 0.45);
    const double limbW = h * (look.kid ? 0.075 : 0.06);
    // For standing figures, legLen is the hip's distance above the feet minus a small gap for the
    // shoe. Seated legs use a fixed knee and shin instead and ignore this value.
    const double legLen = -hipY - (pose.seated ? -sink + h * 0.05 : sink) - h * 0.02;
    const double armLen = h * (look.kid ? 0.3 : 0.33);
    const QPointF shoulderL(-tw * 0.42, neckY + h * 0.04);
    const QPointF shoulderR(tw * 0.42, neckY + h * 0.04);

    // Back hair is painted first so that body, head and front hair cover it.
    drawHairAndHat(k, head, r, look, true);

    // legs
    auto leg = [&](double x, double deg) {
        const QPointF hip(x, hipY);
        QPointF foot;
        // Seated legs bend at a knee 0.16h forward of the hip (a little shorter for the left leg),
        // and the shin hangs straight down. A dress leaves only the shin visible in skin colour.
        if (pose.seated) {
            const QPointF knee = hip + QPointF(h * 0.16 * (x < 0 ? 0.8 : 1.0), h * 0.02);
            k.limb(hip, knee, limbW, look.pants);
            foot = knee + QPointF(h * 0.02, h * 0.16);
            k.limb(knee, foot, limbW, look.dress ? look.skin : look.pants);
        } else {
            foot = polar(hip, legLen, deg);
            k.limb(hip, foot, limbW, look.dress ? look.skin : look.pants);
        }
        k.ellipse(foot + QPointF(limbW * 0.5, limbW * 0.1), limbW * 1.05, limbW * 0.55, look.shoes, 0.25);
    };
    // The legs sit 0.22 of the torso width either side of the middle. Negating legR mirrors the
    // angle for the right leg.
    leg(-tw * 0.22, pose.legL);
    leg(tw * 0.22, -pose.legR);

    // body
    QPainterPath body;
    // The dress outline is a trapezoid blouse that widens into a skirt 0.16h below the hips,
    // covering the thighs drawn just before.
    if (look.dress) {
        const double skirtY = hipY + h * 0.16;
        body.moveTo(-tw * 0.42, neckY);
        body.lineTo(tw * 0.42, neckY);
        body.lineTo(tw * 0.5, hipY - h * 0.02);
        body.lineTo(tw * 0.85, skirtY);
        body.lineTo(-tw * 0.85, skirtY);
        body.lineTo(-tw * 0.5, hipY - h * 0.02);
        body.closeSubpath();
    } else {
        body.moveTo(-tw * 0.45, neckY);
        body.lineTo(tw * 0.45, neckY);
        body.cubicTo(tw * (0.55 + look.fat * 0.4), (neckY + hipY) / 2, tw * 0.55, hipY, tw * 0.5, hipY + h * 0.03);
        body.lineTo(-tw * 0.5, hipY + h * 0.03);
        body.cubicTo(-tw * 0.55, hipY, -tw * (0.55 + look.fat * 0.4), (neckY + hipY) / 2, -tw * 0.45, neckY);
        body.closeSubpath();
    }
    k.shape(body, look.shirt);
    // The stripes are clipped to the body and painted over its outline, so the outline is stroked
    // again afterwards to restore the edge.
    if (look.stripes && !k.line) {
        p.save();
        p.setClipPath(body);
        p.setPen(QPen(QColor(255, 255, 255, 200), h * 0.03));
        for (double y = neckY + h * 0.05; y < hipY + h * 0.2; y += h * 0.07)
            p.drawLine(QPointF(-tw, y), QPointF(tw, y));
        p.restore();
        p.setPen(k.pen());
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
    }
    // The apron is a light rounded rectangle from just below the neck to 0.14h below the hips,
    // drawn over the shirt or dress.
    if (look.apron) {
        QPainterPath a;
        a.addRoundedRect(QRectF(-tw * 0.38, neckY + h * 0.1, tw * 0.76, (hipY + h * 0.14) - (neckY + h * 0.1)),
                         h * 0.02, h * 0.02);
        k.shape(a, QColor(250, 250, 245), 0.25);
    }
    if (look.buttons) {
        p.setPen(k.pen(0.15));
        p.setBrush(k.brush(QColor(250, 210, 60)));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(0, neckY + h * 0.07 + i * (hipY - neckY) * 0.27), h * 0.012, h * 0.012);
    }

    // arms
    auto arm = [&](QPointF shoulder, double deg, bool akimbo, int side) {
        QPointF hand;
        // Akimbo arms ignore the angle: the elbow goes out beside the torso and the hand comes
        // back to the hip. Other arms are one straight stroke at the given angle, mirrored by
        // 'side'.
        if (akimbo) {
            const QPointF elbow = shoulder + QPointF(side * tw * 0.55, h * 0.12);
            hand = QPointF(side * tw * 0.5, hipY - h * 0.02);
            k.limb(shoulder, elbow, limbW, look.shirt);
            k.limb(elbow, hand, limbW, look.shirt);
        } else {
            hand = polar(shoulder, armLen, side * deg);
            k.limb(shoulder, hand, limbW, look.shirt);
        }
        k.ellipse(hand, limbW * 0.75, limbW * 0.75, look.skin, 0.25);
    };
    arm(shoulderL, pose.armL, pose.akimboL, -1);
    // Eating replaces the right arm with a bent arm ending at the mouth. Its hand is drawn only
    // after the face further below, so it covers the mouth.
    if (pose.handToMouth) {
        const QPointF mouth = head + QPointF(r * 0.2, r * 0.6);
        const QPointF elbow = shoulderR + QPointF(tw * 0.5, h * 0.15);
        k.limb(shoulderR, elbow, limbW, look.shirt);
        k.limb(elbow, mouth + QPointF(r * 0.3, r * 0.1), limbW, look.shirt);
    } else {
        arm(shoulderR, pose.armR, pose.akimboR, 1);
    }

    // head
    k.ellipse(head, r, r * 1.02, look.skin);
    // The face is drawn over the head circle, and the front hair and hat are drawn after the face,
    // so hats can overlap brows.
    drawFace(k, head, r, look, mood, attrs);
    drawHairAndHat(k, head, r, look, false);
    // Drawn last inside the transformed system, so the hand lies over the face and hair.
    if (pose.handToMouth)
        k.ellipse(head + QPointF(r * 0.5, r * 0.7), limbW * 0.75, limbW * 0.75, look.skin, 0.25);
    p.restore();

    // Zzz and ! are drawn after restore in the caller's coordinates next to 'feet', so they stay
    // upright even for a lying or tilted figure.
    if (pose.lying) {
        k.text(QRectF(feet.x() + h * 0.3, feet.y() - h * 0.55, h * 0.5, h * 0.3), QStringLiteral("Zzz"), h * 0.12,
               QColor(60, 90, 200));
    }
    if (attrs.contains(QStringLiteral("erschrocken"))) {
        k.text(QRectF(feet.x() + h * 0.12, feet.y() - h * 1.25, h * 0.3, h * 0.3), QStringLiteral("!"), h * 0.2,
               QColor(230, 40, 40));
    }
}

// Heights are in units of u. paintScene uses them to fill headTop and handY for animals, and
// paintFigure uses them to turn a requested pixel height into u. Unknown names get 10u.
double animalHeight(const QString& name, double u)
{
    if (name == QStringLiteral("pferd")) return 38 * u;
    if (name == QStringLiteral("hund")) return 14 * u;
    if (name == QStringLiteral("schwein")) return 13 * u;
    if (name == QStringLiteral("katze")) return 11 * u;
    if (name == QStringLiteral("ente")) return 9 * u;
    if (name == QStringLiteral("frosch")) return 6 * u;
    if (name == QStringLiteral("vogel")) return 6 * u;
    if (name == QStringLiteral("floh")) return 2 * u;
    if (name == QStringLiteral("gespenst")) return 62 * u;
    return 10 * u;
}

// Each animal is drawn around its feet point f with fixed unit offsets and returns from its own
// branch. A name without a branch draws nothing. Only "hund" looks at attributes ("schlaeft" and
// "bellt").
void drawAnimal(const Ink& k, const QString& name, QPointF f, double u, const QStringList& attrs)
{
    QPainter& p = k.p;
    const bool sleep = attrs.contains(QStringLiteral("schlaeft"));
    // For the sleeping dog the legs are left out and the body is moved 3u lower. The head is
    // placed beside the body instead of above it.
    if (name == QStringLiteral("hund")) {
        const QColor fur(180, 120, 60), white(250, 245, 235);
        for (double dx : {-5.5, -3.0, 3.0, 5.5})
            if (!sleep)
                k.limb(f + QPointF(dx * u, -5 * u), f + QPointF(dx * u, -0.5 * u), 1.6 * u, fur);
        QPainterPath tail;
        tail.moveTo(f + QPointF(-7 * u, -8 * u));
        tail.quadTo(f + QPointF(-11 * u, -12 * u), f + QPointF(-10 * u, -15 * u));
        p.setPen(k.colourPen(fur.darker(130), 1.2));
        p.drawPath(tail);
        const double lift = sleep ? 3 * u : 0;
        k.ellipse(f + QPointF(0, -8 * u + lift), 8 * u, 4.5 * u, white);
        k.ellipse(f + QPointF(-2 * u, -9.5 * u + lift), 3.5 * u, 2.4 * u, fur, 0.2);
        const QPointF head = f + QPointF(7.5 * u, (sleep ? -7 : -13) * u + lift);
        k.ellipse(head, 4 * u, 3.6 * u, white);
        k.ellipse(head + QPointF(-2.6 * u, 0.4 * u), 1.4 * u, 3.2 * u, fur.darker(110), 0.2);
        k.ellipse(head + QPointF(3.6 * u, 1.2 * u), 0.8 * u, 0.7 * u, QColor(30, 30, 30), 0.1);
        if (sleep) {
            p.setPen(k.colourPen(QColor(30, 30, 30), 0.4));
            p.drawLine(head + QPointF(0.5 * u, -0.6 * u), head + QPointF(1.8 * u, -0.6 * u));
            k.text(QRectF(head.x(), head.y() - 9 * u, 9 * u, 5 * u), QStringLiteral("Zzz"), 3 * u, QColor(60, 90, 200));
        } else {
            k.ellipse(head + QPointF(1.0 * u, -1.0 * u), 0.55 * u, 0.7 * u, QColor(30, 30, 30), 0.1);
        }
        // Barking adds an open mouth and a rounded speech bubble above the head with "Wau!"
        // inside.
        if (attrs.contains(QStringLiteral("bellt"))) {
            p.setPen(k.colourPen(QColor(30, 30, 30), 0.4));
            p.setBrush(k.brush(QColor(150, 30, 40)));
            p.drawEllipse(head + QPointF(2.4 * u, 2.4 * u), 1.0 * u, 0.8 * u);
            const QRectF bubble(head.x() + 3 * u, head.y() - 11 * u, 13 * u, 7 * u);
            k.rrect(bubble, 2.5 * u, QColor(255, 255, 255), 0.25);
            k.text(bubble, QStringLiteral("Wau!"), 3.6 * u, QColor(40, 40, 40));
        }
        return;
    }
    // The horse's legs are drawn first so the body ellipse hides their tops. The hoof rectangles
    // cover the lower ends.
    if (name == QStringLiteral("pferd")) {
        const QColor brown(150, 95, 55), mane(70, 45, 30);
        for (double dx : {-11.0, -7.0, 8.0, 12.0})
            k.limb(f + QPointF(dx * u, -18 * u), f + QPointF(dx * u, -1 * u), 2.4 * u, brown);
        for (double dx : {-11.0, -7.0, 8.0, 12.0})
            k.rect(QRectF(f.x() + (dx - 1.4) * u, f.y() - 1.5 * u, 2.8 * u, 1.6 * u), QColor(50, 40, 30), 0.15);
        QPainterPath tail;
        tail.moveTo(f + QPointF(-15 * u, -24 * u));
        tail.quadTo(f + QPointF(-20 * u, -18 * u), f + QPointF(-18 * u, -10 * u));
        p.setPen(k.colourPen(mane, 1.6));
        p.drawPath(tail);
        k.ellipse(f + QPointF(0, -22 * u), 16 * u, 7 * u, brown);
        QPainterPath neck;
        neck.moveTo(f + QPointF(9 * u, -25 * u));
        neck.lineTo(f + QPointF(16 * u, -36 * u));
        neck.lineTo(f + QPointF(20 * u, -33 * u));
        neck.lineTo(f + QPointF(15 * u, -20 * u));
        neck.closeSubpath();
        k.shape(neck, brown);
        QPainterPath head;
        head.addRoundedRect(QRectF(f.x() + 15 * u, f.y() - 39 * u, 12 * u, 6 * u), 2.5 * u, 2.5 * u);
        // The head rectangle is turned 25 degrees about its joint with the neck. Translating
        // there, rotating and translating back keeps that joint in place.
        p.save();
        p.translate(f + QPointF(17 * u, -36 * u));
        p.rotate(25);
        p.translate(-(f + QPointF(17 * u, -36 * u)));
        k.shape(head, brown);
        p.restore();
        k.poly({f + QPointF(15.5 * u, -38 * u), f + QPointF(16.5 * u, -42 * u), f + QPointF(18 * u, -38 * u)}, brown);
        k.ellipse(f + QPointF(19.5 * u, -35.5 * u), 0.8 * u, 0.8 * u, QColor(30, 30, 30), 0.1);
        p.setPen(k.colourPen(mane, 1.4));
        p.drawLine(f + QPointF(10 * u, -28 * u), f + QPointF(16 * u, -38 * u));
        return;
    }
    if (name == QStringLiteral("frosch")) {
        const QColor g(70, 170, 60);
        k.ellipse(f + QPointF(-3.5 * u, -1 * u), 2.5 * u, 1.2 * u, g.darker(115), 0.2);
        k.ellipse(f + QPointF(3.5 * u, -1 * u), 2.5 * u, 1.2 * u, g.darker(115), 0.2);
        k.ellipse(f + QPointF(0, -3 * u), 4.5 * u, 3 * u, g);
        for (int s : {-1, 1}) {
            k.ellipse(f + QPointF(s * 2 * u, -5.8 * u), 1.6 * u, 1.6 * u, g, 0.2);
            k.ellipse(f + QPointF(s * 2 * u, -5.8 * u), 0.9 * u, 0.9 * u, QColor(255, 255, 255), 0.1);
            k.ellipse(f + QPointF(s * 2 * u, -5.7 * u), 0.45 * u, 0.5 * u, QColor(20, 20, 20), 0.05);
        }
        QPainterPath m;
        m.moveTo(f + QPointF(-2.5 * u, -2.2 * u));
        m.quadTo(f + QPointF(0, -0.8 * u), f + QPointF(2.5 * u, -2.2 * u));
        p.setPen(k.colourPen(QColor(20, 60, 20), 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(m);
        return;
    }
    if (name == QStringLiteral("ente")) {
        k.ellipse(f + QPointF(0, -3 * u), 5 * u, 3 * u, QColor(250, 250, 245));
        k.ellipse(f + QPointF(4 * u, -7 * u), 2.2 * u, 2.2 * u, QColor(250, 250, 245));
        k.poly({f + QPointF(5.8 * u, -7.4 * u), f + QPointF(8.5 * u, -6.8 * u), f + QPointF(5.8 * u, -6.2 * u)},
               QColor(250, 150, 30), 0.2);
        k.ellipse(f + QPointF(4.6 * u, -7.6 * u), 0.4 * u, 0.4 * u, QColor(20, 20, 20), 0.05);
        return;
    }
    if (name == QStringLiteral("katze")) {
        const QColor grey(150, 150, 160);
        QPainterPath tail;
        tail.moveTo(f + QPointF(-6 * u, -4 * u));
        tail.cubicTo(f + QPointF(-12 * u, -6 * u), f + QPointF(-9 * u, -14 * u), f + QPointF(-12 * u, -16 * u));
        p.setPen(k.colourPen(grey.darker(130), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tail);
        k.ellipse(f + QPointF(0, -4.5 * u), 7 * u, 4 * u, grey);
        const QPointF h = f + QPointF(6 * u, -9 * u);
        k.poly({h + QPointF(-3 * u, -1.5 * u), h + QPointF(-2.2 * u, -5 * u), h + QPointF(-0.5 * u, -2.5 * u)}, grey);
        k.poly({h + QPointF(3 * u, -1.5 * u), h + QPointF(2.2 * u, -5 * u), h + QPointF(0.5 * u, -2.5 * u)}, grey);
        k.ellipse(h, 3.4 * u, 3 * u, grey);
        for (int s : {-1, 1})
            k.ellipse(h + QPointF(s * 1.2 * u, -0.4 * u), 0.5 * u, 0.8 * u, QColor(240, 220, 40), 0.1);
        p.setPen(k.pen(0.15));
        for (int s : {-1, 1})
            for (int i = -1; i <= 1; ++i)
                p.drawLine(h + QPointF(s * 1 * u, 1 * u), h + QPointF(s * 5 * u, (1 + i * 0.8) * u));
        return;
    }
    if (name == QStringLiteral("vogel")) {
        const QColor b(150, 100, 60);
        k.ellipse(f + QPointF(0, -3 * u), 4 * u, 2.5 * u, b);
        k.ellipse(f + QPointF(3.5 * u, -5 * u), 2 * u, 2 * u, b);
        k.poly({f + QPointF(5.3 * u, -5.3 * u), f + QPointF(7.3 * u, -4.8 * u), f + QPointF(5.3 * u, -4.3 * u)},
               QColor(250, 180, 40), 0.15);
        k.ellipse(f + QPointF(4 * u, -5.5 * u), 0.35 * u, 0.35 * u, QColor(20, 20, 20), 0.05);
        QPainterPath wing;
        wing.moveTo(f + QPointF(-2 * u, -4 * u));
        wing.quadTo(f + QPointF(-1 * u, -11 * u), f + QPointF(3 * u, -9 * u));
        wing.quadTo(f + QPointF(1 * u, -5 * u), f + QPointF(-2 * u, -4 * u));
        k.shape(wing, b.lighter(115), 0.2);
        return;
    }
    if (name == QStringLiteral("schwein")) {
        const QColor pink(250, 170, 180);
        for (double dx : {-5.0, -2.5, 2.5, 5.0})
            k.limb(f + QPointF(dx * u, -5 * u), f + QPointF(dx * u, -0.5 * u), 1.8 * u, pink);
        k.ellipse(f + QPointF(0, -7 * u), 8 * u, 5 * u, pink);
        k.ellipse(f + QPointF(8 * u, -8 * u), 3.5 * u, 3.2 * u, pink);
        k.ellipse(f + QPointF(10.8 * u, -7.6 * u), 1.3 * u, 1.1 * u, pink.darker(115), 0.2);
        k.ellipse(f + QPointF(8 * u, -9.4 * u), 0.5 * u, 0.5 * u, QColor(20, 20, 20), 0.05);
        k.poly({f + QPointF(6 * u, -10.5 * u), f + QPointF(6.5 * u, -13 * u), f + QPointF(8 * u, -11 * u)}, pink, 0.2);
        QPainterPath tail;
        tail.moveTo(f + QPointF(-8 * u, -8 * u));
        tail.cubicTo(f + QPointF(-11 * u, -10 * u), f + QPointF(-9 * u, -12 * u), f + QPointF(-11 * u, -12 * u));
        p.setPen(k.colourPen(pink.darker(130), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tail);
        return;
    }
    // A handle runs from the base up to a lens 7u right and 9u above it. The drawn animal sits
    // inside the lens, and a tiny dot stays at f itself.
    if (name == QStringLiteral("floh")) {
        // Too small to see: a magnifying glass shows him.
        const QPointF lens = f + QPointF(7 * u, -9 * u);
        p.setPen(k.colourPen(QColor(120, 80, 40), 0.9));
        p.drawLine(f, lens + QPointF(-3.5 * u, 3.5 * u));
        k.ellipse(lens, 6 * u, 6 * u, QColor(235, 250, 255), 0.6);
        const QColor fl(90, 50, 30);
        for (int s : {-1, 1})
            k.limb(lens + QPointF(s * 1 * u, 0.5 * u), lens + QPointF(s * 3.5 * u, 3.5 * u), 0.5 * u, fl);
        k.limb(lens + QPointF(1.5 * u, 0.5 * u), lens + QPointF(4.5 * u, -1.0 * u), 0.5 * u, fl);
        k.ellipse(lens, 2.5 * u, 1.8 * u, fl, 0.2);
        k.ellipse(lens + QPointF(2.5 * u, -1.2 * u), 1.2 * u, 1.1 * u, fl, 0.2);
        k.ellipse(lens + QPointF(2.9 * u, -1.4 * u), 0.35 * u, 0.35 * u, QColor(255, 255, 255), 0.05);
        p.setPen(k.pen(0.2));
        p.drawLine(lens + QPointF(3 * u, -2.2 * u), lens + QPointF(4 * u, -4 * u));
        k.ellipse(f, 0.4 * u, 0.4 * u, fl, 0.05);
        return;
    }
    // The figure is 62u tall, taken from animalHeight so the two values cannot drift apart.
    if (name == QStringLiteral("gespenst")) {
        const double h = animalHeight(name, u);
        for (int s : {-1, 1})
            k.ellipse(f + QPointF(s * 3 * u, -0.6 * u), 2.4 * u, 1.1 * u, QColor(70, 50, 40), 0.2);
        QPainterPath g;
        g.moveTo(f + QPointF(-10 * u, -2 * u));
        g.cubicTo(f + QPointF(-12 * u, -h * 0.6), f + QPointF(-9 * u, -h), f + QPointF(0, -h));
        g.cubicTo(f + QPointF(9 * u, -h), f + QPointF(12 * u, -h * 0.6), f + QPointF(10 * u, -2 * u));
        // The hem runs back from right to left in five curves whose control points alternate 5u
        // above and 1u below the hem line, giving a wavy bottom edge.
        for (int i = 4; i >= 0; --i) {
            const double x = -10 + 20.0 * i / 5.0;
            g.quadTo(f + QPointF((x + 2) * u, (i % 2 ? -5 : 1) * u), f + QPointF(x * u, -2 * u));
        }
        g.closeSubpath();
        k.shape(g, QColor(252, 252, 255));
        // arms waving
        for (int s : {-1, 1}) {
            QPainterPath a;
            a.moveTo(f + QPointF(s * 9 * u, -h * 0.6));
            a.quadTo(f + QPointF(s * 18 * u, -h * 0.78), f + QPointF(s * 16 * u, -h * 0.92));
            a.quadTo(f + QPointF(s * 13 * u, -h * 0.7), f + QPointF(s * 9 * u, -h * 0.52));
            k.shape(a, QColor(252, 252, 255));
        }
        for (int s : {-1, 1})
            k.ellipse(f + QPointF(s * 3.2 * u, -h * 0.82), 1.6 * u, 2.2 * u, QColor(20, 20, 30), 0.1);
        k.ellipse(f + QPointF(0, -h * 0.68), 2.5 * u, 1.6 * u, QColor(20, 20, 30), 0.1);
        return;
    }
}

// ---------------------------------------------------------------- things

void drawHouse(const Ink& k, QPointF f, double u, const QColor& wall, const QColor& roof, double w = 34, double h = 30,
               bool shopSign = false)
{
    QPainter& p = k.p;
    // Width and height are in units of u. The base point f is the middle of the bottom edge.
    const QRectF body(f.x() - w * u / 2, f.y() - h * u, w * u, h * u);
    k.rect(body, wall);
    // The roof apex is 18u above the wall and the eaves reach 3u past each side. The chimney sits
    // on the right side of the roof.
    k.poly({QPointF(body.left() - 3 * u, body.top()), QPointF(f.x(), body.top() - 18 * u),
            QPointF(body.right() + 3 * u, body.top())},
           roof);
    k.rect(QRectF(body.right() - 9 * u, body.top() - 14 * u, 4 * u, 7 * u), QColor(170, 80, 60), 0.25);
    // door and windows
    k.rrect(QRectF(f.x() - 4 * u, f.y() - 13 * u, 8 * u, 13 * u), 1.5 * u, QColor(130, 80, 45));
    k.ellipse(QPointF(f.x() + 2.3 * u, f.y() - 6 * u), 0.5 * u, 0.5 * u, QColor(250, 210, 60), 0.1);
    for (int s : {-1, 1}) {
        const QRectF win(f.x() + s * w * u * 0.3 - 4 * u, f.y() - h * u + 7 * u, 8 * u, 8 * u);
        k.rect(win, QColor(190, 225, 250));
        p.setPen(k.pen(0.25));
        p.drawLine(QPointF(win.center().x(), win.top()), QPointF(win.center().x(), win.bottom()));
        p.drawLine(QPointF(win.left(), win.center().y()), QPointF(win.right(), win.center().y()));
    }
    // The shop sign straddles the top of the wall and carries the fixed word "Friseur".
    if (shopSign) {
        const QRectF sign(f.x() - 10 * u, f.y() - h * u - 2 * u, 20 * u, 5 * u);
        k.rrect(sign, u, QColor(250, 240, 200), 0.25);
        k.text(sign, QStringLiteral("Friseur"), 3 * u, QColor(150, 40, 40));
    }
}

// The trunk is 24u·scale tall. Seven leaf balls in a ring plus a central one are merged by
// united() so the crown gets one outline.
void drawTree(const Ink& k, QPointF f, double u, double scale, const QColor& leaves)
{
    k.rect(QRectF(f.x() - 2.5 * u * scale, f.y() - 24 * u * scale, 5 * u * scale, 24 * u * scale), QColor(130, 85, 50));
    const QPointF c = f + QPointF(0, -34 * u * scale);
    QPainterPath crown;
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * M_PI * i / 7.0;
        crown.addEllipse(c + QPointF(std::cos(a) * 9 * u * scale, std::sin(a) * 7 * u * scale), 9 * u * scale,
                         8 * u * scale);
    }
    crown.addEllipse(c, 12 * u * scale, 10 * u * scale);
    k.shape(united(crown), leaves);
}

// Three leaf ellipses and a flat rectangle base are merged into one outline, so the bush sits flat
// on the ground. The red berries are colour-only.
void drawBush(const Ink& k, QPointF f, double u, double s = 1.0)
{
    QPainterPath b;
    b.addEllipse(f + QPointF(-7 * u * s, -6 * u * s), 7 * u * s, 6 * u * s);
    b.addEllipse(f + QPointF(6 * u * s, -6 * u * s), 7 * u * s, 6 * u * s);
    b.addEllipse(f + QPointF(0, -11 * u * s), 8 * u * s, 7 * u * s);
    b.addRect(QRectF(f.x() - 12 * u * s, f.y() - 6 * u * s, 24 * u * s, 6 * u * s));
    k.shape(united(b), QColor(60, 150, 60));
    if (!k.line) {
        k.p.setPen(Qt::NoPen);
        k.p.setBrush(QColor(230, 60, 80));
        for (int i = 0; i < 5; ++i)
            k.p.drawEllipse(f + QPointF((-8 + 4 * i) * u * s, (-5 - (i % 3) * 3) * u * s), 0.8 * u * s, 0.8 * u * s);
    }
}

// Alarm-clock shape: two bells and two feet behind a round body with a light face and two hands.
void drawClock(const Ink& k, QPointF c, double r, const QColor& col)
{
    QPainter& p = k.p;
    for (int s : {-1, 1})
        k.ellipse(c + QPointF(s * r * 0.65, -r * 0.95), r * 0.35, r * 0.3, col.darker(110), 0.2);
    p.setPen(k.pen(0.25));
    p.drawLine(c + QPointF(-r * 0.6, r * 0.8), c + QPointF(-r * 0.9, r * 1.25));
    p.drawLine(c + QPointF(r * 0.6, r * 0.8), c + QPointF(r * 0.9, r * 1.25));
    k.ellipse(c, r, r, col);
    k.ellipse(c, r * 0.75, r * 0.75, QColor(255, 255, 245), 0.2);
    // The width passed is r/u·0.12, and colourPen multiplies it by u again, so the hand width is
    // 0.12r whatever the unit. For example, r = 3.6u gives 0.432u.
    p.setPen(k.colourPen(QColor(30, 30, 30), r / k.u * 0.12));
    p.drawLine(c, c + QPointF(0, -r * 0.55));
    p.drawLine(c, c + QPointF(r * 0.35, 0));
}

// Layers from bottom up: plate, sponge, jam band, then cream and cherries. All sizes scale with s.
void drawCake(const Ink& k, QPointF f, double u, double s = 1.0)
{
    QPainter& p = k.p;
    k.rrect(QRectF(f.x() - 10 * u * s, f.y() - 2 * u * s, 20 * u * s, 2 * u * s), u, QColor(230, 230, 240), 0.25);
    k.rect(QRectF(f.x() - 8 * u * s, f.y() - 9 * u * s, 16 * u * s, 7 * u * s), QColor(215, 160, 90));
    k.rect(QRectF(f.x() - 8 * u * s, f.y() - 6.2 * u * s, 16 * u * s, 1.2 * u * s), QColor(230, 90, 120), 0.2);
    QPainterPath cream;
    cream.moveTo(f + QPointF(-8.4 * u * s, -9 * u * s));
    // Nine bulging curves of 2.1u each make the scalloped lower edge of the cream. The two lines
    // after them close it along the top.
    for (int i = 0; i <= 8; ++i)
        cream.quadTo(f + QPointF((-8.4 + i * 2.1 - 1.05) * u * s, (-7.2 - (i % 2) * 0.2) * u * s),
                     f + QPointF((-8.4 + i * 2.1) * u * s, -9 * u * s));
    cream.lineTo(f + QPointF(8.4 * u * s, -10.5 * u * s));
    cream.lineTo(f + QPointF(-8.4 * u * s, -10.5 * u * s));
    cream.closeSubpath();
    k.shape(cream, QColor(255, 250, 240), 0.25);
    for (int i = 0; i < 4; ++i) {
        const QPointF cc = f + QPointF((-6 + i * 4) * u * s, -11.4 * u * s);
        k.ellipse(cc, 1.2 * u * s, 1.2 * u * s, QColor(210, 20, 40), 0.2);
        p.setPen(k.colourPen(QColor(60, 120, 40), 0.2));
        p.drawLine(cc + QPointF(0, -u * s), cc + QPointF(0.8 * u * s, -2.6 * u * s));
    }
}

// Draws one garment centred at c, rotated by 'angle' degrees about c.
void drawGarment(const Ink& k, QPointF c, double u, int kind, const QColor& col, double angle)
{
    QPainter& p = k.p;
    p.save();
    p.translate(c);
    p.rotate(angle);
    QPainterPath g;
    // kind is taken modulo 3, so callers can pass a running index and cycle through the three
    // shapes.
    switch (kind % 3) {
    case 0: // shirt
        g.moveTo(-3 * u, -4 * u);
        g.lineTo(-6 * u, -2 * u);
        g.lineTo(-5 * u, 0);
        g.lineTo(-3 * u, -1 * u);
        g.lineTo(-3 * u, 4 * u);
        g.lineTo(3 * u, 4 * u);
        g.lineTo(3 * u, -1 * u);
        g.lineTo(5 * u, 0);
        g.lineTo(6 * u, -2 * u);
        g.lineTo(3 * u, -4 * u);
        g.closeSubpath();
        break;
    case 1: // sock
        g.moveTo(-1.2 * u, -4 * u);
        g.lineTo(1.2 * u, -4 * u);
        g.lineTo(1.2 * u, 1.5 * u);
        g.quadTo(4 * u, 1.5 * u, 4 * u, 3 * u);
        g.lineTo(-1.2 * u, 3 * u);
        g.closeSubpath();
        break;
    default: // underpants
        g.moveTo(-4.5 * u, -3 * u);
        g.lineTo(4.5 * u, -3 * u);
        g.lineTo(4.5 * u, 3 * u);
        g.lineTo(1 * u, 3 * u);
        g.lineTo(0, 0.5 * u);
        g.lineTo(-1 * u, 3 * u);
        g.lineTo(-4.5 * u, 3 * u);
        g.closeSubpath();
        break;
    }
    k.shape(g, col, 0.25);
    p.restore();
}

// Dispatches on the thing name. Each branch draws around the base point f, normally the middle of
// the thing's bottom edge. A name without a branch draws nothing. rng is shared with the caller,
// so branches that consume random numbers change what later random details of the same scene
// receive.
void drawThingImpl(const Ink& k, const QString& name, QPointF f, double u, const QStringList& attrs, Rng& rng)
{
    QPainter& p = k.p;
    const QColor wood(170, 115, 65);
    if (name == QStringLiteral("haus")) {
        static const QColor walls[] = {QColor(250, 230, 180), QColor(240, 200, 200), QColor(210, 230, 250),
                                       QColor(220, 240, 200)};
        // next() lies in [0, 1), so int(next·4) is 0 to 3; the extra % 4 keeps the index inside
        // the four-colour table.
        drawHouse(k, f, u, walls[int(rng.next() * 4) % 4], QColor(200, 70, 50), 34, 30,
                  attrs.contains(QStringLiteral("friseur")));
    } else if (name == QStringLiteral("schuppen")) {
        k.rect(QRectF(f.x() - 13 * u, f.y() - 20 * u, 26 * u, 20 * u), wood);
        k.poly({QPointF(f.x() - 16 * u, f.y() - 20 * u), QPointF(f.x(), f.y() - 30 * u), QPointF(f.x() + 16 * u, f.y() - 20 * u)},
               QColor(120, 80, 60));
        p.setPen(k.pen(0.2));
        for (int i = -2; i <= 2; ++i)
            p.drawLine(QPointF(f.x() + i * 5 * u, f.y() - 20 * u), QPointF(f.x() + i * 5 * u, f.y()));
        k.rect(QRectF(f.x() - 4 * u, f.y() - 14 * u, 8 * u, 14 * u), wood.darker(130));
    } else if (name == QStringLiteral("bett")) {
        k.rect(QRectF(f.x() - 16 * u, f.y() - 22 * u, 3 * u, 22 * u), wood);
        k.rect(QRectF(f.x() + 13 * u, f.y() - 14 * u, 3 * u, 14 * u), wood);
        k.rect(QRectF(f.x() - 14 * u, f.y() - 10 * u, 28 * u, 5 * u), QColor(245, 245, 250));
        k.rrect(QRectF(f.x() - 13 * u, f.y() - 14 * u, 8 * u, 4 * u), 1.5 * u, QColor(255, 255, 255), 0.25);
        k.rrect(QRectF(f.x() - 6 * u, f.y() - 12 * u, 20 * u, 6 * u), 2 * u, QColor(120, 170, 240));
    } else if (name == QStringLiteral("tisch")) {
        k.rect(QRectF(f.x() - 13 * u, f.y() - 15 * u, 2.2 * u, 15 * u), wood.darker(110));
        k.rect(QRectF(f.x() + 10.8 * u, f.y() - 15 * u, 2.2 * u, 15 * u), wood.darker(110));
        QPainterPath cloth;
        cloth.moveTo(f + QPointF(-16 * u, -17 * u));
        cloth.lineTo(f + QPointF(16 * u, -17 * u));
        cloth.lineTo(f + QPointF(17 * u, -11 * u));
        for (int i = 0; i < 8; ++i)
            cloth.quadTo(f + QPointF((17 - i * 4.25 - 2.1) * u, -9.5 * u), f + QPointF((17 - (i + 1) * 4.25) * u, -11 * u));
        cloth.closeSubpath();
        k.shape(cloth, QColor(250, 250, 250));
        if (!k.line) {
            p.save();
            p.setClipPath(cloth);
            p.setPen(QPen(QColor(230, 60, 60, 150), 0.8 * u));
            for (double x = -16; x <= 17; x += 3)
                p.drawLine(f + QPointF(x * u, -17 * u), f + QPointF(x * u, -9 * u));
            p.restore();
        }
    } else if (name == QStringLiteral("stuhl")) {
        p.save();
        p.translate(f);
        // A chair without any attributes is drawn turned 70 degrees about its base; any attribute
        // leaves it upright.
        p.rotate(attrs.isEmpty() ? 70 : 0);
        k.rect(QRectF(-5 * u, -9 * u, 10 * u, 1.6 * u), wood);
        k.rect(QRectF(-5 * u, -20 * u, 1.6 * u, 20 * u), wood);
        k.rect(QRectF(3.4 * u, -9 * u, 1.6 * u, 9 * u), wood);
        p.restore();
    } else if (name == QStringLiteral("ofen")) {
        k.rrect(QRectF(f.x() - 11 * u, f.y() - 30 * u, 22 * u, 30 * u), u, QColor(70, 70, 80));
        k.rect(QRectF(f.x() - 8 * u, f.y() - 20 * u, 16 * u, 12 * u), QColor(40, 40, 45));
        // The fire glow is colour-only. In line art the firebox stays a plain dark rectangle.
        if (!k.line) {
            QRadialGradient g(f + QPointF(0, -14 * u), 8 * u);
            g.setColorAt(0, QColor(255, 230, 90));
            g.setColorAt(1, QColor(230, 80, 30));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(QRectF(f.x() - 7 * u, f.y() - 19 * u, 14 * u, 10 * u));
        }
        k.rect(QRectF(f.x() - 4 * u, f.y() - 45 * u, 4 * u, 15 * u), QColor(60, 60, 70));
    } else if (name == QStringLiteral("schuessel")) {
        QPainterPath b;
        b.moveTo(f + QPointF(-7 * u, -5 * u));
        b.quadTo(f + QPointF(-6 * u, 0), f + QPointF(0, 0));
        b.quadTo(f + QPointF(6 * u, 0), f + QPointF(7 * u, -5 * u));
        b.closeSubpath();
        k.shape(b, QColor(120, 180, 230));
        k.ellipse(f + QPointF(0, -5 * u), 7 * u, 1.6 * u, QColor(245, 225, 170), 0.25);
        p.setPen(k.colourPen(wood, 0.8));
        p.drawLine(f + QPointF(2 * u, -5 * u), f + QPointF(6 * u, -12 * u));
    } else if (name == QStringLiteral("zuckerdose") || name == QStringLiteral("salzfass")) {
        k.rrect(QRectF(f.x() - 3.5 * u, f.y() - 8 * u, 7 * u, 8 * u), u, QColor(250, 250, 250));
        k.rrect(QRectF(f.x() - 4 * u, f.y() - 9.5 * u, 8 * u, 2 * u), 0.6 * u, QColor(90, 150, 220), 0.25);
        k.text(QRectF(f.x() - 6 * u, f.y() - 6.5 * u, 12 * u, 4 * u),
               name == QStringLiteral("salzfass") ? QStringLiteral("Salz") : QStringLiteral("Zucker"), 1.8 * u,
               QColor(40, 60, 140));
    } else if (name == QStringLiteral("korb")) {
        p.setPen(k.colourPen(QColor(150, 100, 50), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(f.x() - 5 * u, f.y() - 13 * u, 10 * u, 12 * u), 0, 180 * 16);
        QPainterPath b;
        b.moveTo(f + QPointF(-7 * u, -7 * u));
        b.lineTo(f + QPointF(7 * u, -7 * u));
        b.lineTo(f + QPointF(5.5 * u, 0));
        b.lineTo(f + QPointF(-5.5 * u, 0));
        b.closeSubpath();
        k.shape(b, QColor(210, 160, 90));
        p.setPen(k.pen(0.15));
        for (int i = 1; i < 4; ++i)
            p.drawLine(f + QPointF(-7 * u + i * 0.4 * u, -7 * u + i * 1.75 * u), f + QPointF(7 * u - i * 0.4 * u, -7 * u + i * 1.75 * u));
    } else if (name == QStringLiteral("beeren")) {
        QPainterPath b;
        b.moveTo(f + QPointF(-5 * u, -3 * u));
        b.quadTo(f + QPointF(0, 1.5 * u), f + QPointF(5 * u, -3 * u));
        b.closeSubpath();
        k.shape(b, QColor(240, 240, 250));
        for (int i = 0; i < 7; ++i)
            k.ellipse(f + QPointF((-3.6 + i * 1.2) * u, (-3.6 - (i % 2) * 0.9) * u), 0.9 * u, 0.9 * u,
                      QColor(200, 30, 60), 0.1);
    } else if (name == QStringLiteral("strauch")) {
        drawBush(k, f, u);
    } else if (name == QStringLiteral("baum")) {
        drawTree(k, f, u, 1.3, QColor(70, 160, 70));
    } else if (name == QStringLiteral("kuchen")) {
        drawCake(k, f, u);
    } else if (name == QStringLiteral("drachen")) {
        const QPointF c = f + QPointF(0, -10 * u);
        QPainterPath tail;
        tail.moveTo(c + QPointF(0, 10 * u));
        tail.cubicTo(c + QPointF(-6 * u, 16 * u), c + QPointF(6 * u, 20 * u), c + QPointF(-2 * u, 28 * u));
        p.setPen(k.colourPen(QColor(60, 60, 60), 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tail);
        static const QColor bows[] = {QColor(240, 60, 60), QColor(60, 120, 240), QColor(250, 210, 40)};
        for (int i = 0; i < 3; ++i) {
            // The three bows sit at 30%, 60% and 90% of the tail's length.
            const QPointF bpos = tail.pointAtPercent(0.3 + 0.3 * i);
            k.poly({bpos + QPointF(-2 * u, -1 * u), bpos, bpos + QPointF(-2 * u, 1 * u)}, bows[i], 0.15);
            k.poly({bpos + QPointF(2 * u, -1 * u), bpos, bpos + QPointF(2 * u, 1 * u)}, bows[i], 0.15);
        }
        const QPointF top = c + QPointF(0, -10 * u), left = c + QPointF(-7 * u, -2 * u), right = c + QPointF(7 * u, -2 * u),
                      bottom = c + QPointF(0, 10 * u);
        k.poly({top, right, c}, QColor(240, 60, 60));
        k.poly({right, bottom, c}, QColor(250, 210, 40));
        k.poly({bottom, left, c}, QColor(60, 120, 240));
        k.poly({left, top, c}, QColor(60, 190, 90));
        if (!k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(c + QPointF(-2 * u, -3 * u), 0.9 * u, 0.9 * u);
            p.drawEllipse(c + QPointF(2 * u, -3 * u), 0.9 * u, 0.9 * u);
        }
    } else if (name == QStringLiteral("waescheleine") || name == QStringLiteral("pfosten")) {
        // "waescheleine" draws two posts 20u either side with a sagging line between them.
        // "pfosten" uses half = 0 and leaves the loop after the first pass, so it draws a single
        // post centred on f.
        const bool lineToo = name == QStringLiteral("waescheleine");
        const double half = lineToo ? 20 : 0;
        for (int s : {-1, 1}) {
            if (!lineToo && s > 0)
                break;
            const double x = f.x() + s * half * u;
            k.rect(QRectF(x - 1 * u, f.y() - 30 * u, 2 * u, 30 * u), wood);
            k.rect(QRectF(x - 4 * u, f.y() - 31 * u, 8 * u, 1.6 * u), wood);
        }
        if (lineToo) {
            QPainterPath l;
            l.moveTo(f + QPointF(-20 * u, -29 * u));
            l.quadTo(f + QPointF(0, -25 * u), f + QPointF(20 * u, -29 * u));
            p.setPen(k.pen(0.25));
            p.setBrush(Qt::NoBrush);
            p.drawPath(l);
            // "leer" leaves the line empty. Otherwise five garments cycle through shirt, sock and
            // underpants along the line.
            if (!attrs.contains(QStringLiteral("leer"))) {
                static const QColor cols[] = {QColor(250, 250, 250), QColor(240, 90, 90), QColor(90, 160, 240),
                                              QColor(250, 220, 80), QColor(150, 220, 150)};
                for (int i = 0; i < 5; ++i) {
                    const QPointF at = l.pointAtPercent(0.12 + i * 0.19);
                    drawGarment(k, at + QPointF(0, 4 * u), u, i, cols[i], 0);
                }
            }
        }
    } else if (name == QStringLiteral("waesche")) {
        static const QColor cols[] = {QColor(250, 250, 250), QColor(240, 90, 90), QColor(90, 160, 240),
                                      QColor(250, 220, 80), QColor(150, 220, 150), QColor(240, 160, 220)};
        QPainterPath l;
        l.moveTo(f + QPointF(-24 * u, 6 * u));
        l.cubicTo(f + QPointF(-10 * u, -6 * u), f + QPointF(6 * u, 10 * u), f + QPointF(22 * u, -8 * u));
        p.setPen(k.pen(0.25));
        p.setBrush(Qt::NoBrush);
        p.drawPath(l);
        // Six garments hang along a swinging curve. Each one is turned by a random angle between
        // -25 and +25 degrees, using one random number per garment.
        for (int i = 0; i < 6; ++i) {
            const QPointF at = l.pointAtPercent(0.08 + i * 0.17);
            drawGarment(k, at + QPointF(0, 3.5 * u), u, i, cols[i], -25 + rng.next() * 50);
        }
    } else if (name == QStringLiteral("unterhose")) {
        // Without attributes the underpants lean by 8 degrees; with any attribute they hang
        // straight.
        drawGarment(k, f + QPointF(0, -2 * u), u * 1.4, 2, QColor(250, 250, 250), attrs.isEmpty() ? 8 : 0);
    } else if (name == QStringLiteral("fahrrad")) {
        for (int s : {-1, 1}) {
            p.setPen(k.colourPen(QColor(40, 40, 40), 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(f + QPointF(s * 10 * u, -7 * u), 7 * u, 7 * u);
            p.setPen(k.pen(0.15));
            for (int i = 0; i < 4; ++i)
                p.drawLine(f + QPointF(s * 10 * u, -7 * u) + QPointF(std::cos(i * M_PI / 4) * 7 * u, std::sin(i * M_PI / 4) * 7 * u),
                           f + QPointF(s * 10 * u, -7 * u) - QPointF(std::cos(i * M_PI / 4) * 7 * u, std::sin(i * M_PI / 4) * 7 * u));
        }
        p.setPen(k.colourPen(QColor(220, 40, 40), 1.0));
        p.drawLine(f + QPointF(-10 * u, -7 * u), f + QPointF(-1 * u, -7 * u));
        p.drawLine(f + QPointF(-1 * u, -7 * u), f + QPointF(7 * u, -16 * u));
        p.drawLine(f + QPointF(-10 * u, -7 * u), f + QPointF(-4 * u, -16 * u));
        p.drawLine(f + QPointF(-4 * u, -16 * u), f + QPointF(7 * u, -16 * u));
        p.drawLine(f + QPointF(7 * u, -16 * u), f + QPointF(10 * u, -7 * u));
        p.drawLine(f + QPointF(7 * u, -16 * u), f + QPointF(6 * u, -19 * u));
        k.rrect(QRectF(f.x() - 6.5 * u, f.y() - 18 * u, 5 * u, 1.5 * u), 0.5 * u, QColor(40, 40, 40), 0.15);
    } else if (name == QStringLiteral("stock")) {
        p.setPen(k.colourPen(QColor(120, 80, 40), 1.0));
        p.drawLine(f + QPointF(-4 * u, 6 * u), f + QPointF(8 * u, -16 * u));
    } else if (name == QStringLiteral("zettel")) {
        const QRectF r(f.x() - 4 * u, f.y() - 22 * u, 8 * u, 10 * u);
        k.rect(r, QColor(255, 250, 220), 0.25);
        k.text(r.adjusted(0, 0, 0, -5 * u), QStringLiteral("Konzert"), 1.5 * u, QColor(180, 30, 30));
        for (int i = 0; i < 3; ++i) {
            p.setPen(k.pen(0.12));
            p.drawLine(QPointF(r.left() + u, r.top() + (5.5 + i * 1.3) * u), QPointF(r.right() - u, r.top() + (5.5 + i * 1.3) * u));
        }
    } else if (name == QStringLiteral("tuba")) {
        const QColor gold(235, 185, 40);
        QPainterPath tube;
        tube.addEllipse(f + QPointF(0, -8 * u), 5 * u, 7 * u);
        tube.addEllipse(f + QPointF(0, -8 * u), 2.6 * u, 4.4 * u);
        // Odd-even fill turns the two nested ellipses into a ring, so the hole in the coiled tube
        // stays unfilled.
        tube.setFillRule(Qt::OddEvenFill);
        k.shape(tube, gold);
        QPainterPath bell;
        bell.moveTo(f + QPointF(2 * u, -14 * u));
        bell.lineTo(f + QPointF(4 * u, -20 * u));
        bell.quadTo(f + QPointF(3 * u, -23 * u), f + QPointF(0, -25 * u));
        bell.lineTo(f + QPointF(10 * u, -25 * u));
        bell.quadTo(f + QPointF(7 * u, -23 * u), f + QPointF(6 * u, -20 * u));
        bell.lineTo(f + QPointF(4.5 * u, -13 * u));
        bell.closeSubpath();
        k.shape(bell, gold);
        k.ellipse(f + QPointF(5 * u, -25 * u), 5 * u, 1.2 * u, gold.darker(120), 0.25);
        for (int i = 0; i < 3; ++i)
            k.rect(QRectF(f.x() - 4 * u + i * 1.6 * u, f.y() - 17 * u, 1 * u, 3 * u), QColor(200, 200, 210), 0.12);
    } else if (name == QStringLiteral("schilf")) {
        for (int i = 0; i < 6; ++i) {
            const double x = (-6 + i * 2.4) * u;
            const double hgt = (14 + (i % 3) * 4) * u;
            p.setPen(k.colourPen(QColor(70, 140, 60), 0.6));
            p.drawLine(f + QPointF(x, 0), f + QPointF(x + 0.8 * u, -hgt));
            if (i % 2 == 0)
                k.rrect(QRectF(f.x() + x - 0.3 * u, f.y() - hgt - 1 * u, 2 * u, 5 * u), u, QColor(130, 80, 40), 0.15);
        }
    } else if (name == QStringLiteral("pavillon")) {
        k.rect(QRectF(f.x() - 24 * u, f.y() - 6 * u, 48 * u, 6 * u), QColor(230, 220, 200));
        for (int i = -2; i <= 2; ++i)
            k.rect(QRectF(f.x() + i * 10.5 * u - 1 * u, f.y() - 38 * u, 2 * u, 32 * u), QColor(250, 250, 250), 0.25);
        QPainterPath roof;
        roof.moveTo(f + QPointF(-28 * u, -38 * u));
        roof.quadTo(f + QPointF(-8 * u, -44 * u), f + QPointF(0, -54 * u));
        roof.quadTo(f + QPointF(8 * u, -44 * u), f + QPointF(28 * u, -38 * u));
        roof.closeSubpath();
        k.shape(roof, QColor(90, 160, 120));
        p.setPen(k.pen(0.2));
        for (int i = 0; i < 12; ++i) {
            const double x = -26 + i * 52.0 / 11;
            p.drawArc(QRectF(f.x() + (x - 2.2) * u, f.y() - 40 * u, 4.4 * u, 4 * u), 180 * 16, 180 * 16);
        }
    } else if (name == QStringLiteral("bank")) {
        k.rect(QRectF(f.x() - 14 * u, f.y() - 9 * u, 28 * u, 2 * u), QColor(150, 100, 60));
        k.rect(QRectF(f.x() - 14 * u, f.y() - 16 * u, 28 * u, 2 * u), QColor(150, 100, 60));
        for (int s : {-1, 1}) {
            k.rect(QRectF(f.x() + s * 11 * u - 1 * u, f.y() - 9 * u, 2 * u, 9 * u), QColor(80, 80, 90), 0.2);
            k.rect(QRectF(f.x() + s * 11 * u - 0.7 * u, f.y() - 16 * u, 1.4 * u, 7 * u), QColor(80, 80, 90), 0.2);
        }
    } else if (name == QStringLiteral("noten")) {
        static const QColor cols[] = {QColor(200, 40, 120), QColor(40, 90, 210), QColor(30, 150, 60), QColor(230, 120, 20)};
        for (int i = 0; i < 5; ++i) {
            // Five notes alternate between 4u above and 3u below the base, each moved up or down
            // by up to 2u at random. Heads are drawn rotated, while stems and flags are drawn
            // unrotated.
            const QPointF c = f + QPointF((-12 + i * 6) * u, (i % 2 ? -4 : 3) * u + rng.range(-2, 2) * u);
            const QColor col = cols[i % 4];
            p.save();
            p.translate(c);
            p.rotate(-20);
            k.ellipse(QPointF(0, 0), 1.6 * u, 1.1 * u, col, 0.15);
            p.restore();
            p.setPen(k.colourPen(col, 0.45));
            p.drawLine(c + QPointF(1.4 * u, -0.4 * u), c + QPointF(1.4 * u, -6 * u));
            p.drawLine(c + QPointF(1.4 * u, -6 * u), c + QPointF(3.4 * u, -4.5 * u));
        }
    } else if (name == QStringLiteral("tasse")) {
        k.rrect(QRectF(f.x() - 2.5 * u, f.y() - 4 * u, 5 * u, 4 * u), 0.8 * u, QColor(250, 250, 250), 0.25);
        p.setPen(k.pen(0.25));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(f + QPointF(3 * u, -2 * u), 1.2 * u, 1.2 * u);
        if (!k.line) {
            p.setPen(QPen(QColor(120, 70, 40), 0.8 * u));
            p.drawLine(f + QPointF(-1.5 * u, -3.5 * u), f + QPointF(-4 * u, 0));
        }
    } else if (name == QStringLiteral("marktstand")) {
        k.rect(QRectF(f.x() - 16 * u, f.y() - 14 * u, 32 * u, 14 * u), wood);
        for (int s : {-1, 1})
            k.rect(QRectF(f.x() + s * 15 * u - 1 * u, f.y() - 34 * u, 2 * u, 20 * u), wood.darker(120), 0.2);
        QPainterPath awning;
        awning.addRect(QRectF(f.x() - 19 * u, f.y() - 38 * u, 38 * u, 6 * u));
        k.shape(awning, QColor(250, 250, 250));
        if (!k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 60, 60));
            for (int i = 0; i < 6; i += 2)
                p.drawRect(QRectF(f.x() + (-19 + i * 6.33) * u, f.y() - 38 * u, 6.33 * u, 6 * u));
        }
        p.setPen(k.pen(0.2));
        for (int i = 0; i < 6; ++i)
            p.drawArc(QRectF(f.x() + (-19 + i * 6.33) * u, f.y() - 35 * u, 6.33 * u, 6 * u), 180 * 16, 180 * 16);
        static const QColor goods[] = {QColor(240, 60, 40), QColor(250, 200, 40), QColor(100, 190, 60), QColor(250, 140, 40)};
        for (int i = 0; i < 7; ++i)
            k.ellipse(f + QPointF((-12 + i * 4) * u, -15.5 * u), 2 * u, 2 * u, goods[i % 4], 0.2);
    } else if (name == QStringLiteral("kohl")) {
        for (int i = 0; i < 3; ++i) {
            const QPointF c = f + QPointF((-5 + i * 5) * u, (i == 1 ? -6 : -3.5) * u);
            k.ellipse(c, 3.5 * u, 3.2 * u, QColor(120, 200, 90), 0.25);
            p.setPen(k.pen(0.15));
            p.drawArc(QRectF(c.x() - 2 * u, c.y() - 2.5 * u, 4 * u, 5 * u), 60 * 16, 240 * 16);
        }
    } else if (name == QStringLiteral("brunnen")) {
        k.rect(QRectF(f.x() - 2 * u, f.y() - 26 * u, 4 * u, 20 * u), QColor(190, 190, 200));
        k.ellipse(f + QPointF(0, -27 * u), 6 * u, 1.8 * u, QColor(170, 170, 185));
        if (!k.line) {
            p.setPen(QPen(QColor(80, 160, 240), 0.9 * u, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            for (int s : {-1, 1}) {
                QPainterPath w;
                w.moveTo(f + QPointF(0, -29 * u));
                w.quadTo(f + QPointF(s * 9 * u, -36 * u), f + QPointF(s * 13 * u, -10 * u));
                p.drawPath(w);
            }
        }
        QPainterPath basin;
        basin.moveTo(f + QPointF(-17 * u, -10 * u));
        basin.lineTo(f + QPointF(17 * u, -10 * u));
        basin.lineTo(f + QPointF(15 * u, 0));
        basin.lineTo(f + QPointF(-15 * u, 0));
        basin.closeSubpath();
        k.shape(basin, QColor(180, 180, 195));
        k.ellipse(f + QPointF(0, -10 * u), 17 * u, 3 * u, QColor(120, 190, 240));
    } else if (name == QStringLiteral("seifenkarton") || name == QStringLiteral("kiste")) {
        const bool soap = name == QStringLiteral("seifenkarton");
        const QRectF r(f.x() - 8 * u, f.y() - 10 * u, 16 * u, 10 * u);
        k.rect(r, soap ? QColor(250, 200, 230) : wood);
        if (soap) {
            k.text(r, QStringLiteral("SEIFE"), 3 * u, QColor(60, 90, 200));
            for (int i = 0; i < 4; ++i)
                k.ellipse(f + QPointF((-5 + i * 3.5) * u, -11.5 * u), 1.5 * u, 1.5 * u, QColor(250, 250, 255), 0.15);
        } else {
            p.setPen(k.pen(0.2));
            p.drawLine(r.topLeft() + QPointF(0, 5 * u), r.topRight() + QPointF(0, 5 * u));
        }
    } else if (name == QStringLiteral("schaum")) {
        QPainterPath foam;
        for (int i = 0; i < 9; ++i) {
            // Nine random bubbles plus a base strip are merged into one foam outline. This uses 27
            // random numbers, and colour mode uses 12 more for the shading spots.
            const double x = rng.range(-14, 14), y = rng.range(-14, -3), r = rng.range(4, 7);
            foam.addEllipse(f + QPointF(x * u, y * u), r * u, r * u * 0.85);
        }
        foam.addRect(QRectF(f.x() - 16 * u, f.y() - 5 * u, 32 * u, 5 * u));
        k.shape(united(foam), QColor(250, 252, 255), 0.3);
        if (!k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(190, 215, 245, 140));
            for (int i = 0; i < 6; ++i)
                p.drawEllipse(f + QPointF(rng.range(-12, 12) * u, rng.range(-12, -4) * u), 1.5 * u, 1.2 * u);
        }
    } else if (name == QStringLiteral("blasen")) {
        // Each bubble uses three random numbers for position and size. Line art draws a plain
        // black circle with a white fill.
        for (int i = 0; i < 9; ++i) {
            const QPointF c = f + QPointF(rng.range(-22, 22) * u, rng.range(-10, 12) * u);
            const double r = rng.range(1.5, 4.5) * u;
            p.setPen(k.line ? QPen(Qt::black, 1) : QPen(QColor(120, 150, 220, 200), 0.3 * u));
            p.setBrush(k.line ? QBrush(Qt::white) : QBrush(QColor(210, 235, 255, 90)));
            p.drawEllipse(c, r, r);
            if (!k.line) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 220));
                p.drawEllipse(c + QPointF(-r * 0.35, -r * 0.35), r * 0.22, r * 0.22);
            }
        }
    } else if (name == QStringLiteral("aepfel")) {
        for (int i = 0; i < 4; ++i)
            k.ellipse(f + QPointF((-6 + i * 4) * u + rng.range(-1, 1) * u, -1.5 * u), 1.6 * u, 1.5 * u,
                      i % 2 ? QColor(220, 40, 40) : QColor(120, 190, 60), 0.2);
    } else if (name == QStringLiteral("schlauch")) {
        p.setPen(k.colourPen(QColor(200, 40, 30), 1.4));
        p.setBrush(Qt::NoBrush);
        QPainterPath h;
        h.moveTo(f + QPointF(-20 * u, 0));
        h.quadTo(f + QPointF(-6 * u, 2 * u), f + QPointF(3 * u, -16 * u));
        p.drawPath(h);
        if (!k.line) {
            p.setPen(QPen(QColor(80, 160, 240, 200), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 3; ++i) {
                QPainterPath w;
                w.moveTo(f + QPointF(4 * u, -17 * u));
                w.quadTo(f + QPointF((20 + i * 4) * u, (-30 + i * 3) * u), f + QPointF((38 + i * 5) * u, (-4 + i) * u));
                p.drawPath(w);
            }
        }
    } else if (name == QStringLiteral("wegweiser")) {
        k.rect(QRectF(f.x() - 1.3 * u, f.y() - 44 * u, 2.6 * u, 44 * u), wood);
        // "verdreht" turns each sign about the post, alternating direction: -12, +18, -24 and +30
        // degrees for signs 0 to 3.
        const bool twisted = attrs.contains(QStringLiteral("verdreht"));
        static const char* const names[] = {"Markt", "See", "Bahnhof", "Wald"};
        static const QColor cols[] = {QColor(250, 240, 200), QColor(200, 230, 250), QColor(250, 220, 220), QColor(210, 240, 200)};
        for (int i = 0; i < 4; ++i) {
            const int dir = (i % 2 == 0) ? 1 : -1;
            const double y = f.y() - (40 - i * 7) * u;
            // Signs alternate pointing right and left, 7u apart, starting 40u up the post. Each is
            // drawn in a system moved to the post.
            p.save();
            p.translate(f.x(), y);
            if (twisted)
                p.rotate((i % 2 ? 1 : -1) * (12 + i * 6));
            const double w = 16 * u;
            QPolygonF arrow;
            if (dir > 0)
                arrow << QPointF(0, -2.4 * u) << QPointF(w, -2.4 * u) << QPointF(w + 3 * u, 0) << QPointF(w, 2.4 * u) << QPointF(0, 2.4 * u);
            else
                arrow << QPointF(0, -2.4 * u) << QPointF(-w, -2.4 * u) << QPointF(-w - 3 * u, 0) << QPointF(-w, 2.4 * u) << QPointF(0, 2.4 * u);
            k.poly(arrow.toList(), cols[i], 0.25);
            k.text(QRectF(dir > 0 ? 0 : -w, -2.4 * u, w, 4.8 * u), QString::fromLatin1(names[i]), 2.6 * u, QColor(40, 40, 40));
            p.restore();
        }
    } else if (name == QStringLiteral("heuwagen")) {
        p.save();
        p.translate(f);
        // "gekippt" turns the whole cart 14 degrees about its base point.
        if (attrs.contains(QStringLiteral("gekippt")))
            p.rotate(14);
        for (int s : {-1, 1}) {
            k.ellipse(QPointF(s * 11 * u, -6 * u), 6 * u, 6 * u, wood.darker(120));
            k.ellipse(QPointF(s * 11 * u, -6 * u), 1.5 * u, 1.5 * u, QColor(80, 60, 40), 0.2);
        }
        k.rect(QRectF(-18 * u, -16 * u, 36 * u, 6 * u), wood);
        QPainterPath hay;
        hay.moveTo(-19 * u, -16 * u);
        hay.cubicTo(-18 * u, -34 * u, 18 * u, -34 * u, 19 * u, -16 * u);
        hay.closeSubpath();
        k.shape(hay, QColor(240, 210, 90));
        p.setPen(k.colourPen(QColor(200, 160, 50), 0.25));
        for (int i = 0; i < 10; ++i)
            p.drawLine(QPointF((-14 + i * 3) * u, -18 * u), QPointF((-12 + i * 3) * u, -26 * u + (i % 3) * u));
        p.restore();
    } else if (name == QStringLiteral("heu")) {
        QPainterPath hay;
        hay.moveTo(f + QPointF(-14 * u, 0));
        hay.cubicTo(f + QPointF(-12 * u, -14 * u), f + QPointF(12 * u, -14 * u), f + QPointF(14 * u, 0));
        hay.closeSubpath();
        k.shape(hay, QColor(240, 210, 90));
        p.setPen(k.colourPen(QColor(200, 160, 50), 0.25));
        for (int i = 0; i < 8; ++i)
            p.drawLine(f + QPointF((-10 + i * 3) * u, -2 * u), f + QPointF((-8 + i * 3) * u, -9 * u + (i % 3) * u));
    } else if (name == QStringLiteral("sack")) {
        k.rrect(QRectF(f.x() - 5 * u, f.y() - 8 * u, 10 * u, 8 * u), 2 * u, QColor(160, 110, 60));
        k.rect(QRectF(f.x() - 3 * u, f.y() - 7 * u, 6 * u, 3 * u), QColor(250, 250, 250), 0.15);
    } else if (name == QStringLiteral("ast")) {
        p.save();
        p.translate(f);
        p.rotate(-20);
        k.limb(QPointF(-14 * u, 0), QPointF(14 * u, 0), 2.2 * u, QColor(130, 85, 50));
        for (int i = 0; i < 4; ++i)
            k.ellipse(QPointF((-10 + i * 7) * u, -3 * u), 3 * u, 2 * u, QColor(70, 160, 70), 0.2);
        p.restore();
    } else if (name == QStringLiteral("spiegel")) {
        k.ellipse(f + QPointF(0, -40 * u), 9 * u, 12 * u, QColor(200, 160, 60), 0.35);
        k.ellipse(f + QPointF(0, -40 * u), 7.5 * u, 10.5 * u, QColor(200, 230, 245), 0.25);
        if (!k.line) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 0.8 * u));
            p.drawLine(f + QPointF(-3 * u, -45 * u), f + QPointF(1 * u, -49 * u));
        }
    } else if (name == QStringLiteral("friseurstuhl")) {
        k.rect(QRectF(f.x() - 1.2 * u, f.y() - 8 * u, 2.4 * u, 8 * u), QColor(190, 190, 200));
        k.ellipse(f + QPointF(0, -0.5 * u), 7 * u, 1.2 * u, QColor(190, 190, 200));
        k.rrect(QRectF(f.x() - 8 * u, f.y() - 13 * u, 16 * u, 5 * u), 1.5 * u, QColor(200, 40, 50));
        k.rrect(QRectF(f.x() - 7 * u, f.y() - 28 * u, 14 * u, 15 * u), 2 * u, QColor(200, 40, 50));
    } else if (name == QStringLiteral("wecker")) {
        const QPointF c = f + QPointF(0, -5 * u);
        static const QColor cols[] = {QColor(230, 50, 50), QColor(60, 130, 230), QColor(250, 190, 40), QColor(80, 190, 90)};
        // Picks one of four body colours from a single random number, as for the house walls.
        drawClock(k, c, 3.6 * u, cols[int(rng.next() * 4) % 4]);
    } else if (name == QStringLiteral("rucksack")) {
        k.rrect(QRectF(f.x() - 6 * u, f.y() - 14 * u, 12 * u, 14 * u), 3 * u, QColor(60, 140, 90));
        k.rrect(QRectF(f.x() - 4.5 * u, f.y() - 7 * u, 9 * u, 5 * u), 1.5 * u, QColor(50, 120, 80), 0.2);
        // The small clock on the backpack is always red and uses no random number.
        drawClock(k, f + QPointF(0, -16 * u), 2.2 * u, QColor(230, 50, 50));
    } else if (name == QStringLiteral("besen")) {
        p.setPen(k.colourPen(QColor(150, 100, 50), 0.9));
        p.drawLine(f + QPointF(-3 * u, -30 * u), f + QPointF(1 * u, -6 * u));
        QPainterPath b;
        b.moveTo(f + QPointF(-2 * u, -7 * u));
        b.lineTo(f + QPointF(4 * u, -7 * u));
        b.lineTo(f + QPointF(7 * u, 0));
        b.lineTo(f + QPointF(-5 * u, 0));
        b.closeSubpath();
        k.shape(b, QColor(230, 200, 100));
    } else if (name == QStringLiteral("handtuch")) {
        k.rrect(QRectF(f.x() - 5 * u, f.y() - 4 * u, 10 * u, 4 * u), u, QColor(240, 240, 250));
        k.rect(QRectF(f.x() - 5 * u, f.y() - 2.6 * u, 10 * u, 0.9 * u), QColor(80, 150, 230), 0.1);
    } else if (name == QStringLiteral("hutstaender")) {
        k.rect(QRectF(f.x() - 0.9 * u, f.y() - 40 * u, 1.8 * u, 40 * u), wood.darker(110));
        k.ellipse(f + QPointF(0, -0.5 * u), 6 * u, 1.2 * u, wood.darker(110));
        p.setPen(k.colourPen(wood.darker(110), 0.8));
        p.drawLine(f + QPointF(0, -38 * u), f + QPointF(-5 * u, -42 * u));
        p.drawLine(f + QPointF(0, -38 * u), f + QPointF(5 * u, -42 * u));
        k.ellipse(f + QPointF(5 * u, -42 * u), 5 * u, 1.2 * u, QColor(90, 70, 50));
        k.rrect(QRectF(f.x() + 1.5 * u, f.y() - 47 * u, 7 * u, 5 * u), 1.5 * u, QColor(90, 70, 50));
    } else if (name == QStringLiteral("blumentopf")) {
        QPainterPath pot;
        pot.moveTo(f + QPointF(-5 * u, -8 * u));
        pot.lineTo(f + QPointF(5 * u, -8 * u));
        pot.lineTo(f + QPointF(3.5 * u, 0));
        pot.lineTo(f + QPointF(-3.5 * u, 0));
        pot.closeSubpath();
        k.shape(pot, QColor(200, 110, 60));
        for (int i = -1; i <= 1; ++i) {
            p.setPen(k.colourPen(QColor(60, 140, 60), 0.5));
            p.drawLine(f + QPointF(i * 2 * u, -8 * u), f + QPointF(i * 4 * u, -18 * u));
            k.ellipse(f + QPointF(i * 4 * u, -19 * u), 2.2 * u, 2.2 * u,
                      i == 0 ? QColor(250, 200, 40) : QColor(240, 90, 150), 0.2);
        }
    } else if (name == QStringLiteral("schere")) {
        p.save();
        p.translate(f + QPointF(0, -2 * u));
        for (int s : {-1, 1}) {
            p.save();
            p.rotate(s * 18);
            k.poly({QPointF(0, 0), QPointF(7 * u, -0.6 * u), QPointF(7 * u, 0.4 * u)}, QColor(200, 200, 210), 0.15);
            p.setPen(k.colourPen(QColor(220, 40, 40), 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(-2.2 * u, 0), 1.4 * u, 1.0 * u);
            p.restore();
        }
        p.restore();
    } else if (name == QStringLiteral("fenster")) {
        // A wide house with the shop sign and a large window over the door, with the
        // "buergermeister" face looking out. The hat is removed so the head fits the window.
        drawHouse(k, f + QPointF(0, 0), u, QColor(240, 230, 200), QColor(200, 70, 50), 60, 44, true);
        const QRectF win(f.x() - 12 * u, f.y() - 34 * u, 24 * u, 18 * u);
        k.rect(win, QColor(190, 225, 250), 0.4);
        Look mayor = looks().value(QStringLiteral("buergermeister"));
        mayor.hat = Hat::None;
        const QPointF head = win.center() + QPointF(0, 1 * u);
        k.ellipse(head, 5 * u, 5 * u, mayor.skin);
        // "ohnebart" suppresses the moustache that this Look would otherwise get, leaving an angry
        // bare face.
        drawFace(k, head, 5 * u, mayor, Mood::Angry, {QStringLiteral("ohnebart")});
        drawHairAndHat(k, head, 5 * u, mayor, false);
        p.setPen(k.pen(0.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(win);
    } else if (name == QStringLiteral("laterne")) {
        k.rect(QRectF(f.x() - 0.3 * u, f.y() - 9 * u, 0.6 * u, 2.5 * u), QColor(40, 40, 40), 0.1);
        k.poly({f + QPointF(-3 * u, -6.5 * u), f + QPointF(0, -8.5 * u), f + QPointF(3 * u, -6.5 * u)}, QColor(40, 40, 40), 0.15);
        k.rect(QRectF(f.x() - 2.5 * u, f.y() - 6.5 * u, 5 * u, 6 * u), QColor(255, 220, 90), 0.25);
        k.rect(QRectF(f.x() - 3 * u, f.y() - 0.8 * u, 6 * u, 0.8 * u), QColor(40, 40, 40), 0.1);
    } else if (name == QStringLiteral("laken")) {
        QPainterPath s;
        s.moveTo(f + QPointF(-9 * u, -22 * u));
        s.lineTo(f + QPointF(9 * u, -22 * u));
        s.quadTo(f + QPointF(11 * u, -10 * u), f + QPointF(8 * u, 0));
        s.quadTo(f + QPointF(0, -2 * u), f + QPointF(-8 * u, 0));
        s.quadTo(f + QPointF(-11 * u, -10 * u), f + QPointF(-9 * u, -22 * u));
        k.shape(s, QColor(250, 250, 255));
        p.setPen(k.pen(0.15));
        p.drawLine(f + QPointF(-3 * u, -20 * u), f + QPointF(-4 * u, -3 * u));
        p.drawLine(f + QPointF(3 * u, -20 * u), f + QPointF(4 * u, -3 * u));
    } else if (name == QStringLiteral("tor")) {
        QPainterPath t;
        t.addRect(QRectF(f.x() - 22 * u, f.y() - 50 * u, 44 * u, 50 * u));
        QPainterPath hole;
        hole.moveTo(f + QPointF(-12 * u, 0));
        hole.lineTo(f + QPointF(-12 * u, -30 * u));
        hole.arcTo(QRectF(f.x() - 12 * u, f.y() - 42 * u, 24 * u, 24 * u), 180, -180);
        hole.lineTo(f + QPointF(12 * u, 0));
        hole.closeSubpath();
        // The wall is a rectangle with the arched opening cut out, so the passage shows the
        // background.
        k.shape(t.subtracted(hole), QColor(170, 160, 150));
        p.setPen(k.pen(0.15));
        for (int row = 1; row < 8; ++row)
            for (int col = 0; col < 4; ++col) {
                const double y = f.y() - row * 6 * u;
                const double x = f.x() - 22 * u + (col * 11 + (row % 2) * 5.5) * u;
                // Joints are staggered by 5.5u on odd rows and skipped inside the opening. A joint
                // is drawn only if it lies more than 13u from the centre or above the arch top at
                // 42u. For example, row 2, column 1 at x = -11u and 12u up is skipped.
                if (std::abs(x - f.x()) > 13 * u || y < f.y() - 42 * u)
                    p.drawLine(QPointF(x, y), QPointF(x, y + 6 * u));
            }
        for (int i = 0; i < 4; ++i)
            k.rect(QRectF(f.x() - 22 * u + i * 12 * u, f.y() - 55 * u, 8 * u, 5 * u), QColor(170, 160, 150), 0.25);
    } else if (name == QStringLiteral("pfuetze")) {
        k.ellipse(f + QPointF(0, -1 * u), 14 * u, 3.2 * u, QColor(130, 110, 90));
        if (!k.line) {
            p.setPen(QPen(QColor(200, 220, 240, 150), 0.5 * u));
            p.drawLine(f + QPointF(-6 * u, -1.5 * u), f + QPointF(2 * u, -1.5 * u));
        }
    } else if (name == QStringLiteral("badewanne")) {
        // big enough for two: it reaches over to the next place on the right
        const QPointF c = f + QPointF(10 * u, 0);
        // The tub spans 64u around a centre moved 10u right of the base, so it reaches from 22u
        // left of f to 42u right of it. It is topped with fourteen foam blobs.
        QPainterPath tub;
        tub.moveTo(c + QPointF(-32 * u, -16 * u));
        tub.lineTo(c + QPointF(32 * u, -16 * u));
        tub.quadTo(c + QPointF(32 * u, -3 * u), c + QPointF(22 * u, -3 * u));
        tub.lineTo(c + QPointF(-22 * u, -3 * u));
        tub.quadTo(c + QPointF(-32 * u, -3 * u), c + QPointF(-32 * u, -16 * u));
        k.shape(tub, QColor(250, 250, 255));
        for (int s : {-1, 1})
            k.ellipse(c + QPointF(s * 23 * u, -1.5 * u), 1.8 * u, 1.5 * u, QColor(230, 190, 60), 0.2);
        for (int i = 0; i < 14; ++i)
            k.ellipse(c + QPointF((-29 + i * 4.4) * u, (-17 - (i % 3)) * u), 2.4 * u, 2 * u, QColor(245, 250, 255), 0.15);
    } else if (name == QStringLiteral("eimer")) {
        QPainterPath b;
        b.moveTo(f + QPointF(-5 * u, -10 * u));
        b.lineTo(f + QPointF(5 * u, -10 * u));
        b.lineTo(f + QPointF(4 * u, 0));
        b.lineTo(f + QPointF(-4 * u, 0));
        b.closeSubpath();
        k.shape(b, QColor(120, 160, 220));
        p.setPen(k.pen(0.3));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(f.x() - 5 * u, f.y() - 15 * u, 10 * u, 10 * u), 0, 180 * 16);
    } else if (name == QStringLiteral("zelt")) {
        QPainterPath t;
        t.moveTo(f + QPointF(-26 * u, 0));
        t.lineTo(f + QPointF(-22 * u, -22 * u));
        t.lineTo(f + QPointF(0, -40 * u));
        t.lineTo(f + QPointF(22 * u, -22 * u));
        t.lineTo(f + QPointF(26 * u, 0));
        t.closeSubpath();
        k.shape(t, QColor(250, 250, 250));
        if (!k.line) {
            p.save();
            p.setClipPath(t);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 40, 50));
            for (int i = -3; i <= 3; i += 2) {
                QPolygonF stripe;
                stripe << f + QPointF(0, -40 * u) << f + QPointF(i * 8 * u, 0) << f + QPointF((i + 1) * 8 * u, 0);
                p.drawPolygon(stripe);
            }
            p.restore();
            p.setPen(k.pen());
            p.setBrush(Qt::NoBrush);
            p.drawPath(t);
        }
        k.poly({f + QPointF(0, -40 * u), f + QPointF(0, -48 * u), f + QPointF(6 * u, -45 * u)}, QColor(250, 210, 40), 0.2);
        k.poly({f + QPointF(-6 * u, 0), f + QPointF(0, -14 * u), f + QPointF(6 * u, 0)}, QColor(60, 30, 30), 0.2);
    } else if (name == QStringLiteral("seil")) {
        p.setPen(k.colourPen(QColor(150, 110, 60), 0.6));
        // A rope 90u long either side of f with red poles hanging 60u below it. The base here is
        // the top of the poles, not their foot.
        p.drawLine(f + QPointF(-45 * u, 0), f + QPointF(45 * u, 0));
        for (int s : {-1, 1})
            k.rect(QRectF(f.x() + s * 45 * u - 1 * u, f.y(), 2 * u, 60 * u), QColor(200, 60, 60), 0.25);
    }
}

// ---------------------------------------------------------------- places

struct PlaceInfo {
    // Layout facts for a place. Only indoor is varied, and it decides whether sun, moon and stars
    // appear and how strong the night tint is.
    bool indoor = false;
    // placeInfo never changes this value, so every place puts its ground edge at 80% of the
    // height.
    double groundFrac = 0.80; // ground line as a fraction of the height
};

PlaceInfo placeInfo(const QString& place)
{
    PlaceInfo i;
    // Exactly these five places count as indoor; every other name, including unknown ones, is
    // outdoor.
    if (place == QStringLiteral("zimmer") || place == QStringLiteral("kueche") || place == QStringLiteral("laden")
        || place == QStringLiteral("dachboden") || place == QStringLiteral("zirkus"))
        i.indoor = true;
    return i;
}

// Fills only the sky band above groundY with a vertical gradient. Line art instead whites out the
// whole area and returns.
void drawSky(const Ink& k, const QRectF& a, double groundY, const Scene& s)
{
    QPainter& p = k.p;
    const QRectF sky(a.left(), a.top(), a.width(), groundY - a.top());
    if (k.line) {
        p.fillRect(a, Qt::white);
        return;
    }
    QLinearGradient g(sky.topLeft(), sky.bottomLeft());
    // The first matching flag decides the sky: "nacht" over "abend" over rain or storm, else clear
    // day.
    if (s.has(QStringLiteral("nacht"))) {
        g.setColorAt(0, QColor(15, 20, 60));
        g.setColorAt(1, QColor(40, 50, 110));
    } else if (s.has(QStringLiteral("abend"))) {
        g.setColorAt(0, QColor(90, 90, 170));
        g.setColorAt(0.6, QColor(240, 150, 120));
        g.setColorAt(1, QColor(255, 210, 140));
    } else if (s.has(QStringLiteral("gewitter")) || s.has(QStringLiteral("regen"))) {
        g.setColorAt(0, QColor(90, 95, 110));
        g.setColorAt(1, QColor(150, 155, 170));
    } else {
        g.setColorAt(0, QColor(110, 180, 245));
        g.setColorAt(1, QColor(200, 235, 255));
    }
    p.fillRect(sky, g);
}

// Places n merged three-puff clouds in the band between 8% and 20% of the height, sized 5 to 8% of
// the height. Each cloud uses four random numbers, in colour and line art alike.
void drawClouds(const Ink& k, const QRectF& a, Rng& rng, const QColor& col, int n)
{
    for (int i = 0; i < n; ++i) {
        const QPointF c(a.left() + a.width() * (0.1 + 0.8 * rng.next()), a.top() + a.height() * (0.08 + 0.12 * rng.next()));
        const double s = a.height() / 100.0 * rng.range(5, 8);
        QPainterPath cl;
        cl.addEllipse(c, s * 1.6, s);
        cl.addEllipse(c + QPointF(-s * 1.3, s * 0.3), s, s * 0.75);
        cl.addEllipse(c + QPointF(s * 1.3, s * 0.3), s * 1.1, s * 0.8);
        k.p.setPen(k.line ? QPen(Qt::black, 1.5) : QPen(col.darker(115), 1));
        k.p.setBrush(k.line ? QBrush(Qt::white) : QBrush(col));
        k.p.drawPath(united(cl));
    }
}

// Paints the background for s.place from back to front. Indoor rooms get wall, floor and
// furnishings; everything else gets sky, clouds, hills and a place-specific foreground. The ground
// edge is always drawn at groundY - 6u.
void drawPlace(const Ink& k, const QRectF& a, double groundY, const Scene& s, Rng& rng)
{
    QPainter& p = k.p;
    const double u = k.u;
    const QString& pl = s.place;
    // Fills from the ground edge to the bottom of the area. Line art draws only the horizon line,
    // so figures stand on a single line.
    auto ground = [&](const QColor& c) {
        const QRectF g(a.left(), groundY - 6 * u, a.width(), a.bottom() - groundY + 6 * u);
        if (k.line) {
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(QPointF(a.left(), groundY - 6 * u), QPointF(a.right(), groundY - 6 * u));
            return;
        }
        p.fillRect(g, c);
        p.setPen(QPen(c.darker(115), 1));
        p.drawLine(QPointF(a.left(), groundY - 6 * u), QPointF(a.right(), groundY - 6 * u));
    };
    // Indoor backdrop: wall colour above the ground edge, floor below, and slanted floor boards
    // every 9u. Line art reduces it to white plus the floor line.
    auto wall = [&](const QColor& c, const QColor& floor) {
        if (k.line) {
            p.fillRect(a, Qt::white);
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(QPointF(a.left(), groundY - 6 * u), QPointF(a.right(), groundY - 6 * u));
            return;
        }
        p.fillRect(QRectF(a.left(), a.top(), a.width(), groundY - 6 * u - a.top()), c);
        p.fillRect(QRectF(a.left(), groundY - 6 * u, a.width(), a.bottom() - groundY + 6 * u), floor);
        p.setPen(QPen(floor.darker(120), 1));
        for (double x = a.left(); x < a.right(); x += 9 * u)
            p.drawLine(QPointF(x, groundY - 6 * u), QPointF(x - 6 * u, a.bottom()));
    };
    // A framed four-pane window centred at c. At night it turns dark blue, and colour mode adds a
    // small light disc in the upper right pane.
    auto window = [&](QPointF c, double w, double h) {
        const QRectF r(c.x() - w / 2, c.y() - h / 2, w, h);
        k.rect(r.adjusted(-u, -u, u, u), QColor(250, 250, 250));
        const bool dark = s.has(QStringLiteral("nacht"));
        k.rect(r, dark ? QColor(30, 40, 90) : QColor(170, 215, 250), 0.25);
        p.setPen(k.pen(0.3));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        if (dark && !k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 240, 180));
            p.drawEllipse(r.center() + QPointF(w * 0.22, -h * 0.22), w * 0.08, w * 0.08);
        }
    };

    if (pl == QStringLiteral("zimmer")) {
        wall(QColor(245, 230, 200), QColor(190, 140, 90));
        if (!k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(235, 210, 170));
            for (double x = a.left() + 6 * u; x < a.right(); x += 14 * u)
                for (double y = a.top() + 6 * u; y < groundY - 10 * u; y += 14 * u)
                    p.drawEllipse(QPointF(x, y), 1.4 * u, 1.4 * u);
        }
        window(QPointF(a.center().x(), a.top() + 28 * u), 24 * u, 22 * u);
    } else if (pl == QStringLiteral("kueche")) {
        wall(QColor(250, 245, 225), QColor(200, 200, 210));
        if (!k.line) {
            p.setPen(QPen(QColor(200, 220, 235), 1));
            for (double x = a.left(); x < a.right(); x += 6 * u)
                p.drawLine(QPointF(x, groundY - 30 * u), QPointF(x, groundY - 6 * u));
            for (double y = groundY - 30 * u; y < groundY - 6 * u; y += 6 * u)
                p.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
        }
        window(QPointF(a.left() + a.width() * 0.72, a.top() + 24 * u), 22 * u, 18 * u);
        k.rect(QRectF(a.left() + a.width() * 0.15, a.top() + 14 * u, 26 * u, 3 * u), QColor(170, 120, 70), 0.25);
        for (int i = 0; i < 3; ++i)
            k.ellipse(QPointF(a.left() + a.width() * 0.15 + (5 + i * 8) * u, a.top() + 11 * u), 3 * u, 3 * u,
                      QColor(200, 90, 60), 0.2);
    } else if (pl == QStringLiteral("laden")) {
        wall(QColor(210, 240, 230), QColor(240, 240, 240));
        if (!k.line) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 60, 70));
            for (double x = a.left(); x < a.right(); x += 12 * u)
                for (double y = groundY - 6 * u; y < a.bottom(); y += 12 * u)
                    if (int((x - a.left()) / (12 * u) + (y - groundY) / (12 * u)) % 2 == 0)
                        p.drawRect(QRectF(x, y, 6 * u, 6 * u));
        }
        k.rect(QRectF(a.left() + 4 * u, a.top() + 18 * u, 30 * u, 2 * u), QColor(170, 120, 70), 0.25);
        static const QColor bottles[] = {QColor(240, 90, 90), QColor(90, 160, 240), QColor(250, 210, 60)};
        for (int i = 0; i < 5; ++i)
            k.rrect(QRectF(a.left() + (6 + i * 5.5) * u, a.top() + 12 * u, 3 * u, 6 * u), u, bottles[i % 3], 0.2);
        // barber's pole
        const QRectF pole(a.right() - 10 * u, a.top() + 10 * u, 4 * u, 22 * u);
        k.rect(pole, QColor(250, 250, 250), 0.25);
        if (!k.line) {
            p.save();
            p.setClipRect(pole);
            p.setPen(QPen(QColor(220, 40, 40), 1.5 * u));
            for (double y = pole.top() - 8 * u; y < pole.bottom(); y += 4 * u)
                p.drawLine(QPointF(pole.left(), y), QPointF(pole.right(), y + 4 * u));
            p.restore();
        }
    } else if (pl == QStringLiteral("dachboden")) {
        // The rafters are drawn in both modes from each side, 40u down, up to the top centre. The
        // skylight between them turns dark blue at night.
        wall(QColor(200, 160, 120), QColor(160, 115, 75));
        p.setPen(k.pen(0.8));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(a.left(), a.top() + 40 * u), QPointF(a.center().x(), a.top()));
        p.drawLine(QPointF(a.right(), a.top() + 40 * u), QPointF(a.center().x(), a.top()));
        k.poly({QPointF(a.center().x() - 6 * u, a.top() + 12 * u), QPointF(a.center().x(), a.top() + 6 * u),
                QPointF(a.center().x() + 6 * u, a.top() + 12 * u), QPointF(a.center().x() + 6 * u, a.top() + 20 * u),
                QPointF(a.center().x() - 6 * u, a.top() + 20 * u)},
               s.has(QStringLiteral("nacht")) ? QColor(30, 40, 90) : QColor(190, 225, 250), 0.3);
        if (!k.line) {
            p.setPen(QPen(QColor(230, 230, 230, 160), 1));
            p.drawLine(QPointF(a.left() + 10 * u, a.top() + 30 * u), QPointF(a.left() + 20 * u, a.top() + 40 * u));
            p.drawLine(QPointF(a.left() + 14 * u, a.top() + 28 * u), QPointF(a.left() + 16 * u, a.top() + 42 * u));
        }
    } else if (pl == QStringLiteral("zirkus")) {
        // The tent is twelve alternating stripes fanning from a point above the area, which the
        // clip cuts off. Line art draws thirteen seam lines instead. The ring ellipses are drawn
        // in both modes.
        if (!k.line) {
            p.fillRect(a, QColor(250, 240, 220));
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 12; ++i) {
                p.setBrush(i % 2 ? QColor(230, 50, 60) : QColor(250, 220, 90));
                QPolygonF st;
                st << QPointF(a.center().x(), a.top() - 30 * u)
                   << QPointF(a.left() + a.width() * i / 12.0, groundY - 20 * u)
                   << QPointF(a.left() + a.width() * (i + 1) / 12.0, groundY - 20 * u);
                p.drawPolygon(st);
            }
            p.fillRect(QRectF(a.left(), groundY - 6 * u, a.width(), a.bottom() - groundY + 6 * u), QColor(190, 150, 100));
        } else {
            p.fillRect(a, Qt::white);
            p.setPen(QPen(Qt::black, 2));
            for (int i = 0; i <= 12; ++i)
                p.drawLine(QPointF(a.center().x(), a.top()), QPointF(a.left() + a.width() * i / 12.0, groundY - 20 * u));
        }
        k.ellipse(QPointF(a.center().x(), groundY + 2 * u), a.width() * 0.42, 9 * u, QColor(230, 60, 60), 0.5);
        k.ellipse(QPointF(a.center().x(), groundY + 2 * u), a.width() * 0.4, 7 * u, QColor(240, 210, 160), 0.3);
    } else {
        // outdoors
        drawSky(k, a, groundY, s);
        const bool night = s.has(QStringLiteral("nacht"));
        // Night skips the clouds. Storms get five grey clouds and rain two grey ones; otherwise
        // there are two white clouds.
        if (!s.has(QStringLiteral("nacht")))
            drawClouds(k, a, rng,
                       s.has(QStringLiteral("regen")) || s.has(QStringLiteral("gewitter")) ? QColor(150, 150, 165)
                                                                                           : QColor(255, 255, 255),
                       s.has(QStringLiteral("gewitter")) ? 5 : 2);
        // hills far away
        if (!k.line) {
            // The hills use five random numbers only in colour mode, as the flowers further below
            // do. For the same seed, later random details of a scene therefore differ between the
            // colour and the line-art version.
            p.setPen(Qt::NoPen);
            p.setBrush(night ? QColor(30, 60, 50) : QColor(150, 205, 120));
            QPainterPath hills;
            hills.moveTo(a.left(), groundY - 6 * u);
            for (int i = 0; i <= 4; ++i)
                hills.quadTo(QPointF(a.left() + a.width() * (i + 0.5) / 4.0, groundY - (22 + 6 * rng.next()) * u),
                             QPointF(a.left() + a.width() * (i + 1) / 4.0, groundY - 6 * u));
            hills.closeSubpath();
            p.drawPath(hills);
        }
        // "gasse" gets four houses and "dorf" and "markt" get three, spaced evenly at 0.8 scale.
        // Each later house gets a slightly darker roof.
        if (pl == QStringLiteral("dorf") || pl == QStringLiteral("markt") || pl == QStringLiteral("gasse")) {
            const int n = pl == QStringLiteral("gasse") ? 4 : 3;
            static const QColor walls[] = {QColor(250, 230, 180), QColor(240, 200, 200), QColor(210, 230, 250),
                                           QColor(220, 240, 200)};
            for (int i = 0; i < n; ++i) {
                const double x = a.left() + a.width() * (i + 0.5) / n;
                // The wall colour index is the house number plus a random offset, wrapped to the
                // four colours, so neighbouring houses tend to differ.
                drawHouse(k, QPointF(x, groundY - 6 * u), u * 0.8, walls[(i + int(rng.next() * 4)) % 4],
                          QColor(200, 70, 50).darker(100 + i * 8), 40, 34);
            }
            // The ground is filled after the houses but starts at their base line, so it does not
            // cover them.
            ground(pl == QStringLiteral("markt") ? QColor(205, 190, 165) : QColor(200, 185, 160));
            if (!k.line && pl != QStringLiteral("dorf")) {
                p.setPen(QPen(QColor(170, 150, 125), 1));
                // Cobbles are drawn for "markt" and "gasse" only. Each row's start is shifted by
                // fmod(y, 8u) so the rows stagger.
                for (double y = groundY - 3 * u; y < a.bottom(); y += 4 * u)
                    for (double x = a.left() + fmod(y, 8 * u); x < a.right(); x += 8 * u)
                        p.drawArc(QRectF(x, y, 7 * u, 3.5 * u), 0, 180 * 16);
            }
        } else if (pl == QStringLiteral("see")) {
            ground(QColor(120, 190, 90));
            // The lake covers the right 65% of the ground, with a rounded shore on its left edge.
            const QRectF water(a.left() + a.width() * 0.35, groundY - 4 * u, a.width() * 0.65, a.bottom() - groundY + 4 * u);
            QPainterPath w;
            w.moveTo(water.left(), water.bottom());
            w.quadTo(water.left() - 6 * u, water.top() + 4 * u, water.left() + 10 * u, water.top());
            w.lineTo(water.right(), water.top());
            w.lineTo(water.right(), water.bottom());
            w.closeSubpath();
            k.shape(w, QColor(70, 150, 220), 0.3);
            if (!k.line) {
                p.setPen(QPen(QColor(170, 215, 250), 0.5 * u));
                for (int i = 0; i < 6; ++i) {
                    const double x = water.left() + 14 * u + rng.next() * (water.width() - 24 * u);
                    const double y = water.top() + 3 * u + rng.next() * (water.height() - 6 * u);
                    p.drawLine(QPointF(x, y), QPointF(x + 6 * u, y));
                }
            }
        } else if (pl == QStringLiteral("wald")) {
            ground(QColor(90, 150, 70));
            // Seven trees evenly spread, each scaled between 0.9 and 1.2 at random, with greens
            // grading from left to right.
            for (int i = 0; i < 7; ++i)
                drawTree(k, QPointF(a.left() + a.width() * (i + 0.5) / 7.0, groundY - 6 * u), u, 0.9 + 0.3 * rng.next(),
                         QColor(40 + i * 8, 120 + i * 6, 60));
        } else if (pl == QStringLiteral("hof")) {
            drawHouse(k, QPointF(a.left() + a.width() * 0.2, groundY - 6 * u), u, QColor(190, 70, 60), QColor(120, 60, 50), 44, 30);
            ground(QColor(170, 140, 100));
        } else if (pl == QStringLiteral("park")) {
            drawTree(k, QPointF(a.right() - 8 * u, groundY - 6 * u), u, 1.0, QColor(80, 170, 80));
            ground(QColor(120, 195, 95));
            if (!k.line) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(220, 200, 160));
                QPainterPath path;
                path.moveTo(a.center().x() - 8 * u, groundY - 6 * u);
                path.lineTo(a.center().x() + 8 * u, groundY - 6 * u);
                path.lineTo(a.center().x() + 30 * u, a.bottom());
                path.lineTo(a.center().x() - 30 * u, a.bottom());
                p.drawPath(path);
            }
        } else if (pl == QStringLiteral("kreuzung")) {
            ground(QColor(120, 190, 90));
            if (!k.line) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(200, 180, 140));
                p.drawRect(QRectF(a.left(), groundY - 2 * u, a.width(), 8 * u));
                QPainterPath road;
                road.moveTo(a.center().x() - 5 * u, groundY - 6 * u);
                road.lineTo(a.center().x() + 5 * u, groundY - 6 * u);
                road.lineTo(a.center().x() + 22 * u, a.bottom());
                road.lineTo(a.center().x() - 22 * u, a.bottom());
                p.drawPath(road);
            }
        } else { // wiese, garten
            ground(pl == QStringLiteral("garten") ? QColor(110, 190, 90) : QColor(120, 200, 95));
            if (!k.line) {
                static const QColor flowers[] = {QColor(250, 80, 100), QColor(250, 220, 60), QColor(255, 255, 255),
                                                 QColor(180, 120, 250)};
                p.setPen(Qt::NoPen);
                // Forty flower dots cycling through four colours, each placed with two random
                // numbers anywhere between groundY and the bottom.
                for (int i = 0; i < 40; ++i) {
                    p.setBrush(flowers[i % 4]);
                    p.drawEllipse(QPointF(a.left() + rng.next() * a.width(), groundY + rng.next() * (a.bottom() - groundY)),
                                  0.9 * u, 0.9 * u);
                }
            }
        }
    }
}

// Nine simple background people spread from 5% to 95% of the width, each moved up to 3u sideways
// at random. They stand just above the ground edge.
void drawCrowd(const Ink& k, const QRectF& a, double groundY, Rng& rng)
{
    static const QColor shirts[] = {QColor(230, 120, 80), QColor(100, 160, 220), QColor(160, 200, 90),
                                    QColor(220, 180, 60), QColor(190, 110, 190), QColor(90, 190, 180)};
    const double u = k.u;
    for (int i = 0; i < 9; ++i) {
        const double x = a.left() + a.width() * (0.05 + 0.9 * i / 8.0) + rng.range(-3, 3) * u;
        const double y = groundY - 7 * u;
        const QColor c = shirts[i % 6];
        QPainterPath b;
        b.addRoundedRect(QRectF(x - 4 * u, y - 14 * u, 8 * u, 14 * u), 3 * u, 3 * u);
        // Slight transparency in colour keeps the crowd behind the main figures. It is reset to
        // 1.0 after each figure so nothing drawn later is faded.
        k.p.setOpacity(k.line ? 1.0 : 0.85);
        k.shape(b, c, 0.25);
        k.ellipse(QPointF(x, y - 17 * u), 3.3 * u, 3.4 * u, QColor(250, 215, 180), 0.25);
        k.p.setOpacity(1.0);
    }
}

// Sixteen triangular pennants hang at equal spacing along a line that sags from 6u to 16u below
// the top of the area.
void drawBunting(const Ink& k, const QRectF& a)
{
    const double u = k.u;
    static const QColor cols[] = {QColor(240, 60, 60), QColor(250, 210, 40), QColor(60, 130, 240), QColor(60, 190, 90)};
    QPainterPath l;
    l.moveTo(a.left(), a.top() + 6 * u);
    l.quadTo(a.center().x(), a.top() + 16 * u, a.right(), a.top() + 6 * u);
    k.p.setPen(k.pen(0.25));
    k.p.setBrush(Qt::NoBrush);
    k.p.drawPath(l);
    for (int i = 0; i < 16; ++i) {
        // (i + 0.5)/16 centres each pennant in its sixteenth of the line, so none sits exactly on
        // the area edge.
        const QPointF at = l.pointAtPercent((i + 0.5) / 16.0);
        k.poly({at + QPointF(-2.5 * u, 0), at + QPointF(2.5 * u, 0), at + QPointF(0, 6 * u)}, cols[i % 4], 0.2);
    }
}

} // namespace

// ---------------------------------------------------------------- public

QFont childFont(double pixelSize, bool bold)
{
    // Named family with a sans-serif style hint, so Qt's font matching can fall back to some
    // sans-serif face.
    QFont f(QStringLiteral("Comic Neue"));
    f.setStyleHint(QFont::SansSerif);
    // The size is rounded to whole pixels and never below 1. For example, 0.4 rounds to 0 and
    // becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(bold);
    // Unhinted outlines: the same letters whatever the font cache of the
    // drawing thread holds, so pictures come out the same on every run.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Outline rendering keeps glyphs as paths, in the same spirit as the unhinted setting above.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferAntialias));
    return f;
}

// Grammar, one space-separated token each: "ort:<place>" sets the place, a bare word adds a flag,
// and "<name>@<slot>[level][:attr...]" adds an item. Returns false at the first bad token with a
// message in *error, so scene and error must both be valid pointers. The scene is reset first and
// may hold the tokens read before an error.
bool parseScene(const QString& text, Scene* scene, QString* error)
{
    *scene = Scene();
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Checked before the '@' test, so a place token is never read as an item. A second "ort:"
        // token replaces the first place.
        if (token.startsWith(QStringLiteral("ort:"))) {
            scene->place = token.mid(4);
            if (!placeNames().contains(scene->place)) {
                *error = QStringLiteral("unknown place ") + scene->place;
                return false;
            }
            continue;
        }
        // Flags are appended as read, so a repeated flag appears twice; Scene::has only needs one
        // of them.
        const int at = token.indexOf(QLatin1Char('@'));
        if (at < 0) {
            if (!flagNames().contains(token)) {
                *error = QStringLiteral("unknown word ") + token;
                return false;
            }
            scene->flags << token;
            continue;
        }
        SceneItem item;
        item.name = token.left(at);
        QStringList rest = token.mid(at + 1).split(QLatin1Char(':'));
        // The position must be one digit 1 to 5, optionally followed by one of h, s, k or v. For
        // example, "3h" gives slot 3 and level 'h', while "6", "31" and "3x" are rejected.
        const QString pos = rest.takeFirst();
        if (pos.isEmpty() || !pos[0].isDigit() || pos[0].digitValue() < 1 || pos[0].digitValue() > 5
            || pos.size() > 2 || (pos.size() == 2 && !QStringLiteral("hskv").contains(pos[1]))) {
            *error = QStringLiteral("bad position in ") + token;
            return false;
        }
        item.slot = pos[0].digitValue();
        if (pos.size() == 2)
            item.level = pos[1];
        item.attrs = rest;
        // People and animals count as figures and everything else must be a known thing.
        // paintScene decides layout from the same split.
        const bool figure = looks().contains(item.name) || animals().contains(item.name);
        if (!figure && !things().contains(item.name)) {
            *error = QStringLiteral("unknown figure or thing ") + item.name;
            return false;
        }
        // Attributes are checked against one shared list for all items, so a pose on a thing or a
        // thing kind on a person still parses. Example: "hund@3h:bellt" gives name "hund", slot 3,
        // level 'h' and attributes ["bellt"].
        for (const QString& a : item.attrs) {
            if (!poses().contains(a) && a != QStringLiteral("verdreht") && a != QStringLiteral("gekippt")
                && a != QStringLiteral("leer") && a != QStringLiteral("friseur")) {
                *error = QStringLiteral("unknown pose or kind ") + a;
                return false;
            }
        }
        scene->items << item;
    }
    return true;
}

// Draws one person or animal outside any scene, feet at 'feet' and 'height' pixels tall. Names not
// found among the Looks take the animal path, where unknown names draw nothing.
void paintFigure(QPainter& p, const QString& name, QPointF feet, double height, const QStringList& attrs, bool lineArt)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (looks().contains(name)) {
        // People use u = height / 44 for stroke widths and text, while drawPerson scales the body
        // itself from 'height' directly.
        const Ink k{p, lineArt, height / 44.0};
        drawPerson(k, looks().value(name), feet, height, attrs);
    } else {
        // Dividing by the unit-1 height makes the drawn animal exactly 'height' tall. For example,
        // "pferd" at 190 px gives u = 190 / 38 = 5.
        const double u = height / (animalHeight(name, 1.0));
        const Ink k{p, lineArt, u};
        drawAnimal(k, name, feet, u, attrs);
    }
    p.restore();
}

// Draws one thing at its base point with the given unit, using its own generator instead of a
// scene's.
void paintThing(QPainter& p, const QString& name, QPointF base, double unit, const QStringList& attrs, bool lineArt)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Ink k{p, lineArt, unit};
    // Seeding from the name's hash makes the random picks depend only on the name, so standalone
    // drawings of the same thing repeat.
    Rng rng(qHash(name));
    drawThingImpl(k, name, base, unit, attrs, rng);
    p.restore();
}

// Draws a spotted beetle facing +x inside 'box'. 'step' is an animation phase: the legs swing with
// sin(2π·step + 2.1i), so step 0 and step 1 give the same pose.
void paintBeetle(QPainter& p, const QRectF& box, double step, bool lineArt)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double u = box.height() / 10.0;
    // Lengths use u = box height / 10, while strokes use 0.9u, which keeps outlines a bit thinner
    // than the shapes would suggest.
    const Ink k{p, lineArt, u * 0.9};
    const QPointF c = box.center() + QPointF(-0.6 * u, 0.4 * u);
    // The shell half-width is the smaller of 36% of the box width and 4.6u, so narrow boxes
    // squeeze the shell instead of overflowing.
    const double rx = std::min(box.width() * 0.36, 4.6 * u), ry = 3.4 * u;
    // legs
    for (int i = 0; i < 3; ++i) {
        const double x = c.x() + (i - 1) * rx * 0.6;
        // Each of the three leg pairs is 2.1 radians out of phase. Upper and lower legs swing in
        // opposite directions with an amplitude of 0.8u.
        const double swing = std::sin(step * 2 * M_PI + i * 2.1) * 0.8 * u;
        p.setPen(k.colourPen(QColor(30, 30, 30), 0.7));
        p.drawLine(QPointF(x, c.y() + ry * 0.5), QPointF(x + swing - 0.6 * u, c.y() + ry + 1.3 * u));
        p.drawLine(QPointF(x, c.y() - ry * 0.5), QPointF(x - swing - 0.6 * u, c.y() - ry - 1.3 * u));
    }
    // head and feelers
    const QPointF head = c + QPointF(rx + 0.9 * u, 0);
    p.setPen(k.colourPen(QColor(30, 30, 30), 0.5));
    p.drawLine(head + QPointF(0.6 * u, -0.6 * u), head + QPointF(2.4 * u, -2.6 * u));
    p.drawLine(head + QPointF(0.6 * u, 0.6 * u), head + QPointF(2.4 * u, 2.6 * u));
    k.ellipse(head, 1.7 * u, 1.9 * u, QColor(35, 35, 40), 0.3);
    k.ellipse(head + QPointF(0.7 * u, -0.8 * u), 0.45 * u, 0.45 * u, QColor(255, 255, 255), 0.1);
    k.ellipse(head + QPointF(0.7 * u, 0.8 * u), 0.45 * u, 0.45 * u, QColor(255, 255, 255), 0.1);
    // shell
    k.ellipse(c, rx, ry, QColor(225, 35, 40), 0.4);
    p.setPen(k.colourPen(QColor(30, 30, 30), 0.35));
    p.drawLine(c + QPointF(-rx, 0), c + QPointF(rx, 0));
    // Colour mode fills the spots black without outlines; line art only outlines them, so they can
    // be coloured in.
    if (!lineArt) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
    } else {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
    }
    const QPointF spots[] = {{-0.55, -0.5}, {0.15, -0.55}, {-0.2, 0.5}, {0.45, 0.45}, {-0.75, 0.35}};
    for (const QPointF& s : spots)
        p.drawEllipse(c + QPointF(s.x() * rx, s.y() * ry), 0.75 * u, 0.7 * u);
    if (!lineArt) {
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(c + QPointF(-rx * 0.3, -ry * 0.72), rx * 0.3, ry * 0.12);
    }
    p.restore();
}

// Renders a parsed scene into 'area'. The order is background, sun, fence, crowd and bunting, then
// the items in five passes, then wind, rain, lightning, noise, night tint, moon and lantern glow.
// Drawing is clipped to the area and the painter state is restored at the end. The same seed and
// scene give the same picture; changing the order of random calls changes it.
void paintScene(QPainter& p, const QRectF& area, const Scene& scene, quint32 seed, bool lineArt)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(area);
    // Every random detail of the scene draws from this one generator in drawing order. Inserting a
    // call anywhere shifts everything drawn after it.
    Rng rng(seed);
    const Ink k{p, lineArt, area.height() / 100.0};
    const double u = k.u;
    const PlaceInfo info = placeInfo(scene.place);
    // groundY lies 6u below the visible ground edge, which therefore sits at 80% of the height.
    // Example: with a height of 500, u = 5, groundY = top + 430 and the edge is at top + 400. Feet
    // at groundY stand a little inside the ground band.
    const double groundY = area.top() + area.height() * info.groundFrac + 6 * u;
    // Slots 1 to 5 sit at 10%, 30%, 50%, 70% and 90% of the width, the range parseScene allows.
    auto slotX = [&](int slot) { return area.left() + area.width() * (0.10 + 0.2 * (slot - 1)); };

    // The background must come first, because it fills the whole area.
    drawPlace(k, area, groundY, scene, rng);
    // The sun only shows outdoors and is drawn before the figures, so they can overlap it.
    if (scene.has(QStringLiteral("sonne")) && !info.indoor) {
        const QPointF c(area.right() - 12 * u, area.top() + 12 * u);
        p.setPen(k.colourPen(QColor(250, 190, 30), 0.6));
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            p.drawLine(c + QPointF(std::cos(a) * 8 * u, std::sin(a) * 8 * u), c + QPointF(std::cos(a) * 11 * u, std::sin(a) * 11 * u));
        }
        k.ellipse(c, 6.5 * u, 6.5 * u, QColor(255, 220, 50));
    }
    // Pickets every 6u along the whole width, standing 1u above the ground edge, with two rails
    // across them.
    if (scene.has(QStringLiteral("zaun"))) {
        const double y = groundY - 5 * u;
        p.setPen(k.pen(0.25));
        for (double x = area.left() + 2 * u; x < area.right(); x += 6 * u) {
            QPainterPath picket;
            picket.moveTo(x, y);
            picket.lineTo(x, y - 14 * u);
            picket.lineTo(x + 1.8 * u, y - 16 * u);
            picket.lineTo(x + 3.6 * u, y - 14 * u);
            picket.lineTo(x + 3.6 * u, y);
            picket.closeSubpath();
            k.shape(picket, QColor(245, 240, 225), 0.25);
        }
        k.rect(QRectF(area.left(), y - 11 * u, area.width(), 1.6 * u), QColor(235, 225, 205), 0.2);
        k.rect(QRectF(area.left(), y - 5 * u, area.width(), 1.6 * u), QColor(235, 225, 205), 0.2);
    }
    if (scene.has(QStringLiteral("leute")))
        drawCrowd(k, area, groundY, rng);
    if (scene.has(QStringLiteral("fahne")))
        drawBunting(k, area);

    // Where the heads and hands of the figures are, for things put there.
    QHash<int, double> headTop;
    // Filled while figures are drawn and read by baseFor for things placed on heads or in hands.
    // Things that need them must therefore be drawn after the figure in the same slot.
    QHash<int, double> handY;
    QHash<int, double> handDx;

    // Works out where an item stands. Level 'h' raises figures by 24u and things by 17u, 's'
    // places at 30% of the height, 'k' places on the head recorded for that slot (or 46u up if
    // none), and 'v' or no level means the ground. A raised thing may then be moved onto a table,
    // a box or a hand.
    auto baseFor = [&](const SceneItem& it, bool figure) {
        const double x = slotX(it.slot);
        double y = groundY;
        if (it.level == QLatin1Char('h'))
            y = groundY - (figure ? 24 * u : 17 * u);
        else if (it.level == QLatin1Char('s'))
            y = area.top() + area.height() * 0.3;
        else if (it.level == QLatin1Char('k'))
            y = headTop.value(it.slot, groundY - 46 * u);
        // things on a table stand on its top; a thing in a hand sits at the hand
        bool tableHere = false;
        // Only applies to raised things. A table in the same slot keeps the thing at its top
        // height, while a box there counts as a table but lowers it to 10u above groundY.
        for (const SceneItem& o : scene.items) {
            if (o.slot != it.slot || figure || it.level != QLatin1Char('h'))
                continue;
            if (o.name == QStringLiteral("tisch"))
                tableHere = true;
            // boxes are low tables
            if (o.name == QStringLiteral("kiste") || o.name == QStringLiteral("seifenkarton")) {
                tableHere = true;
                y = groundY - 10 * u;
            }
        }
        // A raised thing in the slot of a figure with a recorded hand goes to that hand, unless a
        // table or box is in the slot.
        if (!figure && it.level == QLatin1Char('h') && handY.contains(it.slot) && !tableHere)
            return QPointF(x + handDx.value(it.slot), handY.value(it.slot));
        // a thing "raised" beside a table goes onto the table's near end
        if (!figure && it.level == QLatin1Char('h') && !tableHere) {
            // Otherwise a raised thing next to a table goes onto the table's end nearest it, 11u
            // from the table's middle. Only the first such table in item order is used.
            for (const SceneItem& o : scene.items) {
                if (o.name == QStringLiteral("tisch") && std::abs(o.slot - it.slot) == 1)
                    return QPointF(slotX(o.slot) + (it.slot - o.slot) * 11 * u, y);
            }
        }
        return QPointF(x, y);
    };

    auto isFigure = [](const QString& n) { return looks().contains(n) || animals().contains(n); };
    // People are 46u tall, kids 34u, and sleepers 10% shorter. Before drawing, each person records
    // head top and hand position for its slot. Animals record head top and hand height from their
    // own size.
    auto drawItem = [&](const SceneItem& it) {
        if (isFigure(it.name)) {
            const QPointF feet = baseFor(it, true);
            double h;
            if (looks().contains(it.name)) {
                const Look& l = looks().value(it.name);
                h = (l.kid ? 34 : 46) * u;
                if (it.attrs.contains(QStringLiteral("schlaeft")))
                    h *= 0.9;
                // Sleepers are moved 0.4h left and 8u up, to suit the lying figure's head pointing
                // left.
                const QPointF lying = it.attrs.contains(QStringLiteral("schlaeft")) ? QPointF(-h * 0.4, -8 * u) : QPointF();
                // A top hat raises the recorded head top by 6u, so a thing placed on the head sits
                // on the hat.
                headTop.insert(it.slot, feet.y() - h - (l.hat == Hat::TopHat ? 6 * u : 0));
                handY.insert(it.slot, feet.y() - h * 0.5);
                // Blowing records the hand at the figure's middle (dx 0), otherwise 0.2h to the
                // right.
                handDx.insert(it.slot, it.attrs.contains(QStringLiteral("blaest")) ? 0.0 : h * 0.2);
                // someone up a tree stands on a branch of it
                if (it.level == QLatin1Char('h')) {
                    // A raised person stands on a branch. The branch runs from the first "baum" in
                    // the scene, at any slot, to 8u beyond the feet on the side away from that
                    // tree.
                    for (const SceneItem& o : scene.items) {
                        if (o.name != QStringLiteral("baum"))
                            continue;
                        const double tx = slotX(o.slot);
                        k.limb(QPointF(tx, feet.y() + 4 * u), QPointF(feet.x() + (feet.x() < tx ? -8 : 8) * u, feet.y() + 1 * u),
                               2.2 * u, QColor(130, 85, 50));
                        break;
                    }
                }
                drawPerson(k, l, feet + lying, h, it.attrs);
            } else {
                h = animalHeight(it.name, u);
                drawAnimal(k, it.name, feet, u, it.attrs);
                // Animals leave handDx unset, so a thing held by an animal uses offset 0 from
                // QHash::value's default.
                headTop.insert(it.slot, feet.y() - h);
                handY.insert(it.slot, feet.y() - h * 0.7);
            }
        } else {
            // Things share the scene generator, so their random picks depend on everything drawn
            // before them.
            drawThingImpl(k, it.name, baseFor(it, false), u, it.attrs, rng);
        }
    };

    // Back to front: things, figures, things held in hands, then what stands
    // in front or sits on a head.
    auto held = [&](const SceneItem& it) {
        // A raised thing is held when a figure without a level stands in its slot and no table is
        // there.
        if (isFigure(it.name) || it.level != QLatin1Char('h'))
            return false;
        bool figureThere = false;
        for (const SceneItem& o : scene.items) {
            if (o.slot == it.slot && o.name == QStringLiteral("tisch"))
                return false; // on the table, not in a hand
            if (o.slot == it.slot && isFigure(o.name) && o.level.isNull())
                figureThere = true;
        }
        return figureThere;
    };
    // A table with someone at it stands in front of them.
    auto counter = [&](const SceneItem& it) {
        // A "tisch" or "marktstand" counts as a counter when a person (not an animal) stands at
        // ground level in its slot. It is then drawn in front of that person.
        if (it.name != QStringLiteral("tisch") && it.name != QStringLiteral("marktstand"))
            return false;
        for (const SceneItem& o : scene.items)
            if (o.slot == it.slot && looks().contains(o.name) && o.level.isNull())
                return true;
        return false;
    };
    // Items at level 'v' or 'k', and figures at 's', are drawn last so they cover everything else.
    // 'k' items also need headTop, which is filled by then.
    auto late = [&](const SceneItem& it) {
        return it.level == QLatin1Char('v') || it.level == QLatin1Char('k')
            || (isFigure(it.name) && it.level == QLatin1Char('s'));
    };
    // A raised thing in the slot of a counter or a neighbouring slot belongs on that counter and
    // must be drawn after it.
    auto onCounter = [&](const SceneItem& it) {
        if (isFigure(it.name) || it.level != QLatin1Char('h'))
            return false;
        for (const SceneItem& o : scene.items)
            if (std::abs(o.slot - it.slot) <= 1 && counter(o))
                return true;
        return false;
    };
    // First pass: every plain thing behind the figures.
    for (const SceneItem& it : scene.items)
        if (!isFigure(it.name) && !late(it) && !held(it) && !counter(it) && !onCounter(it))
            drawItem(it);
    // Second pass: figures that are not late. This also fills headTop, handY and handDx.
    for (const SceneItem& it : scene.items)
        if (isFigure(it.name) && !late(it))
            drawItem(it);
    // Third pass: counters, so they stand in front of the people behind them.
    for (const SceneItem& it : scene.items)
        if (counter(it))
            drawItem(it);
    // Fourth pass: things on counters and things in hands, which now find their table or recorded
    // hand.
    for (const SceneItem& it : scene.items)
        if (onCounter(it) || held(it))
            drawItem(it);
    // Last pass: front items, things on heads and figures placed high in the scene.
    for (const SceneItem& it : scene.items)
        if (late(it))
            drawItem(it);

    // weather and light
    if (scene.has(QStringLiteral("wind")) && !lineArt) {
        // Five white gusts and six green leaves, both colour-only and all placed at random.
        p.setPen(QPen(QColor(255, 255, 255, 200), 0.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 5; ++i) {
            const QPointF s(area.left() + rng.next() * area.width() * 0.8, area.top() + (10 + rng.next() * 40) * u);
            QPainterPath w;
            w.moveTo(s);
            w.cubicTo(s + QPointF(8 * u, -3 * u), s + QPointF(14 * u, 3 * u), s + QPointF(22 * u, 0));
            p.drawPath(w);
        }
        for (int i = 0; i < 6; ++i)
            k.ellipse(QPointF(area.left() + rng.next() * area.width(), area.top() + (10 + rng.next() * 50) * u), 1.2 * u,
                      0.6 * u, QColor(120, 180, 70), 0.1);
    }
    if ((scene.has(QStringLiteral("regen")) || scene.has(QStringLiteral("gewitter"))) && !lineArt) {
        p.setPen(QPen(QColor(170, 200, 255, 190), 0.35 * u));
        // 140 short slanted drops anywhere in the area, drawn over the figures. This uses 280
        // random numbers, in colour mode only.
        for (int i = 0; i < 140; ++i) {
            const QPointF s(area.left() + rng.next() * area.width(), area.top() + rng.next() * area.height());
            p.drawLine(s, s + QPointF(-1.5 * u, 4 * u));
        }
    }
    // The lightning bolt is drawn in line art too, as a white shape with an outline.
    if (scene.has(QStringLiteral("gewitter"))) {
        const QPointF s(area.left() + area.width() * 0.7, area.top() + 8 * u);
        k.poly({s, s + QPointF(-6 * u, 14 * u), s + QPointF(-1 * u, 14 * u), s + QPointF(-5 * u, 28 * u),
                s + QPointF(6 * u, 10 * u), s + QPointF(1 * u, 10 * u), s + QPointF(5 * u, 0)},
               QColor(255, 235, 60), 0.3);
    }
    // Each "wecker" gets two pairs of sound arcs, at 6u and 10u radius, left and right of its top.
    // The text is drawn across the top even if no clock is present.
    if (scene.has(QStringLiteral("laerm"))) {
        for (const SceneItem& it : scene.items) {
            if (it.name != QStringLiteral("wecker"))
                continue;
            const QPointF c = baseFor(it, false) + QPointF(0, -5 * u);
            p.setPen(k.colourPen(QColor(230, 60, 40), 0.4));
            p.setBrush(Qt::NoBrush);
            for (int r = 6; r <= 10; r += 4) {
                p.drawArc(QRectF(c.x() - r * u, c.y() - r * u, 2 * r * u, 2 * r * u), 30 * 16, 50 * 16);
                p.drawArc(QRectF(c.x() - r * u, c.y() - r * u, 2 * r * u, 2 * r * u), 100 * 16, 50 * 16);
            }
        }
        k.text(QRectF(area.left(), area.top() + 4 * u, area.width(), 14 * u), QStringLiteral("RRRRING!"), 11 * u,
               QColor(230, 50, 40));
    }
    const bool night = scene.has(QStringLiteral("nacht"));
    // The night tint is laid over everything drawn so far, stronger indoors. Stars are drawn after
    // it in the top 45% outdoors only, so they stay bright.
    if (night && !lineArt) {
        p.fillRect(area, QColor(10, 20, 70, info.indoor ? 90 : 70));
        if (!info.indoor) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 220));
            for (int i = 0; i < 30; ++i)
                p.drawEllipse(QPointF(area.left() + rng.next() * area.width(), area.top() + rng.next() * area.height() * 0.45),
                              0.35 * u, 0.35 * u);
        }
    }
    // The crescent is a 7u disc minus a 6u disc moved up and right. It and its glow are drawn
    // after the night tint, so they are not darkened.
    if (scene.has(QStringLiteral("mond")) && !info.indoor) {
        const QPointF c(area.left() + area.width() * 0.82, area.top() + 14 * u);
        QPainterPath moon;
        moon.addEllipse(c, 7 * u, 7 * u);
        QPainterPath cut;
        cut.addEllipse(c + QPointF(3.5 * u, -2 * u), 6 * u, 6 * u);
        if (!lineArt) {
            QRadialGradient glow(c, 16 * u);
            glow.setColorAt(0, QColor(255, 250, 200, 120));
            glow.setColorAt(1, QColor(255, 250, 200, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 16 * u, 16 * u);
        }
        k.shape(moon.subtracted(cut), QColor(255, 245, 170), 0.25);
    }
    // Each lantern gets a soft glow centred in its lamp body, 3.5u above its base, after the night
    // tint so it brightens the dark scene.
    if (night && !lineArt) {
        for (const SceneItem& it : scene.items) {
            if (it.name != QStringLiteral("laterne"))
                continue;
            const QPointF c = baseFor(it, false) + QPointF(0, -3.5 * u);
            QRadialGradient glow(c, 22 * u);
            glow.setColorAt(0, QColor(255, 230, 120, 150));
            glow.setColorAt(1, QColor(255, 230, 120, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 22 * u, 22 * u);
        }
    }
    p.restore();
}

} // namespace cg
