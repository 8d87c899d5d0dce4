/*
 * Draws the program's pictures with QPainter: story pages, miniatures, colouring sheets, quartet
 * cards, a poster cut into quarters, and window and program icons. Each picture is described as a
 * PictureJob, which holds output paths, a group for progress lines, a recipe string, and a render
 * closure that returns one image per path in the same order. The builders only capture values.
 * runPictureJobs later compares each recipe's key with the stamps, renders stale jobs on a thread
 * pool, writes the files and records new stamps. Scene seeds come from a hash of the story title
 * plus the page number, so they depend only on those two values.
 */
#include "pictures.h"

#include "scene.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QMutex>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QThreadPool>
#include <atomic>
#include <cmath>

namespace cg {

namespace {

// Bump when the drawing code changes, so that the pictures are made again.
const char* const kPictureRecipe = "pictures-8";

// Indexed by episode number minus one, so episode 1 takes the first entry. The minis, quartet
// cards and poster medals all use this same index.
const QColor kEpisodeColours[7] = {QColor(230, 80, 70),  QColor(60, 140, 230), QColor(240, 170, 30),
                                   QColor(70, 170, 90),  QColor(150, 90, 200), QColor(230, 110, 160),
                                   QColor(60, 170, 180)};

// Label built from ordinalWord of the episode number and a fixed suffix. It is used in sheet
// headings, picture groups and the mini pictures.
QString episodeLabel(int episode)
{
    return ordinalWord(episode) + QStringLiteral(" Streich");
}

// 32-bit FNV-1a over the UTF-16 code units: each unit is XORed in, then multiplied by the FNV
// prime, wrapping modulo 2^32. Callers add the page number, so page 3 of a story gets
// seedOf(title) + 3.
quint32 seedOf(const QString& s)
{
    quint32 h = 2166136261u;
    for (QChar c : s) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// The parse error text is dropped, and the Scene is returned as parseScene left it.
Scene sceneOf(const QString& text)
{
    Scene s;
    QString error;
    parseScene(text, &s, &error); // the sources were checked when they were read
    return s;
}

// Letters with a border, drawn as text (not as outline paths, whose shape
// depends on what the font cache held before) so every run draws the same.
void outlinedText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& fill,
                  const QColor& outline, double width, int flags = Qt::AlignCenter)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(outline);
    const double radius = width / 2.0;
    // The outline is 32 copies of the text in the outline colour, placed in 16 directions at 22.5°
    // steps on two rings of radius width/2 and width/4. Width 5 gives offsets of 2.5 and 1.25
    // units. The fill is drawn last, on top.
    for (double ring : {radius, radius * 0.5}) {
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8.0;
            p.drawText(r.translated(std::cos(a) * ring, std::sin(a) * ring), flags, text);
        }
    }
    p.setPen(fill);
    p.drawText(r, flags, text);
    p.restore();
}

