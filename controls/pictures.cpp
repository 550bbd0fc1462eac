/*
 * Draws moon phases, zodiac badges, button glyphs and the program icon from code, at whatever
 * pixel size is asked for. Apart from the moon, a picture is a paint function working in a 100 ×
 * 100 box, which RenderPixels() scales onto a transparent square image. Such a function is either
 * rendered once into a pixmap or handed to an icon engine, which keeps it and renders again for
 * each request, greying the result for the disabled mode. The moon is computed pixel by pixel
 * instead, because its lit part is bounded by an ellipse that depends on the phase.
 */
#include "controls/pictures.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using TPaintFunc = std::function<void(QPainter &)>;  // paints into a 100 × 100 box

QPixmap ToPixmap(const QImage &image, qreal dpr)
{
    // The ratio tells Qt the logical size: 48 pixels at ratio 2 are shown as 24.
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Renders a 100 × 100 drawing into a square pixmap of `px` device pixels.
QPixmap RenderPixels(const TPaintFunc &paint, int px, qreal dpr)
{
    // A size of 0 would give a null image, on which no painter can work, so one pixel is the
    // least.
    px = std::max(px, 1);
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(px / 100.0, px / 100.0);
        paint(p);
    }
    return ToPixmap(image, dpr);
}

QPixmap RenderSquare(const TPaintFunc &paint, int size, qreal dpr)
{
    return RenderPixels(paint, qRound(size * dpr), dpr);
}

QPixmap Greyed(const QPixmap &source)
{
    // Converted out of premultiplied form, so that qGray() sees the full colour of half-covered
    // edge pixels and the alpha can be halved on its own.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Lifts the grey into the range 128 to 255: black becomes 128, and white gives 128 +
            // 127 = 255. Halving the alpha then makes the result paler still.
            const int g = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return ToPixmap(image, source.devicePixelRatio());
}

// An icon drawn on demand at the requested size and scale.
class TDrawnIconEngine : public QIconEngine {
public:
    TDrawnIconEngine(TPaintFunc paint, QList<QSize> sizes) : FPaint(std::move(paint)), FSizes(std::move(sizes)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is rendered in device pixels but drawn into the logical rect: a 24 × 24 rect
        // at ratio 2 gets a 48 pixel image.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with the size in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The drawing is square, so the shorter side decides: a request for 32 × 24 gives 24 × 24.
        // actualSize() must report the same edge. Modes other than Disabled share the normal
        // picture.
        const QPixmap pixmap = RenderPixels(FPaint, std::min(size.width(), size.height()), scale);
        return mode == QIcon::Disabled ? Greyed(pixmap) : pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int edge = std::min(size.width(), size.height());
        return QSize(edge, edge);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return FSizes; }
    QIconEngine *clone() const override { return new TDrawnIconEngine(FPaint, FSizes); }
    QString key() const override { return QStringLiteral("TDrawnIconEngine"); }

private:
    // Called long after the icon was made, and copied by clone(), so it must own what it uses. A
    // lambda stored here may not capture locals by reference.
    TPaintFunc FPaint;
    // Reported through availableSizes() and nothing more; rendering is not limited to these sizes.
    QList<QSize> FSizes;
};

// ---- Moon phases ----

}  // namespace