// Drawings are made in logical units and scaled to the pixel size, so one drawing serves several
// sizes. For example, 496×702 from a 1240×1754 layout scales by 0.4 on both axes. Transparent
// formats start clear and all others start white.
QImage rendered(QSize size, const QSize& logical, const std::function<void(QPainter&)>& draw,
                QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    img.fill(format == QImage::Format_ARGB32_Premultiplied ? Qt::transparent : Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(double(size.width()) / logical.width(), double(size.height()) / logical.height());
    draw(p);
    p.end();
    return img;
}

// ---------------------------------------------------------------- sheets

void drawColouringSheet(QPainter& p, int episode, const Story& story)
{
    // Layout units for the sheet; rendered scales them to the output size.
    const QSize L(1240, 1754);
    p.fillRect(QRectF(0, 0, L.width(), L.height()), Qt::white);
    p.setPen(QPen(Qt::black, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(30, 30, L.width() - 60, L.height() - 60), 40, 40);
    outlinedText(p, QRectF(60, 60, L.width() - 120, 130), QStringLiteral("Zappelbuben"), childFont(110, true),
                 Qt::white, Qt::black, 5);
    p.setPen(Qt::black);
    p.setFont(childFont(48, true));
    p.drawText(QRectF(60, 190, L.width() - 120, 70), Qt::AlignCenter,
               episodeLabel(episode) + QStringLiteral(": ") + story.title);
    // Uses the cover page and the first quartet page, or page 1 when there are no quartet pages.
    // Page numbers are 1-based, hence the -1 when indexing pages.
    const int pages[2] = {story.coverPage, story.quartetPages.isEmpty() ? 1 : story.quartetPages.first()};
    for (int i = 0; i < 2; ++i) {
        // Two 660-high panels at y 290 and y 980 fill the space between the title line and the
        // footer text at y 1650.
        const QRectF r(70, 290 + i * 690, L.width() - 140, 660);
        // Uses the same seed rule as the story pages, but passes true as the last argument to
        // paintScene.
        paintScene(p, r, sceneOf(story.pages[pages[i] - 1].scene), seedOf(story.title) + pages[i], true);
        p.setPen(QPen(Qt::black, 5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    p.setFont(childFont(44, true));
    p.setPen(Qt::black);
    p.drawText(QRectF(60, 1650, L.width() - 120, 60), Qt::AlignCenter, QStringLiteral("Male mich bunt an!"));
    paintBeetle(p, QRectF(920, 1640, 160, 80), 0.2, true);
    paintBeetle(p, QRectF(160, 1640, 160, 80), 0.6, true);
}

// Everything drawCard needs for one quartet card. picture paints into the card's picture box and
// is clipped to it.
struct Card {
    QString code;        // "1A"
    QString heading;     // the quartet's name
    QStringList names;   // the four cards of the quartet
    int index = 0;       // which of them this card is
    QColor colour;
    std::function<void(QPainter&, const QRectF&)> picture;
};

// From the top, the card holds a coloured band with code and heading, then a picture box whose
// height is 68% of its width, then one 36-high line per name, 37 apart. The card's own name is
// bold on a lighter band. For a 320-wide card the picture box is 292 by about 199.
void drawCard(QPainter& p, const QRectF& r, const Card& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 22, 22);
    const QRectF band(r.left() + 10, r.top() + 10, r.width() - 20, 62);
    p.setPen(Qt::NoPen);
    p.setBrush(c.colour);
    p.drawRoundedRect(band, 14, 14);
    outlinedText(p, QRectF(band.left() + 10, band.top(), 90, band.height()), c.code, childFont(44, true), Qt::white,
                 c.colour.darker(160), 4, Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(Qt::white);
    // Headings longer than 18 characters drop from 22 to 19 points, leaving more room beside the
    // code.
    p.setFont(childFont(c.heading.size() > 18 ? 19 : 22, true));
    p.drawText(band.adjusted(95, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, c.heading);
    const QRectF pic(r.left() + 14, band.bottom() + 10, r.width() - 28, (r.width() - 28) * 0.68);
    p.save();
    p.setClipRect(pic);
    c.picture(p, pic);
    p.restore();
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(pic);
    double y = pic.bottom() + 12;
    for (int i = 0; i < c.names.size(); ++i) {
        const bool own = i == c.index;
        const QRectF line(r.left() + 22, y, r.width() - 44, 36);
        if (own) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.colour.lighter(160));
            p.drawRoundedRect(line.adjusted(-8, 0, 8, 0), 10, 10);
        }
        p.setPen(own ? QColor(20, 20, 20) : QColor(90, 90, 90));
        p.setFont(childFont(24, own));
        // Each line keeps the card's number and swaps the letter, so card "3B" lists "3A", "3B",
        // "3C" and "3D".
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1%2  %3").arg(c.code.left(c.code.size() - 1)).arg(QChar('A' + i)).arg(c.names[i]));
        y += 37;
    }
    p.restore();
}

void drawCardBack(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.setBrush(QColor(49, 106, 197));
    p.drawRoundedRect(r, 22, 22);
    p.setClipRect(r.adjusted(12, 12, -12, -12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 130, 215));
    // Rows are 60 apart and every other row is shifted by 30, giving a staggered dot grid. The
    // clip keeps the dots inside a 12-unit inset.
    for (double y = r.top(); y < r.bottom(); y += 60)
        for (double x = r.left() + (int((y - r.top()) / 60) % 2) * 30; x < r.right(); x += 60)
            p.drawEllipse(QPointF(x, y), 12, 12);
    p.setClipping(false);
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(18, 18, -18, -18), 16, 16);
    p.save();
    // Turns the title by -60° about the card centre. The text box is as wide as the card is tall,
    // so the rotated word runs along the card.
    p.translate(r.center());
    p.rotate(-60);
    outlinedText(p, QRectF(-r.height() / 2, -60, r.height(), 120), QStringLiteral("Zappelbuben"), childFont(64, true),
                 QColor(250, 210, 40), QColor(30, 30, 60), 5);
    p.restore();
    paintBeetle(p, QRectF(r.center().x() - 70, r.bottom() - 120, 140, 70), 0.3);
    paintBeetle(p, QRectF(r.center().x() - 70, r.top() + 40, 140, 70), 0.8);
    p.restore();
}

// Sheets 1–7 hold the episodes' quartets, sheet 8 the characters' quartet, and sheet 9 four card
// backs. Each sheet has four 320×465 cells, separated by dashed cutting lines at x 350 and y 495.
void drawQuartetSheet(QPainter& p, int sheet, const QList<Story>& episodes)
{
    const QSize L(700, 990);
    p.fillRect(QRectF(0, 0, L.width(), L.height()), Qt::white);
    // dashed cutting lines
    p.setPen(QPen(QColor(150, 150, 150), 2, Qt::DashLine));
    p.drawLine(QPointF(350, 10), QPointF(350, 980));
    p.drawLine(QPointF(10, 495), QPointF(690, 495));
    const QRectF cells[4] = {QRectF(18, 18, 320, 465), QRectF(362, 18, 320, 465), QRectF(18, 507, 320, 465),
                             QRectF(362, 507, 320, 465)};
    if (sheet == 9) {
        for (const QRectF& r : cells)
            drawCardBack(p, r);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        Card c;
        c.code = QStringLiteral("%1%2").arg(sheet).arg(QChar('A' + i));
        c.index = i;
        if (sheet <= 7) {
            // Needs at least sheet episodes and four quartet pages in that story. Codes run from
            // "1A" to "1D" on sheet 1.
            const Story& s = episodes[sheet - 1];
            c.heading = s.title;
            c.names = s.quartetNames;
            c.colour = kEpisodeColours[sheet - 1];
            const int page = s.quartetPages[i];
            const QString scene = s.pages[page - 1].scene;
            const quint32 seed = seedOf(s.title) + quint32(page);
            // Painted with the same scene and seed that storyPage gets for that page number.
            c.picture = [scene, seed](QPainter& pp, const QRectF& r) { paintScene(pp, r, sceneOf(scene), seed); };
        } else {
            static const char* const names[4] = {"Jeppo", "Tobbelin", "Struppi", "Quaki"};
            static const char* const figures[4] = {"jeppo", "tobbelin", "hund", "frosch"};
            c.heading = QStringLiteral("Die Zappelbande");
            for (const char* n : names)
                c.names << QString::fromLatin1(n);
            c.colour = QColor(90, 90, 110);
            const QString fig = QString::fromLatin1(figures[i]);
            c.picture = [fig, i](QPainter& pp, const QRectF& r) {
                QLinearGradient g(r.topLeft(), r.bottomLeft());
                // (i*2) % 7 picks episode colours 0, 2, 4 and 6 for the four cards.
                g.setColorAt(0, kEpisodeColours[(i * 2) % 7].lighter(170));
                g.setColorAt(1, kEpisodeColours[(i * 2) % 7].lighter(120));
                pp.fillRect(r, g);
                // The two boys are drawn at 85% of the box height, the dog at 42% and the frog at
                // 45%. The dog is also moved left by 10% of the width.
                const bool big = fig == QStringLiteral("jeppo") || fig == QStringLiteral("tobbelin");
                const double h = big ? r.height() * 0.85 : (fig == QStringLiteral("hund") ? r.height() * 0.42 : r.height() * 0.45);
                QStringList attrs;
                attrs << (fig == QStringLiteral("hund") ? QStringLiteral("bellt") : QStringLiteral("lacht"));
                paintFigure(pp, fig, QPointF(r.center().x() - (fig == QStringLiteral("hund") ? r.width() * 0.1 : 0),
                                             r.bottom() - r.height() * 0.06),
                            h, attrs);
            };
        }
        drawCard(p, cells[i], c);
    }
}

void drawPoster(QPainter& p)
{
    // Canvas units; posterImage renders them at one unit per pixel.
    const double W = 2480, H = 3508;
    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, QColor(120, 190, 250));
    sky.setColorAt(0.62, QColor(215, 240, 255));
    // Two stops 0.00001 apart make a hard edge between sky and grass at 62% of the height.
    sky.setColorAt(0.62001, QColor(130, 205, 100));
    sky.setColorAt(1, QColor(90, 170, 80));
    p.fillRect(QRectF(0, 0, W, H), sky);
    // sun rays
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    // Only even i is drawn, so 8 wedges, each π/8 wide, alternate with gaps of the same width. All
    // start at (W/2, 1500) and reach 3000 units out.
    for (int i = 0; i < 16; i += 2) {
        const double a = i * M_PI / 8, b = (i + 1) * M_PI / 8;
        QPolygonF ray;
        ray << QPointF(W / 2, 1500) << QPointF(W / 2 + std::cos(a) * 3000, 1500 + std::sin(a) * 3000)
            << QPointF(W / 2 + std::cos(b) * 3000, 1500 + std::sin(b) * 3000);
        p.drawPolygon(ray);
    }
    // title
    const QString title = QStringLiteral("ZAPPELBUBEN");
    static const QColor letters[] = {QColor(230, 60, 60), QColor(250, 190, 30), QColor(60, 140, 230),
                                     QColor(70, 180, 90), QColor(170, 90, 210), QColor(240, 120, 40)};
    const QFont big = childFont(300, true);
    const QFontMetricsF fm(big);
    // Letters are placed one at a time from their advances, starting where the whole word comes
    // out centred. Each letter is turned +5° or -5° in turn and coloured from six colours by index
    // modulo 6.
    double x = W / 2 - fm.horizontalAdvance(title) / 2;
    for (int i = 0; i < title.size(); ++i) {
        const double w = fm.horizontalAdvance(title[i]);
        p.save();
        p.translate(x + w / 2, 330);
        p.rotate((i % 2 ? 5 : -5));
        outlinedText(p, QRectF(-w, -200, 2 * w, 400), QString(title[i]), big, letters[i % 6], QColor(30, 30, 50), 22);
        p.restore();
        x += w;
    }
    outlinedText(p, QRectF(0, 560, W, 140), QStringLiteral("Sieben Streiche von Jeppo und Tobbelin"),
                 childFont(110, true), Qt::white, QColor(30, 30, 60), 12);

    // the village at the back
    for (int i = 0; i < 6; ++i)
        paintThing(p, QStringLiteral("haus"), QPointF(220 + i * 410, 2175), 9.5);
    // the boys
    paintFigure(p, QStringLiteral("jeppo"), QPointF(930, 2950), 1350, {QStringLiteral("jubelt")});
    paintFigure(p, QStringLiteral("tobbelin"), QPointF(1560, 2950), 1350, {QStringLiteral("lacht")});
    paintFigure(p, QStringLiteral("hund"), QPointF(330, 3330), 330, {QStringLiteral("bellt")});
    paintFigure(p, QStringLiteral("frosch"), QPointF(2150, 3320), 200, {});

    // one medallion per prank
    struct Medal {
        QPointF c;
        QStringList things;
        int episode;
    };
    // Seven medallions, one per episode number; that number picks the ring colour and the digit
    // drawn on top.
    const QList<Medal> medals{
        {QPointF(360, 1050), {QStringLiteral("kuchen")}, 1},
        {QPointF(2120, 1050), {QStringLiteral("drachen")}, 2},
        {QPointF(300, 1650), {QStringLiteral("tuba")}, 3},
        {QPointF(2180, 1650), {QStringLiteral("brunnen")}, 4},
        {QPointF(330, 2280), {QStringLiteral("wegweiser")}, 5},
        {QPointF(2150, 2280), {QStringLiteral("wecker")}, 6},
        {QPointF(1240, 3260), {QStringLiteral("laterne")}, 7},
    };
    for (const Medal& m : medals) {
        const double r = 250;
        p.setPen(QPen(QColor(40, 40, 50), 14));
        p.setBrush(Qt::white);
        p.drawEllipse(m.c, r, r);
        p.setPen(QPen(kEpisodeColours[m.episode - 1], 22));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(m.c, r - 22, r - 22);
        // Scale and downward offset from the medallion centre are chosen by object name. Any other
        // name takes 16 and 120.
        const double unit = m.things.first() == QStringLiteral("wegweiser") ? 7.5
                            : m.things.first() == QStringLiteral("brunnen") ? 9.0
                            : m.things.first() == QStringLiteral("wecker") ? 30.0
                            : m.things.first() == QStringLiteral("laterne") ? 26.0
                            : m.things.first() == QStringLiteral("drachen") ? 14.0
                            : m.things.first() == QStringLiteral("tuba") ? 15.0
                                                                          : 16.0;
        const double drop = m.things.first() == QStringLiteral("wegweiser") ? 170 : m.things.first() == QStringLiteral("drachen") ? 40 : 120;
        paintThing(p, m.things.first(), m.c + QPointF(0, drop), unit, {});
        outlinedText(p, QRectF(m.c.x() - 60, m.c.y() - r - 30, 120, 110), QString::number(m.episode),
                     childFont(100, true), kEpisodeColours[m.episode - 1], QColor(30, 30, 50), 10);
    }
    // A small frog beside the third medallion, 60 right of and 120 above its centre.
    paintFigure(p, QStringLiteral("frosch"), QPointF(300 + 60, 1650 - 120), 70, {});
    paintFigure(p, QStringLiteral("gespenst"), QPointF(1240 + 330, 3420), 330, {});
    for (int i = 0; i < 8; ++i)
        paintBeetle(p, QRectF(120 + i * 300, 3400 - (i % 2) * 40, 150, 75), i * 0.3);
}

QImage posterImage()
{
    // Drawn in one piece at full size; the poster job cuts it into quarters afterwards.
    return rendered(QSize(2480, 3508), QSize(2480, 3508), [](QPainter& p) { drawPoster(p); });
}

// Veils a poster quarter with semi-transparent white, then draws a padlock and a caption sized
// from s = width/6. A 560-wide screen image gives s ≈ 93.3.
QImage lockedPreview(const QImage& part)
{
    QImage img = part.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(255, 255, 255, 175));
    const QPointF c(img.width() / 2.0, img.height() / 2.0);
    const double s = img.width() / 6.0;
    p.setPen(QPen(QColor(90, 90, 100), s * 0.22));
    p.setBrush(Qt::NoBrush);
    // The shackle is the upper half of an ellipse (0 to 180°, in Qt's sixteenth-of-a-degree units)
    // with two straight legs down to the body.
    p.drawArc(QRectF(c.x() - s * 0.7, c.y() - s * 1.6, s * 1.4, s * 1.6), 0, 180 * 16);
    p.drawLine(QPointF(c.x() - s * 0.7, c.y() - s * 0.8), QPointF(c.x() - s * 0.7, c.y() - s * 0.2));
    p.drawLine(QPointF(c.x() + s * 0.7, c.y() - s * 0.8), QPointF(c.x() + s * 0.7, c.y() - s * 0.2));
    p.setPen(QPen(QColor(60, 60, 70), s * 0.06));
    p.setBrush(QColor(240, 190, 40));
    p.drawRoundedRect(QRectF(c.x() - s, c.y() - s * 0.3, 2 * s, 1.6 * s), s * 0.2, s * 0.2);
    p.setBrush(QColor(60, 60, 70));
    p.drawEllipse(QPointF(c.x(), c.y() + s * 0.35), s * 0.18, s * 0.18);
    p.setFont(childFont(s * 0.45, true));
    p.setPen(QColor(60, 60, 70));
    p.drawText(QRectF(0, c.y() + s * 1.45, img.width(), s * 0.8), Qt::AlignCenter, QStringLiteral("noch gesperrt"));
    return img;
}

} // namespace