QImage MoonPhaseImage(int index, int px, QRgb background)
{
    if (index < 0 || index >= MoonPhaseCount)
        return QImage();
    px = std::max(px, 1);
    // A see-through ground gives a premultiplied image whose rim fades by coverage.
    const bool opaque = qAlpha(background) == 255;
    // The loop below writes raw pixels, so the format must match what it stores: plain RGB on an
    // opaque ground, colour already multiplied by alpha otherwise.
    QImage image(px, px, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // Phase angle from new (0) over full (pi) back to new; the terminator is the ellipse
    // x = cos(angle) * sqrt(1 - y²) on the unit disc.
    // The crescents and gibbous phases sit a little nearer the quarters than the octants, so
    // that the thin crescent stays visible at 22 pixels.
    static constexpr double Turn[MoonPhaseCount] = {0, 0.3, 0.5, 0.7, 1, 1.3, 1.5, 1.7};
    const double angle = Turn[index] * std::numbers::pi;
    const bool waxing = index < 4;
    const double c = std::cos(angle);
    // Geometry is worked out in the logical 22 pixel square, so the proportions hold at any px.
    // With px 44 the scale is 0.5, and the 0.9 wide outline covers 1.8 image pixels.
    const double scale = MoonPhaseSize / double(px);  // logical pixels per image pixel
    const double centre = MoonPhaseSize / 2.0;
    const double radius = MoonPhaseSize / 2.0 - 1.5;
    const double rim = 0.9;  // logical width of the outline
    const QColor back = QColor::fromRgba(background), lit(255, 255, 240), dark(64, 68, 92), outline(72, 72, 72);
    constexpr int ss = 4;  // subsamples per axis
    for (int y = 0; y < px; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < px; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    // Samples sit at the middle of the 4 × 4 subcells, at 0.125, 0.375, 0.625 and
                    // 0.875 of a pixel. lx and ly are in units of the disc's radius, 9.5 logical
                    // pixels, with the origin at the centre.
                    const double lx = ((x + (sx + 0.5) / ss) * scale - centre) / radius;
                    const double ly = ((y + (sy + 0.5) / ss) * scale - centre) / radius;
                    const double d = std::hypot(lx, ly);
                    QColor col = back;
                    if (d <= 1) {
                        // t is the terminator's x in this row. For index 1, c is cos(54°) = 0.588,
                        // so in the middle row the part right of 0.588 is lit, a crescent. Index 3
                        // has c = -0.588 and is lit from -0.588 on, a gibbous moon. The waning
                        // phases mirror the test, which lights the left side. max() keeps a
                        // rounding error from reaching sqrt() as a negative number.
                        const double t = c * std::sqrt(std::max(0.0, 1 - ly * ly));
                        const bool isLit = waxing ? lx > t : lx < -t;
                        // The outline wins over lit and dark: it takes the samples beyond 1 - 0.9
                        // / 9.5, about 0.905 of the radius.
                        col = d > 1 - rim / radius ? outline : isLit ? lit : dark;
                    }
                    // Weighting by alpha keeps a transparent ground from tinting the rim. If 8 of
                    // 16 samples hit the outline and the rest a clear ground, red is 72 * 8 / 16 =
                    // 36 and alpha is 128, a valid premultiplied pixel.
                    const double alpha = col.alpha() / 255.0;
                    r += col.red() * alpha;
                    g += col.green() * alpha;
                    b += col.blue() * alpha;
                    a += col.alpha();
                }
            constexpr int n = ss * ss;
            line[x] = opaque ? qRgb(qRound(r / n), qRound(g / n), qRound(b / n))
                             : qRgba(qRound(r / n), qRound(g / n), qRound(b / n), qRound(a / n));
        }
    }
    return image;
}