// All measures scale with s = height/768, so a 1024×768 page uses the numbers as written and a
// 384-high page halves them. The title band takes the top 58 units, the page number sits in a red
// disc at the band's right end, and the scene fills the rest.
QImage storyPage(const QString& title, int page, const QString& scene, quint32 seed, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(255, 250, 235));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = size.height() / 768.0;
    const QRectF band(10 * s, 8 * s, size.width() - 20 * s, 50 * s);
    p.setPen(QPen(QColor(60, 50, 40), 2.5 * s));
    p.setBrush(QColor(255, 215, 90));
    p.drawRoundedRect(band, 16 * s, 16 * s);
    p.setPen(QColor(60, 40, 30));
    p.setFont(childFont(30 * s, true));
    // The text area stops 80 units before the band's right end, leaving room for the number disc.
    p.drawText(band.adjusted(20 * s, 0, -80 * s, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    const QPointF numC(band.right() - 34 * s, band.center().y());
    p.setPen(QPen(QColor(60, 50, 40), 2.5 * s));
    p.setBrush(QColor(230, 70, 60));
    p.drawEllipse(numC, 22 * s, 22 * s);
    p.setPen(Qt::white);
    p.setFont(childFont(26 * s, true));
    p.drawText(QRectF(numC.x() - 22 * s, numC.y() - 22 * s, 44 * s, 44 * s), Qt::AlignCenter, QString::number(page));
    const QRectF area(10 * s, 66 * s, size.width() - 20 * s, size.height() - 76 * s);
    paintScene(p, area, sceneOf(scene), seed);
    p.setPen(QPen(QColor(60, 50, 40), 3 * s));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(area, 6 * s, 6 * s);
    p.end();
    return img;
}

// Makes one job per page of each episode, one miniature per episode from its cover page, and one
// job per page of the second story. Each recipe starts with kPictureRecipe and includes the title,
// page number and scene text. A change to any of them changes the stamp key and redraws that
// picture.
QList<PictureJob> storyPictureJobs(const QList<Story>& episodes, const Story& secondStory)
{
    QList<PictureJob> jobs;
    const QString v = QString::fromLatin1(kPictureRecipe);
    for (int e = 1; e <= episodes.size(); ++e) {
        const Story& s = episodes[e - 1];
        const QString title = episodeLabel(e) + QStringLiteral(": ") + s.title;
        for (const Page& pg : s.pages) {
            PictureJob j;
            j.group = QStringLiteral("Bilder, %1").arg(episodeLabel(e));
            j.relPaths << QStringLiteral("Bilder/%1streich-%2.jpg").arg(e).arg(pg.number);
            // arg(v, title) fills %1 and %2; the next two arg calls fill %3 and %4 in turn.
            j.recipe = QStringLiteral("%1|story|%2|%3|%4").arg(v, title).arg(pg.number).arg(pg.scene);
            const quint32 seed = seedOf(s.title) + quint32(pg.number);
            const QString scene = pg.scene;
            const int number = pg.number;
            // The closure copies everything it uses, because it runs on a worker thread after this
            // function has returned.
            j.render = [title, number, scene, seed] { return QList<QImage>{storyPage(title, number, scene, seed, {1024, 768})}; };
            jobs << j;
        }
        PictureJob mini;
        mini.group = QStringLiteral("Bilder/Mini");
        mini.relPaths << QStringLiteral("Bilder/Mini/Streich_%1.jpg").arg(e);
        const Page& cover = s.pages[s.coverPage - 1];
        // Here arg(v, title, cover.scene) fills %1 to %3, and the episode number goes into %4.
        mini.recipe = QStringLiteral("%1|mini|%2|%3|%4").arg(v, title, cover.scene).arg(e);
        const QString scene = cover.scene;
        const quint32 seed = seedOf(s.title) + quint32(cover.number);
        const QString label = episodeLabel(e);
        const QColor colour = kEpisodeColours[e - 1];
        mini.render = [scene, seed, label, colour] {
            // A 400×300 miniature: the scene on the top 240 rows and a band in the episode colour
            // at alpha 225 carrying the label. The [&] capture is only used while rendered runs.
            return QList<QImage>{rendered(QSize(400, 300), QSize(400, 300), [&](QPainter& p) {
                paintScene(p, QRectF(0, 0, 400, 240), sceneOf(scene), seed);
                const QRectF band(0, 238, 400, 62);
                p.fillRect(band, QColor(colour.red(), colour.green(), colour.blue(), 225));
                outlinedText(p, band, label, childFont(34, true), Qt::white, colour.darker(170), 4);
            })};
        };
        jobs << mini;
    }
    // Second-story pictures are named by page number alone and use the same seed rule as the
    // episode pages.
    for (const Page& pg : secondStory.pages) {
        PictureJob j;
        j.group = QStringLiteral("Bilder, Flimmerfloh");
        j.relPaths << QStringLiteral("Bilder/p%1.jpg").arg(pg.number);
        j.recipe = QStringLiteral("%1|flf|%2|%3").arg(v).arg(pg.number).arg(pg.scene);
        const QString scene = pg.scene;
        const int number = pg.number;
        const QString title = secondStory.title;
        j.render = [title, number, scene] {
            return QList<QImage>{storyPage(title, number, scene, seedOf(title) + quint32(number), {1024, 768})};
        };
        jobs << j;
    }
    return jobs;
}

// Builds colouring sheets in full and small size, nine quartet sheets in screen and print size,
// and the four poster quarters in three forms each.
QList<PictureJob> rewardPictureJobs(const QList<Story>& episodes)
{
    QList<PictureJob> jobs;
    const QString v = QString::fromLatin1(kPictureRecipe);
    // Gathers every episode's title, quartet names, quartet scenes and cover scene into one
    // string. That string goes into the recipe of quartet sheets 1–7, so a change to any episode's
    // data changes all seven keys. Sheets 8 and 9 get an empty string instead.
    QString allScenes;
    for (const Story& s : episodes) {
        allScenes += s.title + s.quartetNames.join(QLatin1Char(','));
        for (int n : s.quartetPages)
            allScenes += s.pages[n - 1].scene;
        allScenes += s.pages[s.coverPage - 1].scene;
    }
    for (int e = 1; e <= episodes.size(); ++e) {
        // A copy, so the closure can hold the story by value.
        const Story s = episodes[e - 1];
        PictureJob j;
        j.group = QStringLiteral("Bilder/Ausmalbilder");
        j.relPaths << QStringLiteral("Bilder/Ausmalbilder/Streich_%1.jpg").arg(e)
                   << QStringLiteral("Bilder/Ausmalbilder/Mini/Streich_%1.jpg").arg(e);
        j.recipe = QStringLiteral("%1|colouring|%2|%3|%4|%5")
                       .arg(v, s.title, s.pages[s.coverPage - 1].scene, s.pages[s.quartetPages.first() - 1].scene)
                       .arg(e);
        // Both images come from one drawing: the full 1240×1754 sheet and a 496×702 copy at 0.4
        // scale, in the same order as relPaths.
        j.render = [e, s] {
            auto draw = [&](QPainter& p) { drawColouringSheet(p, e, s); };
            return QList<QImage>{rendered(QSize(1240, 1754), QSize(1240, 1754), draw),
                                 rendered(QSize(496, 702), QSize(1240, 1754), draw)};
        };
        jobs << j;
    }
    // Sheets 1–9; drawQuartetSheet decides what each number holds.
    for (int n = 1; n <= 9; ++n) {
        PictureJob j;
        j.group = QStringLiteral("Bilder/Quartett");
        j.relPaths << QStringLiteral("Bilder/Quartett/s%1.jpg").arg(n) << QStringLiteral("Bilder/Quartett/S%1Druck.jpg").arg(n);
        j.recipe = QStringLiteral("%1|quartet|%2|%3").arg(v).arg(n).arg(n <= 7 ? allScenes : QString());
        j.render = [n, episodes] {
            auto draw = [&](QPainter& p) { drawQuartetSheet(p, n, episodes); };
            // The screen version is 560×792, which is 0.8 of the 700×990 print layout. The order
            // matches relPaths: s%1 first, then S%1Druck.
            return QList<QImage>{rendered(QSize(560, 792), QSize(700, 990), draw),
                                 rendered(QSize(700, 990), QSize(700, 990), draw)};
        };
        jobs << j;
    }
    PictureJob poster;
    poster.group = QStringLiteral("Bilder/Poster");
    // Twelve paths, three per quarter, in the same order as the render closure appends its images.
    for (int n = 1; n <= 4; ++n)
        poster.relPaths << QStringLiteral("Bilder/Poster/s%1.jpg").arg(n) << QStringLiteral("Bilder/Poster/s%1wass.jpg").arg(n)
                        << QStringLiteral("Bilder/Poster/S%1Druck.jpg").arg(n);
    poster.recipe = QStringLiteral("%1|poster").arg(v);
    poster.render = [] {
        const QImage whole = posterImage();
        QList<QImage> out;
        for (int n = 0; n < 4; ++n) {
            // Quarter n is column n % 2 and row n / 2: 0 is top-left, 1 top-right, 2 bottom-left
            // and 3 bottom-right, each 1240×1754.
            const QImage part = whole.copy((n % 2) * 1240, (n / 2) * 1754, 1240, 1754);
            const QImage screen = part.scaled(560, 792, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // For each quarter: the 560×792 screen image, its locked preview, then the full-size
            // print quarter.
            out << screen << lockedPreview(screen) << part;
        }
        return out;
    };
    jobs << poster;
    return jobs;
}

// A job is skipped only when stamps exist and every one of its paths is up to date for the job's
// key; with no stamps, every job runs. Groups with nothing pending are reported at once, and the
// rest are rendered on a pool of at least one thread. On failure the function returns false with
// the first error, but only after all tasks have finished.
bool runPictureJobs(const QList<PictureJob>& jobs, Stamps* stamps, const QString& outDir, int threads, QString* error)
{
    QTextStream out(stdout);
    QList<int> todo;
    QMap<QString, int> total, pending;
    for (int i = 0; i < jobs.size(); ++i) {
        const PictureJob& j = jobs[i];
        // Counts are per path, not per job, so the poster job adds 12.
        total[j.group] += int(j.relPaths.size());
        bool fresh = stamps != nullptr;
        if (stamps) {
            const QString key = Stamps::key(j.recipe);
            for (const QString& rel : j.relPaths)
                fresh = fresh && stamps->upToDate(rel, key);
        }
        if (!fresh) {
            todo << i;
            pending[j.group] += int(j.relPaths.size());
        }
    }
    for (auto it = total.cbegin(); it != total.cend(); ++it)
        if (!pending.contains(it.key()))
            out << QStringLiteral("%1: %2 pictures up to date\n").arg(it.key()).arg(it.value());
    out.flush();
    if (todo.isEmpty())
        return true;

    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, threads));
    QMutex mutex;
    QMap<QString, int> done;
    QString firstError;
    for (int i : todo) {
        // The task captures locals by reference; waitForDone below keeps them alive until every
        // task has finished.
        pool.start([&, i] {
            const PictureJob& j = jobs[i];
            const QList<QImage> images = j.render();
            QString why;
            // Writing stops at the first failing path. A closure that returns fewer images than
            // paths fails at the first missing image.
            for (int k = 0; k < j.relPaths.size() && why.isEmpty(); ++k) {
                const QString path = outDir + QLatin1Char('/') + j.relPaths[k];
                QDir().mkpath(QFileInfo(path).absolutePath());
                QImageWriter w(path);
                // Paths ending in .jpg are written as JPEG at quality 88, and every other path as
                // PNG.
                if (path.endsWith(QStringLiteral(".jpg"))) {
                    w.setFormat("jpg");
                    w.setQuality(88);
                    w.setOptimizedWrite(true);
                } else {
                    w.setFormat("png");
                }
                if (k >= images.size() || !w.write(images[k]))
                    why = QStringLiteral("%1: %2").arg(path, w.errorString());
            }
            // The mutex guards the stamps, the counters, the first error and the shared output
            // stream.
            QMutexLocker lock(&mutex);
            if (!why.isEmpty()) {
                if (firstError.isEmpty())
                    firstError = why;
                // A failed job records no stamps, so it is rendered again on the next run. Other
                // tasks keep running.
                return;
            }
            if (stamps) {
                const QString key = Stamps::key(j.recipe);
                for (const QString& rel : j.relPaths)
                    stamps->record(rel, key);
            }
            done[j.group] += int(j.relPaths.size());
            // A group is complete when its written paths equal its pending paths. A group with a
            // failed job never reaches that count and gets no line.
            if (done[j.group] == pending[j.group]) {
                out << QStringLiteral("%1: %2 pictures (%3 new)\n").arg(j.group).arg(total[j.group]).arg(pending[j.group]);
                out.flush();
            }
        });
    }
    pool.waitForDone();
    if (!firstError.isEmpty()) {
        *error = firstError;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- window pictures

namespace {

using Draw = std::function<void(QPainter&)>;

// Wraps one drawing as a single-file job in the "resources" group, drawn on the logical canvas and
// scaled to size. The recipe is the name alone, so the key does not change with kPictureRecipe.
// opaque gives a white RGB32 picture; otherwise the picture is transparent ARGB.
PictureJob icon(const QString& name, QSize size, QSize logical, Draw draw, bool opaque = false)
{
    PictureJob j;
    j.group = QStringLiteral("resources");
    j.relPaths << name + QStringLiteral(".png");
    j.recipe = name;
    j.render = [size, logical, draw, opaque] {
        return QList<QImage>{rendered(size, logical, draw,
                                      opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied)};
    };
    return j;
}

// A block arrow: the shaft runs from 5% to 55% of the width over the middle 30% of the height, and
// the head runs from 55% to a tip at 97%. X measures from the left for right-pointing arrows and
// from the right otherwise, which mirrors the same outline.
void arrow(QPainter& p, const QRectF& r, bool right, const QColor& c)
{
    QPainterPath a;
    const double w = r.width(), h = r.height();
    auto X = [&](double f) { return right ? r.left() + f * w : r.right() - f * w; };
    a.moveTo(X(0.05), r.top() + h * 0.35);
    a.lineTo(X(0.55), r.top() + h * 0.35);
    a.lineTo(X(0.55), r.top() + h * 0.1);
    a.lineTo(X(0.97), r.top() + h * 0.5);
    a.lineTo(X(0.55), r.top() + h * 0.9);
    a.lineTo(X(0.55), r.top() + h * 0.65);
    a.lineTo(X(0.05), r.top() + h * 0.65);
    a.closeSubpath();
    // The outline is 5% of the box width but at least 2 units, so an 80-wide arrow gets 4.
    QPen pen(QColor(20, 40, 90), std::max(2.0, w * 0.05));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.drawPath(a);
}

void roosterHead(QPainter& p, const QRectF& r)
{
    // Drawn on a 100×100 grid that P maps into r, scaled by r.width()/100; a 96-wide box gives s =
    // 0.96. Later parts overlap earlier ones, so drawing order is stacking order.
    const double s = r.width() / 100.0;
    auto P = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPen pen(QColor(50, 30, 20), 2.5 * s);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // comb
    p.setBrush(QColor(225, 30, 40));
    QPainterPath comb;
    comb.moveTo(P(30, 30));
    comb.quadTo(P(28, 8), P(40, 14));
    comb.quadTo(P(46, 2), P(55, 14));
    comb.quadTo(P(66, 6), P(66, 24));
    comb.quadTo(P(78, 22), P(70, 36));
    comb.closeSubpath();
    p.drawPath(comb);
    // head and neck
    p.setBrush(QColor(250, 170, 50));
    QPainterPath head;
    head.moveTo(P(30, 95));
    head.quadTo(P(22, 60), P(34, 36));
    head.quadTo(P(50, 22), P(68, 36));
    head.quadTo(P(78, 55), P(66, 70));
    head.quadTo(P(72, 85), P(70, 95));
    head.closeSubpath();
    p.drawPath(head);
    p.setBrush(QColor(200, 90, 30));
    QPainterPath neck;
    neck.moveTo(P(30, 95));
    neck.quadTo(P(40, 78), P(50, 92));
    neck.quadTo(P(60, 78), P(70, 95));
    neck.closeSubpath();
    p.drawPath(neck);
    // beak
    p.setBrush(QColor(250, 210, 40));
    p.drawPolygon(QPolygonF{P(68, 42), P(92, 50), P(68, 56)});
    // wattle
    p.setBrush(QColor(225, 30, 40));
    p.drawEllipse(P(64, 64), 6 * s, 9 * s);
    // eye
    p.setBrush(Qt::white);
    p.drawEllipse(P(54, 44), 6 * s, 6 * s);
    p.setBrush(Qt::black);
    p.drawEllipse(P(56, 44), 2.8 * s, 2.8 * s);
}

void speaker(QPainter& p, const QRectF& r, bool waves, const QColor& body)
{
    const double s = r.width() / 100.0;
    auto P = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPen pen(QColor(30, 30, 40), 4 * s);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(body);
    p.drawPolygon(QPolygonF{P(10, 36), P(30, 36), P(55, 14), P(55, 86), P(30, 64), P(10, 64)});
    if (waves) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(30, 30, 40), 6 * s, Qt::SolidLine, Qt::RoundCap));
        // Two nested arcs from -50° to +50°, in Qt's sixteenths of a degree.
        p.drawArc(QRectF(P(46, 30), P(74, 70)), -50 * 16, 100 * 16);
        p.drawArc(QRectF(P(44, 16), P(90, 84)), -50 * 16, 100 * 16);
    }
}