namespace {

// ---- Star signs: symbols in a box of -1 ... 1, y downwards ----

// The "m" that Virgo and Scorpio share, up to the top of its last leg.
void AddEmArches(QPainterPath &p)
{
    p.moveTo(-0.8, -0.55);
    p.lineTo(-0.8, 0.7);
    p.moveTo(-0.8, -0.25);
    p.cubicTo(-0.8, -0.75, -0.3, -0.75, -0.3, -0.25);
    p.lineTo(-0.3, 0.7);
    p.moveTo(-0.3, -0.25);
    // Leaves the current point at (0.2, -0.25). Virgo and Scorpio go on with lineTo() from there,
    // so a moveTo() added after this would tear off their last leg.
    p.cubicTo(-0.3, -0.75, 0.2, -0.75, 0.2, -0.25);
}

QPainterPath ZodiacSymbol(int index)
{
    // The path is stroked and not filled, so open strokes are fine. An index outside 0 to 11 would
    // give an empty path; StarSignPicture() turns those away first.
    QPainterPath p;
    switch (index) {
    case 0:  // Aries: two horns curling out from a stem
        p.moveTo(0, 0.85);
        p.lineTo(0, -0.35);
        p.cubicTo(0, -0.85, -0.55, -0.95, -0.72, -0.6);
        p.cubicTo(-0.85, -0.3, -0.62, -0.1, -0.45, -0.2);
        p.moveTo(0, -0.35);
        p.cubicTo(0, -0.85, 0.55, -0.95, 0.72, -0.6);
        p.cubicTo(0.85, -0.3, 0.62, -0.1, 0.45, -0.2);
        break;
    case 1:  // Taurus: a circle with horns
        p.addEllipse(QPointF(0, 0.33), 0.45, 0.45);
        p.moveTo(-0.8, -0.8);
        p.cubicTo(-0.6, -0.2, 0.6, -0.2, 0.8, -0.8);
        break;
    case 2:  // Gemini: two pillars under two bows
        p.moveTo(-0.75, -0.8);
        p.quadTo(0, -0.5, 0.75, -0.8);
        p.moveTo(-0.75, 0.8);
        p.quadTo(0, 0.5, 0.75, 0.8);
        p.moveTo(-0.33, -0.63);
        p.lineTo(-0.33, 0.63);
        p.moveTo(0.33, -0.63);
        p.lineTo(0.33, 0.63);
        break;
    case 3:  // Cancer: two claws
        p.addEllipse(QPointF(-0.45, -0.22), 0.22, 0.22);
        p.moveTo(-0.45, -0.44);
        p.cubicTo(-0.1, -0.75, 0.5, -0.7, 0.85, -0.35);
        p.addEllipse(QPointF(0.45, 0.22), 0.22, 0.22);
        p.moveTo(0.45, 0.44);
        p.cubicTo(0.1, 0.75, -0.5, 0.7, -0.85, 0.35);
        break;
    case 4:  // Leo: a small circle and the mane's sweep ending in a tail
        p.addEllipse(QPointF(-0.5, 0.3), 0.25, 0.25);
        p.moveTo(-0.28, 0.18);
        p.cubicTo(-0.55, -0.4, -0.2, -0.85, 0.2, -0.8);
        p.cubicTo(0.65, -0.75, 0.6, -0.25, 0.35, 0.1);
        p.cubicTo(0.15, 0.4, 0.2, 0.8, 0.5, 0.75);
        p.cubicTo(0.65, 0.72, 0.75, 0.62, 0.8, 0.5);
        break;
    case 5:  // Virgo: an "m" whose last leg closes in a loop
        AddEmArches(p);
        p.lineTo(0.2, 0.35);
        p.cubicTo(0.2, 0.7, 0.45, 0.75, 0.6, 0.45);
        p.cubicTo(0.75, 0.15, 0.6, -0.15, 0.42, 0.05);
        p.cubicTo(0.3, 0.2, 0.25, 0.55, 0.05, 0.85);
        break;
    case 6:  // Libra: the scales' beam over a base line
        p.moveTo(-0.85, 0.62);
        p.lineTo(0.85, 0.62);
        p.moveTo(-0.85, 0.22);
        p.lineTo(-0.28, 0.22);
        p.cubicTo(-0.6, -0.05, -0.45, -0.62, 0, -0.62);
        p.cubicTo(0.45, -0.62, 0.6, -0.05, 0.28, 0.22);
        p.lineTo(0.85, 0.22);
        break;
    case 7:  // Scorpio: an "m" whose last leg ends in a sting
        AddEmArches(p);
        p.lineTo(0.2, 0.45);
        p.cubicTo(0.2, 0.85, 0.6, 0.8, 0.85, 0.2);
        // The sting: an arrowhead pointing up and to the right along the tail's end.
        p.moveTo(0.5, 0.28);
        p.lineTo(0.87, 0.14);
        p.lineTo(0.98, 0.52);
        break;
    case 8:  // Sagittarius: an arrow with a cross bar
        p.moveTo(-0.75, 0.75);
        p.lineTo(0.75, -0.75);
        p.moveTo(0.05, -0.75);
        p.lineTo(0.75, -0.75);
        p.lineTo(0.75, -0.05);
        p.moveTo(-0.5, -0.05);
        p.lineTo(0.05, 0.5);
        break;
    case 9:  // Capricorn: a "v" whose right arm runs into a loop and a tail
        p.moveTo(-0.85, -0.45);
        p.cubicTo(-0.65, -0.75, -0.5, -0.45, -0.42, 0.6);
        p.cubicTo(-0.3, -0.2, -0.15, -0.75, 0.05, -0.6);
        p.cubicTo(0.2, -0.45, 0.15, 0.0, 0.2, 0.3);
        p.cubicTo(0.3, 0.7, 0.85, 0.6, 0.7, 0.25);
        p.cubicTo(0.6, 0.0, 0.25, 0.05, 0.2, 0.4);
        p.cubicTo(0.15, 0.75, -0.05, 0.9, -0.25, 0.82);
        break;
    case 10:  // Aquarius: two waves
        for (const double y : {-0.25, 0.3}) {
            p.moveTo(-0.85, y + 0.15);
            p.lineTo(-0.42, y - 0.15);
            p.lineTo(0, y + 0.15);
            p.lineTo(0.42, y - 0.15);
            p.lineTo(0.85, y + 0.15);
        }
        break;
    case 11:  // Pisces: two fish back to back, tied by a line
        p.moveTo(-0.7, -0.8);
        p.quadTo(-0.15, 0, -0.7, 0.8);
        p.moveTo(0.7, -0.8);
        p.quadTo(0.15, 0, 0.7, 0.8);
        p.moveTo(-0.55, 0);
        p.lineTo(0.55, 0);
        break;
    }
    return p;
}

// Badge colours by element: fire, earth, air, water.
QColor ElementColor(int index)
{
    static const QColor colours[4] = {QColor(196, 52, 28), QColor(52, 124, 48), QColor(120, 78, 168),
                                      QColor(28, 78, 168)};
    // The elements repeat every four signs, so Aries (0), Leo (4) and Sagittarius (8) share the
    // first colour. The index must not be negative.
    return colours[index % 4];
}

// ---- Button glyphs, in a 100 × 100 box ----

QPen Outline(const QColor &colour, qreal width = 4)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawArrows(QPainter &p, bool forward, int count)
{
    const QColor fill(44, 96, 196), edge(0, 0, 110);
    p.setPen(Outline(edge, 4.5));
    p.setBrush(fill);
    // One triangle centred, two side by side; drawn pointing left and mirrored for forward.
    p.save();
    if (forward) {
        // Together the two calls map x to 100 - x, so a tip at 24 moves to 76 and points right.
        // The restore() at the end undoes this along with the pen and brush.
        p.translate(100, 0);
        p.scale(-1, 1);
    }
    const auto triangle = [&](double tip, double base) {
        const QPointF pts[3] = {{base, 16}, {base, 84}, {tip, 50}};
        p.drawPolygon(pts, 3);
    };
    if (count == 1) {
        triangle(24, 72);
    } else {
        // The left triangle's base lies on the right one's tip at x = 50; drawn second, it covers
        // that tip.
        triangle(50, 90);
        triangle(10, 50);
    }
    p.restore();
}

void DrawSheet(QPainter &p, const QRectF &r, const QColor &header)
{
    const double top = r.top();
    const double band = r.height() * 0.26;
    p.setPen(Outline(QColor(90, 90, 90), 3.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 7, 7);
    QPainterPath head;
    head.addRoundedRect(r, 7, 7);
    QPainterPath cut;
    // The cutting rectangle reaches past the sheet at the sides and bottom, so the subtraction
    // leaves just the top band with its rounded corners. For a sheet 74 high the band is 19.24.
    cut.addRect(QRectF(r.left() - 5, top + band, r.width() + 10, r.height()));
    p.setBrush(header);
    p.drawPath(head.subtracted(cut));
    // Binding rings over the header.
    p.setPen(Outline(QColor(60, 60, 60), 3));
    p.setBrush(QColor(200, 200, 200));
    const double ringW = r.width() * 0.09;
    // The rings start 8 units above the sheet, so a caller must leave that much room plus half the
    // pen width over r.
    for (const double fx : {0.3, 0.7})
        p.drawRoundedRect(QRectF(r.left() + r.width() * fx - ringW / 2, top - 8, ringW, band * 0.85 + 4), 3, 3);
}

void DrawToday(QPainter &p)
{
    const QRectF sheet(12, 16, 76, 74);
    DrawSheet(p, sheet, QColor(210, 40, 40));
    // The day itself in the grid's colours for today: navy with yellow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(30, 44, 40, 38), 6, 6);
    p.setBrush(QColor(255, 230, 0));
    p.drawEllipse(QPointF(50, 63), 9, 9);
}

void DrawPrinter(QPainter &p)
{
    const QColor edge(60, 60, 70);
    // Painted from back to front: the body hides the lower end of the fed paper, and the printed
    // page, drawn after the slot, seems to come out of it.
    p.setPen(Outline(edge, 3.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(27, 10, 46, 34));  // paper fed in
    p.setBrush(QColor(150, 154, 166));
    p.drawRoundedRect(QRectF(8, 38, 84, 38), 8, 8);
    p.setBrush(QColor(90, 94, 106));
    p.drawRect(QRectF(22, 62, 56, 8));  // output slot
    p.setBrush(Qt::white);
    p.drawRect(QRectF(27, 66, 46, 26));  // printed page
    p.setPen(Outline(QColor(70, 110, 200), 3));
    for (const double y : {74.0, 80.0, 86.0})
        p.drawLine(QPointF(33, y), QPointF(67, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 70));
    p.drawEllipse(QPointF(80, 48), 4, 4);
}

void DrawCalculator(QPainter &p)
{
    p.setPen(Outline(QColor(30, 32, 38), 3.5));
    p.setBrush(QColor(78, 84, 98));
    p.drawRoundedRect(QRectF(20, 6, 60, 88), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 226, 170));
    p.drawRoundedRect(QRectF(28, 14, 44, 18), 3, 3);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            // Keys start 16 units apart across and 13 down. The last column ends at 60 + 12 = 72,
            // flush with the display, and the last row at 79 + 9 = 88, inside the case. The third
            // column is orange.
            p.setBrush(col == 2 ? QColor(240, 150, 40) : QColor(226, 228, 234));
            p.drawRoundedRect(QRectF(28 + col * 16, 40 + row * 13, 12, 9), 2, 2);
        }
}

void DrawGear(QPainter &p)
{
    QPainterPath gear;
    gear.addEllipse(QPointF(50, 50), 31, 31);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // The tooth is built around the origin, from radius 25 to 45. Its root lies inside the
        // disc of radius 31, so united() merges them into one outline without seams.
        tooth.addRoundedRect(QRectF(-8, -45, 16, 20), 3, 3);
        QTransform t;
        // QTransform applies the later call first, so the tooth is turned about the origin and
        // then moved to the centre.
        t.translate(50, 50);
        t.rotate(i * 45);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(50, 50), 12, 12);
    // Cutting the hole out, instead of painting over it, lets the background show through.
    gear = gear.subtracted(hole);
    p.setPen(Outline(QColor(50, 56, 70), 3.5));
    p.setBrush(QColor(128, 138, 156));
    p.drawPath(gear);
    p.setPen(Outline(QColor(200, 206, 216), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 21, 21);
}

void DrawInfo(QPainter &p)
{
    p.setPen(Outline(QColor(10, 50, 130), 3.5));
    p.setBrush(QColor(40, 104, 208));
    p.drawEllipse(QPointF(50, 50), 42, 42);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 28), 7.5, 7.5);
    // The stem runs from x 42.5 to 57.5, the same width as the dot above it.
    p.drawRoundedRect(QRectF(42.5, 41, 15, 38), 3, 3);
}