void microphone(QPainter& p, const QRectF& r)
{
    const double s = r.width() / 100.0;
    auto P = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPen pen(QColor(30, 30, 40), 4 * s);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The lower half of an ellipse, 180° to 360°, drawn under the capsule.
    p.drawArc(QRectF(P(26, 26), P(74, 70)), 180 * 16, 180 * 16);
    p.drawLine(P(50, 70), P(50, 86));
    p.drawLine(P(34, 88), P(66, 88));
    QLinearGradient g(P(36, 0), P(64, 0));
    g.setColorAt(0, QColor(120, 120, 135));
    g.setColorAt(0.5, QColor(220, 220, 230));
    g.setColorAt(1, QColor(110, 110, 125));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(P(36, 8), P(64, 60)), 14 * s, 14 * s);
    p.setPen(QPen(QColor(60, 60, 70), 2 * s));
    for (int i = 0; i < 4; ++i)
        p.drawLine(P(40, 18 + i * 7), P(60, 18 + i * 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(P(80, 18), 8 * s, 8 * s);
}

void stopHand(QPainter& p, const QRectF& r)
{
    const double s = r.width() / 100.0;
    auto P = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPen pen(QColor(120, 20, 20), 3 * s);
    p.setPen(pen);
    p.setBrush(QColor(225, 35, 35));
    QPolygonF oct;
    for (int i = 0; i < 8; ++i) {
        // Vertices at 22.5° plus multiples of 45° give an octagon with flat top and bottom edges,
        // radius 47 grid units about the centre.
        const double a = (22.5 + i * 45) * M_PI / 180;
        oct << P(50 + std::cos(a) * 47, 50 + std::sin(a) * 47);
    }
    p.drawPolygon(oct);
    // hand
    QPen hp(QColor(60, 40, 30), 2.5 * s);
    hp.setJoinStyle(Qt::RoundJoin);
    p.setPen(hp);
    p.setBrush(QColor(255, 215, 180));
    QPainterPath hand;
    hand.addRoundedRect(QRectF(P(34, 34), P(66, 66)), 8 * s, 8 * s);
    // The outer two fingers start 6 units lower than the middle two.
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(QRectF(P(35 + i * 8, 14 + (i == 0 || i == 3 ? 6 : 0)), P(42 + i * 8, 40)), 3.5 * s, 3.5 * s);
    hand.addRoundedRect(QRectF(P(20, 40), P(36, 48)), 4 * s, 4 * s);
    // With winding fill, simplified merges the overlapping palm, fingers and thumb into one
    // outline, so the pen draws no lines inside the hand.
    hand.setFillRule(Qt::WindingFill);
    p.drawPath(hand.simplified());
    p.setPen(Qt::white);
    p.setFont(childFont(15 * s, true));
    p.drawText(QRectF(P(0, 68), P(100, 88)), Qt::AlignCenter, QStringLiteral("STOPP"));
}

void playFace(QPainter& p, const QRectF& r, const QColor& c)
{
    const double s = r.width() / 100.0;
    auto P = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    p.setPen(QPen(QColor(20, 60, 30), 4 * s));
    p.setBrush(c);
    p.drawEllipse(P(50, 50), 44 * s, 44 * s);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(20, 60, 30), 3 * s));
    p.drawPolygon(QPolygonF{P(38, 26), P(76, 50), P(38, 74)});
}

} // namespace