void DrawExit(QPainter &p)
{
    const QColor edge(50, 34, 20);
    p.setPen(Outline(edge, 3.5));
    p.setBrush(QColor(40, 40, 48));
    p.drawRect(QRectF(18, 10, 48, 82));  // the doorway
    p.setBrush(QColor(176, 112, 56));
    // The hinge side at x = 18 matches the doorway's left edge. The free side at x = 44 sits
    // lower, from 18 to 98, which makes the door look swung towards the viewer.
    const QPointF leaf[4] = {{18, 10}, {44, 18}, {44, 98}, {18, 92}};
    p.drawPolygon(leaf, 4);  // the door, swung open
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 80));
    p.drawEllipse(QPointF(38, 56), 3.5, 3.5);
    p.setPen(Outline(QColor(16, 90, 30), 3.5));
    p.setBrush(QColor(52, 176, 72));
    const QPointF arrow[7] = {{50, 43}, {72, 43}, {72, 30}, {96, 52}, {72, 74}, {72, 61}, {50, 61}};
    p.drawPolygon(arrow, 7);
}

void DrawGlyph(QPainter &p, TGlyph g)
{
    // A value that is not listed draws nothing, so its pixmap stays fully transparent. A new
    // TGlyph needs a case here.
    switch (g) {
    case glYearBack: DrawArrows(p, false, 2); break;
    case glQuarterBack: DrawArrows(p, false, 1); break;
    case glToday: DrawToday(p); break;
    case glQuarterForward: DrawArrows(p, true, 1); break;
    case glYearForward: DrawArrows(p, true, 2); break;
    case glPrint: DrawPrinter(p); break;
    case glCalc: DrawCalculator(p); break;
    case glSettings: DrawGear(p); break;
    case glInfo: DrawInfo(p); break;
    case glExit: DrawExit(p); break;
    }
}

TPaintFunc GlyphPainter(TGlyph g)
{
    // Captures the glyph by value, because ButtonGlyph() stores this function in an icon that
    // outlives the call.
    return [g](QPainter &p) { DrawGlyph(p, g); };
}

void DrawProgramIcon(QPainter &p)
{
    const QRectF sheet(8, 12, 84, 82);
    DrawSheet(p, sheet, QColor(0, 0, 128));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // The header band ends at about y = 33, so the cells start below it at 42. The last
            // cell ends at x 84 and y 85, inside the sheet's 92 and 94.
            const bool holiday = row == 1 && col == 3;
            const bool today = row == 2 && col == 1;
            p.setBrush(today ? QColor(0, 0, 128) : holiday ? QColor(220, 40, 40) : QColor(176, 208, 240));
            p.drawRoundedRect(QRectF(16 + col * 18, 42 + row * 16, 14, 11), 2, 2);
        }
}

}  // namespace

QPixmap MoonPhasePicture(int index, qreal dpr, bool keyed)
{
    if (index < 0 || index >= MoonPhaseCount)
        return {};
    // The background 0 has alpha 0, which selects the premultiplied format in MoonPhaseImage(). At
    // ratio 1.5 the image is 33 pixels wide.
    return ToPixmap(MoonPhaseImage(index, qRound(MoonPhaseSize * dpr), keyed ? MoonPhaseBackground : 0u), dpr);
}