// Builds the window pictures in a fixed order, which is also the order resourceCollection lists
// them in.
QList<PictureJob> resourcePictureJobs()
{
    QList<PictureJob> j;

    // Opaque, since the gradient covers the whole picture.
    j << icon(QStringLiteral("auswahl_hintergrund"), {1024, 768}, {1024, 768}, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 768);
        g.setColorAt(0, QColor(225, 242, 255));
        g.setColorAt(0.78, QColor(248, 252, 255));
        g.setColorAt(0.7801, QColor(205, 238, 190));
        g.setColorAt(1, QColor(175, 222, 160));
        p.fillRect(QRectF(0, 0, 1024, 768), g);
        p.setPen(Qt::NoPen);
        static const QColor dots[] = {QColor(255, 200, 210), QColor(255, 235, 170), QColor(210, 225, 255)};
        // Dots are scattered without randomness using i*197 mod 980 and i*113 mod 520, so i = 1
        // sits at (227, 153) and i = 6 at (232, 198). Radii cycle through 10, 14, 18 and 22.
        for (int i = 0; i < 22; ++i) {
            p.setBrush(dots[i % 3]);
            const double x = 30 + (i * 197) % 980, y = 40 + (i * 113) % 520;
            p.drawEllipse(QPointF(x, y), 10 + (i % 4) * 4, 10 + (i % 4) * 4);
        }
        for (int i = 0; i < 30; ++i) {
            p.setBrush(dots[i % 3].darker(110));
            // A row of 30 smaller dots along the grass, 34.5 apart, at three heights.
            p.drawEllipse(QPointF(15 + i * 34.5, 640 + (i % 3) * 30), 6, 6);
        }
        // The ladybugs on the grass are the windows' own: they leave out those a button would cover.
    }, true);
    j << icon(QStringLiteral("kaefer"), {124, 62}, {124, 62}, [](QPainter& p) { paintBeetle(p, QRectF(2, 2, 120, 58)); });
    j << icon(QStringLiteral("kaefer_deko"), {124, 60}, {124, 60}, [](QPainter& p) { paintBeetle(p, QRectF(2, 2, 120, 56), 0.5); });
    j << icon(QStringLiteral("kaefer_deko_hoch"), {60, 124}, {60, 124}, [](QPainter& p) {
        // Rotates a horizontal 120×56 beetle about the canvas centre so it stands upright in the
        // 60×124 picture.
        p.translate(30, 62);
        p.rotate(-90);
        paintBeetle(p, QRectF(-60, -28, 120, 56), 0.25);
    });
    j << icon(QStringLiteral("hilfefigur"), {56, 120}, {56, 120}, [](QPainter& p) {
        // the beetle standing upright and waving
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(30, 30, 30), 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(20, 100), QPointF(16, 116));
        p.drawLine(QPointF(36, 100), QPointF(40, 116));
        p.drawLine(QPointF(12, 62), QPointF(2, 74));
        p.drawLine(QPointF(44, 58), QPointF(54, 40));
        p.drawLine(QPointF(22, 20), QPointF(16, 4));
        p.drawLine(QPointF(34, 20), QPointF(40, 4));
        p.setBrush(QColor(35, 35, 40));
        p.setPen(QPen(QColor(20, 20, 20), 2));
        p.drawEllipse(QPointF(28, 30), 14, 13);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(22, 28), 4, 5);
        p.drawEllipse(QPointF(34, 28), 4, 5);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(23, 29), 2, 2.5);
        p.drawEllipse(QPointF(35, 29), 2, 2.5);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawArc(QRectF(21, 30, 14, 8), 200 * 16, 140 * 16);
        p.setPen(QPen(QColor(20, 20, 20), 2));
        p.setBrush(QColor(225, 35, 40));
        p.drawEllipse(QPointF(28, 74), 18, 30);
        p.drawLine(QPointF(28, 44), QPointF(28, 104));
        p.setBrush(QColor(30, 30, 30));
        for (const QPointF& d : {QPointF(20, 62), QPointF(36, 62), QPointF(19, 82), QPointF(37, 84), QPointF(28, 96)})
            p.drawEllipse(d, 3.5, 3.5);
    });
    j << icon(QStringLiteral("pfeil_links"), {96, 96}, {96, 96}, [](QPainter& p) {
        paintBeetle(p, QRectF(16, 58, 64, 32), 0.5);
        arrow(p, QRectF(8, 8, 80, 52), false, QColor(40, 110, 220));
    });
    j << icon(QStringLiteral("pfeil_rechts"), {96, 96}, {96, 96}, [](QPainter& p) {
        paintBeetle(p, QRectF(16, 58, 64, 32), 0.0);
        arrow(p, QRectF(8, 8, 80, 52), true, QColor(40, 110, 220));
    });
    j << icon(QStringLiteral("naechste_aufgabe"), {96, 96}, {96, 96}, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 90, 40), 4));
        p.setBrush(QColor(250, 250, 240));
        p.drawRoundedRect(QRectF(8, 10, 50, 62), 6, 6);
        p.setPen(QPen(QColor(150, 150, 150), 3));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(16, 24 + i * 11), QPointF(50, 24 + i * 11));
        arrow(p, QRectF(36, 44, 56, 42), true, QColor(60, 180, 80));
    });
    j << icon(QStringLiteral("hoeren"), {96, 96}, {96, 96}, [](QPainter& p) { roosterHead(p, QRectF(0, 0, 96, 96)); });
    // A 64×58 picture from a 100×90 canvas scales by 0.64 on both axes.
    j << icon(QStringLiteral("lautsprecher"), {64, 58}, {100, 90}, [](QPainter& p) {
        speaker(p, QRectF(0, -5, 100, 100), true, QColor(250, 200, 60));
    });
    j << icon(QStringLiteral("lautstaerke"), {64, 64}, {100, 100}, [](QPainter& p) {
        // A smaller speaker at the top left, with a slider line and a red knob below it.
        speaker(p, QRectF(-4, -10, 80, 80), true, QColor(120, 190, 250));
        p.setPen(QPen(QColor(30, 30, 40), 4));
        p.drawLine(QPointF(14, 84), QPointF(88, 84));
        p.setBrush(QColor(230, 60, 60));
        p.drawRoundedRect(QRectF(58, 74, 12, 20), 3, 3);
    });
    j << icon(QStringLiteral("vol_lautsprecher"), {64, 64}, {100, 100},
              [](QPainter& p) { speaker(p, QRectF(0, 0, 100, 100), true, QColor(250, 200, 60)); });
    j << icon(QStringLiteral("vol_mikrofon"), {64, 64}, {100, 100}, [](QPainter& p) { microphone(p, QRectF(0, 0, 100, 100)); });
    j << icon(QStringLiteral("mikrofon"), {96, 96}, {100, 100}, [](QPainter& p) { microphone(p, QRectF(0, 0, 100, 100)); });
    j << icon(QStringLiteral("stopp"), {96, 96}, {100, 100}, [](QPainter& p) { stopHand(p, QRectF(0, 0, 100, 100)); });
    j << icon(QStringLiteral("abspielen"), {96, 96}, {100, 100}, [](QPainter& p) { playFace(p, QRectF(0, 0, 100, 100), QColor(70, 190, 90)); });
    j << icon(QStringLiteral("anmelden"), {97, 89}, {97, 89}, [](QPainter& p) {
        p.setPen(QPen(QColor(70, 45, 25), 3));
        p.setBrush(QColor(170, 110, 60));
        p.drawRoundedRect(QRectF(10, 8, 44, 76), 6, 6);
        p.setBrush(QColor(250, 210, 60));
        p.drawEllipse(QPointF(46, 48), 3.5, 3.5);
        arrow(p, QRectF(40, 26, 54, 40), true, QColor(60, 180, 80));
    });
    j << icon(QStringLiteral("start"), {97, 89}, {97, 89}, [](QPainter& p) {
        p.setPen(QPen(QColor(20, 80, 30), 3));
        p.setBrush(QColor(70, 190, 90));
        p.drawEllipse(QPointF(48.5, 44.5), 40, 40);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{QPointF(38, 22), QPointF(70, 44.5), QPointF(38, 67)});
    });
    j << icon(QStringLiteral("zurueck"), {48, 48}, {100, 100}, [](QPainter& p) {
        QPen pen(QColor(40, 60, 140), 12);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath a;
        a.moveTo(78, 80);
        a.cubicTo(92, 40, 60, 20, 30, 36);
        p.drawPath(a);
        p.setPen(QPen(QColor(40, 60, 140), 4));
        p.setBrush(QColor(60, 110, 220));
        p.drawPolygon(QPolygonF{QPointF(10, 40), QPointF(40, 14), QPointF(44, 58)});
    });
    // column buttons and the exercises' small pictures
    j << icon(QStringLiteral("spalte_schnuppern"), {64, 48}, {100, 75}, [](QPainter& p) {
        paintFigure(p, QStringLiteral("jeppo"), QPointF(50, 72), 68, {QStringLiteral("staunt")});
    });
    j << icon(QStringLiteral("spalte_ueben"), {64, 48}, {100, 75}, [](QPainter& p) {
        paintFigure(p, QStringLiteral("tobbelin"), QPointF(50, 72), 68, {QStringLiteral("lacht")});
    });
    j << icon(QStringLiteral("spalte_koennen"), {64, 48}, {100, 75}, [](QPainter& p) {
        paintFigure(p, QStringLiteral("jeppo"), QPointF(35, 72), 62, {QStringLiteral("jubelt")});
        paintFigure(p, QStringLiteral("tobbelin"), QPointF(68, 72), 62, {QStringLiteral("jubelt")});
    });
    j << icon(QStringLiteral("spalte_extras"), {64, 48}, {100, 75}, [](QPainter& p) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 14 : 32;
            star << QPointF(50 + std::cos(a) * r, 38 + std::sin(a) * r);
        }
        p.setPen(QPen(QColor(150, 90, 10), 3));
        p.setBrush(QColor(255, 210, 40));
        p.drawPolygon(star);
    });
    // Each call appends a job to j through the reference capture, and the scene text is copied
    // into the drawing. The scene is painted wider than the icon, from -20 to 116, then clipped to
    // the rounded tile. The seed is fixed at 7 and parse errors are ignored.
    auto sceneIcon = [&](const QString& name, const QString& scene) {
        j << icon(name, {96, 96}, {96, 96}, [scene](QPainter& p) {
            Scene s;
            QString e;
            parseScene(scene, &s, &e);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
            p.setClipPath(clip);
            paintScene(p, QRectF(-20, 2, 136, 102), s, 7);
            p.setClipping(false);
            p.setPen(QPen(QColor(40, 40, 50), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
        });
    };
    sceneIcon(QStringLiteral("uebung_schnuppern"), QStringLiteral("ort:wiese sonne jeppo@3:staunt"));
    sceneIcon(QStringLiteral("uebung_ueben"), QStringLiteral("ort:zimmer tobbelin@3:lacht"));
    sceneIcon(QStringLiteral("uebung_koennen"), QStringLiteral("ort:markt fahne jeppo@2:jubelt tobbelin@4:jubelt"));
    j << icon(QStringLiteral("extra_lebenslauf"), {96, 96}, {96, 96}, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 30), 3));
        p.setBrush(QColor(250, 245, 225));
        p.drawRoundedRect(QRectF(14, 8, 68, 80), 6, 6);
        p.setPen(QPen(QColor(150, 130, 110), 3));
        for (int i = 0; i < 6; ++i)
            p.drawLine(QPointF(24, 24 + i * 10), QPointF(72, 24 + i * 10));
        QPen quill(QColor(40, 90, 200), 5);
        quill.setCapStyle(Qt::RoundCap);
        p.setPen(quill);
        p.drawLine(QPointF(60, 80), QPointF(90, 30));
    });
    j << icon(QStringLiteral("extra_flimmerfloh"), {96, 96}, {96, 96}, [](QPainter& p) {
        paintFigure(p, QStringLiteral("floh"), QPointF(20, 80), 10, {});
    });
    j << icon(QStringLiteral("extra_ausmalbilder"), {96, 80}, {96, 80}, [](QPainter& p) {
        static const QColor cols[] = {QColor(230, 50, 50), QColor(250, 200, 30), QColor(50, 130, 230), QColor(60, 180, 80)};
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(20 + i * 18, 70);
            p.rotate(-20 + i * 10);
            p.setPen(QPen(QColor(40, 40, 40), 2));
            p.setBrush(cols[i]);
            p.drawRect(QRectF(-5, -50, 10, 44));
            p.drawPolygon(QPolygonF{QPointF(-5, -50), QPointF(0, -62), QPointF(5, -50)});
            p.restore();
        }
    });
    j << icon(QStringLiteral("extra_quartett"), {96, 96}, {96, 96}, [](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(48, 80);
            p.rotate(-18 + i * 18);
            p.setPen(QPen(QColor(40, 40, 40), 2));
            p.setBrush(i == 2 ? QColor(255, 255, 255) : QColor(49, 106, 197));
            p.drawRoundedRect(QRectF(-18, -66, 36, 54), 5, 5);
            p.restore();
        }
        paintBeetle(p, QRectF(52, 22, 30, 15));
    });
    j << icon(QStringLiteral("extra_poster"), {96, 96}, {96, 96}, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        static const QColor cols[] = {QColor(250, 210, 60), QColor(120, 190, 250), QColor(130, 210, 110), QColor(240, 140, 160)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(cols[i]);
            p.drawRect(QRectF(12 + (i % 2) * 36, 8 + (i / 2) * 42, 36, 42));
        }
        paintFigure(p, QStringLiteral("jeppo"), QPointF(48, 88), 64, {QStringLiteral("jubelt")});
    });
    j << icon(QStringLiteral("extra_praesentation"), {96, 96}, {96, 96}, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 50, 30), 3));
        p.setBrush(QColor(200, 40, 50));
        p.drawRect(QRectF(4, 6, 88, 12));
        p.setBrush(QColor(160, 110, 60));
        p.drawRect(QRectF(4, 78, 88, 12));
        paintFigure(p, QStringLiteral("tobbelin"), QPointF(40, 80), 58, {QStringLiteral("redet")});
        microphone(p, QRectF(56, 34, 40, 40));
    });
    j << icon(QStringLiteral("logo_zappelbuben"), {240, 120}, {240, 120}, [](QPainter& p) {
        paintFigure(p, QStringLiteral("jeppo"), QPointF(30, 116), 100, {QStringLiteral("jubelt")});
        paintFigure(p, QStringLiteral("tobbelin"), QPointF(210, 116), 100, {QStringLiteral("jubelt")});
        outlinedText(p, QRectF(40, 30, 160, 60), QStringLiteral("Zappel"), childFont(38, true), QColor(250, 200, 30),
                     QColor(40, 40, 60), 5);
        outlinedText(p, QRectF(40, 70, 160, 44), QStringLiteral("buben"), childFont(34, true), QColor(230, 60, 60),
                     QColor(40, 40, 60), 5);
    });
    // Shared by the wide and narrow logos. w sets the text box width and picks 46-point text above
    // 300 units, so 527 gets 46 and 250 gets 36.
    auto publisher = [](QPainter& p, double w) {
        // a little house with a sparkle, then the name
        p.setPen(QPen(QColor(40, 40, 60), 3));
        p.setBrush(QColor(250, 210, 60));
        p.drawRect(QRectF(8, 30, 40, 32));
        p.setBrush(QColor(200, 70, 60));
        p.drawPolygon(QPolygonF{QPointF(2, 32), QPointF(28, 6), QPointF(54, 32)});
        p.setBrush(QColor(120, 190, 250));
        p.drawRect(QRectF(20, 40, 14, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 230, 80));
        QPolygonF star;
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4, r = i % 2 ? 3 : 9;
            star << QPointF(52 + std::cos(a) * r, 10 + std::sin(a) * r);
        }
        p.drawPolygon(star);
        outlinedText(p, QRectF(64, 4, w - 70, 58), QStringLiteral("Funkelhaus"), childFont(w > 300 ? 46 : 36, true),
                     QColor(49, 106, 197), Qt::white, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    j << icon(QStringLiteral("logo_funkelhaus"), {527, 67}, {527, 67}, [publisher](QPainter& p) { publisher(p, 527); });
    j << icon(QStringLiteral("logo_funkelhaus_klein"), {250, 67}, {250, 67}, [publisher](QPainter& p) { publisher(p, 250); });
    // Drawn on a 124×62 canvas and written at half size.
    j << icon(QStringLiteral("ton_aus"), {62, 31}, {124, 62}, [](QPainter& p) {
        speaker(p, QRectF(10, 2, 58, 58), false, QColor(250, 200, 60));
        QPen pen(QColor(220, 40, 40), 8);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(74, 16), QPointF(110, 46));
        p.drawLine(QPointF(110, 16), QPointF(74, 46));
    });
    // Three pictures, druck_0 to druck_2. Picture f shifts each of its five beetles 6f units right
    // and passes f/3 + i*0.2 as paintBeetle's third argument.
    for (int f = 0; f < 3; ++f) {
        j << icon(QStringLiteral("druck_%1").arg(f), {262, 30}, {262, 30}, [f](QPainter& p) {
            for (int i = 0; i < 5; ++i)
                paintBeetle(p, QRectF(4 + i * 52 + f * 6, 2, 46, 26), f / 3.0 + i * 0.2);
        });
    }
    j << icon(QStringLiteral("zeiger"), {32, 32}, {32, 32}, [](QPainter& p) {
        QPainterPath hand;
        hand.addRoundedRect(QRectF(8, 14, 18, 16), 4, 4);
        hand.addRoundedRect(QRectF(9, 1, 6, 18), 3, 3);
        hand.addRoundedRect(QRectF(3, 16, 7, 6), 3, 3);
        p.setPen(QPen(QColor(30, 30, 30), 1.5));
        p.setBrush(Qt::white);
        // As in stopHand, this merges palm, finger and thumb into one outlined shape.
        hand.setFillRule(Qt::WindingFill);
    p.drawPath(hand.simplified());
    });
    j << icon(QStringLiteral("grimbold"), {255, 292}, {255, 292}, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 255, 292), QColor(250, 240, 215));
        p.setPen(QPen(QColor(150, 110, 60), 10));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5, 5, 245, 282));
        // an old man with a round hat, a white beard and a pencil
        p.setPen(QPen(QColor(50, 40, 30), 3));
        p.setBrush(QColor(60, 90, 140));
        p.drawRoundedRect(QRectF(52, 190, 150, 110), 40, 40);
        p.setBrush(QColor(255, 214, 178));
        p.drawEllipse(QPointF(127, 130), 50, 56);
        p.setBrush(QColor(245, 245, 245));
        QPainterPath beard;
        beard.moveTo(82, 140);
        beard.quadTo(90, 230, 127, 236);
        beard.quadTo(164, 230, 172, 140);
        beard.quadTo(127, 178, 82, 140);
        p.drawPath(beard);
        p.setBrush(QColor(40, 40, 45));
        p.drawEllipse(QPointF(108, 118), 5, 6);
        p.drawEllipse(QPointF(146, 118), 5, 6);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(108, 118), 14, 12);
        p.drawEllipse(QPointF(146, 118), 14, 12);
        p.drawLine(QPointF(122, 118), QPointF(132, 118));
        p.setBrush(QColor(80, 60, 45));
        p.drawEllipse(QPointF(127, 80), 78, 14);
        p.drawRoundedRect(QRectF(80, 30, 94, 52), 20, 20);
        QPen pencil(QColor(240, 180, 40), 9);
        pencil.setCapStyle(Qt::RoundCap);
        p.setPen(pencil);
        p.drawLine(QPointF(200, 270), QPointF(228, 200));
    });
    // Opaque, since the gradient fills the whole picture.
    j << icon(QStringLiteral("impressum_titel"), {336, 99}, {336, 99}, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 99);
        g.setColorAt(0, QColor(120, 190, 250));
        g.setColorAt(1, QColor(210, 240, 255));
        p.fillRect(QRectF(0, 0, 336, 99), g);
        paintFigure(p, QStringLiteral("jeppo"), QPointF(34, 96), 84, {QStringLiteral("winkt")});
        paintFigure(p, QStringLiteral("tobbelin"), QPointF(302, 96), 84, {QStringLiteral("winkt")});
        outlinedText(p, QRectF(60, 10, 216, 80), QStringLiteral("Zappelbuben"), childFont(40, true), QColor(250, 200, 30),
                     QColor(40, 40, 60), 5);
    }, true);
    // 17×17 pixels at half the 34×34 canvas.
    j << icon(QStringLiteral("gitter_knopf"), {17, 17}, {34, 34}, [](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 70), 2));
        p.setBrush(QColor(230, 230, 235));
        p.drawRoundedRect(QRectF(2, 2, 30, 30), 6, 6);
        p.setBrush(QColor(49, 106, 197));
        p.drawPolygon(QPolygonF{QPointF(11, 9), QPointF(25, 17), QPointF(11, 25)});
    });
    return j;
}

// One job per entry of kProgramIconSizes. Each is drawn on the same 256×256 canvas and scaled to
// n×n.
QList<PictureJob> programIconJobs()
{
    QList<PictureJob> j;
    // The desktop's usual sizes; small ones keep only the beetle on its tile.
    for (int n : kProgramIconSizes) {
        j << icon(QStringLiteral("icon/zappelbuben-%1").arg(n), {n, n}, {256, 256}, [n](QPainter& p) {
            QLinearGradient sky(0, 8, 0, 248);
            sky.setColorAt(0, QColor(120, 195, 250));
            sky.setColorAt(0.62, QColor(205, 235, 255));
            sky.setColorAt(0.6201, QColor(150, 215, 120));
            sky.setColorAt(1, QColor(95, 180, 85));
            p.setPen(QPen(QColor(40, 40, 60), 8));
            p.setBrush(sky);
            p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
            // Sizes of 48 and up add the sun. Sizes below 32 use a larger beetle box, 216×120
            // instead of 188×94.
            if (n >= 48) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 220, 60));
                p.drawEllipse(QPointF(196, 60), 26, 26);
            }
            paintBeetle(p, n >= 32 ? QRectF(34, 96, 188, 94) : QRectF(20, 70, 216, 120));
        });
    }
    return j;
}

// Writes a Qt resource collection with one file element per relative path of every job, under the
// /res prefix and in job order.
QString resourceCollection(const QList<PictureJob>& jobs)
{
    QString s = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res\">\n");
    for (const PictureJob& j : jobs)
        for (const QString& rel : j.relPaths)
            s += QStringLiteral("    <file>%1</file>\n").arg(rel);
    s += QStringLiteral("</qresource>\n</RCC>\n");
    return s;
}

} // namespace cg