QPixmap StarSignPicture(int index, qreal dpr)
{
    if (index < 0 || index >= StarSignCount)
        return {};
    const QPainterPath symbol = ZodiacSymbol(index);
    const QColor badge = ElementColor(index);
    // Capturing by reference is fine here, since RenderSquare() runs the function before it
    // returns.
    return RenderSquare(
        [&](QPainter &p) {
            p.setPen(QPen(badge.darker(150), 3));
            p.setBrush(badge);
            p.drawEllipse(QPointF(50, 50), 47, 47);
            // Puts the symbol's origin at the badge's centre and makes one unit 29 wide. Even a
            // corner of its -1 to 1 box is then 41 from the centre, inside the radius of 47. The
            // pen is scaled too: 0.24 becomes about 7.
            p.translate(50, 50);
            p.scale(29, 29);
            p.setPen(QPen(Qt::white, 0.24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(symbol);
        },
        StarSignSize, dpr);
}

int GlyphSize(TGlyph g)
{
    // Relies on the enum's order, with the navigation glyphs first. A glyph inserted before
    // glYearForward would get 24 as well.
    return g <= glYearForward ? 24 : 32;
}

QPixmap ButtonGlyphPixmap(TGlyph g, int size, qreal dpr)
{
    return RenderSquare(GlyphPainter(g), size, dpr);
}

QIcon ButtonGlyph(TGlyph g)
{
    const int s = GlyphSize(g);
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new TDrawnIconEngine(GlyphPainter(g), {QSize(s, s)}));
}

QPixmap ProgramIconPixmap(int size, qreal dpr)
{
    return RenderSquare(DrawProgramIcon, size, dpr);
}

void PaintProgramIcon(QPainter &p)
{
    DrawProgramIcon(p);
}

QIcon ProgramIcon()
{
    QList<QSize> sizes;
    // These are the sizes offered to whoever asks the icon for its list; other sizes are still
    // drawn on request.
    for (const int s : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes << QSize(s, s);
    return QIcon(new TDrawnIconEngine(DrawProgramIcon, sizes));
}
