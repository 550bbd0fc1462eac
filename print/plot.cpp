#include "print/plot.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr TColor ColorTable[PlotColorCount] = {
    0x000000, 0xCC0000, 0x00B200, 0x808000, 0x0000FF, 0xC400C4, 0x004080, 0x808080,
    0xC0C0C0, 0xFF7575, 0x00FF00, 0xFFFF00, 0x0080FF, 0xFF80FF, 0x00FFFF, 0xFFFFFF,
};

// Centimetres to logical units: nearest, halves to even (the default rounding mode).
double Units(double cm, double perCm)
{
    return std::nearbyint(cm * perCm);
}

// Clamps into [lo, hi]; an inverted range (margins wider than the paper) gives lo, NaN lo.
int ClampUnits(double v, int lo, int hi)
{
    if (std::isnan(v) || v <= lo)
        return lo;
    if (v >= hi)
        return std::max(lo, hi);
    return int(v);
}

TLRect UnitRect(double left, double top, double right, double bottom)
{
    const auto u = [](double cm) {
        const double v = Units(cm, TPlot::scx0);
        constexpr double lim = std::numeric_limits<int>::max() / 4;
        return std::isfinite(v) ? int(std::clamp(v, -lim, lim)) : 0;
    };
    return {u(left), u(top), u(right), u(bottom)};
}

QString WithoutCodes(const QString &text)
{
    QString plain = text;
    plain.remove(u'_');
    plain.remove(u'^');
    return plain;
}

}  // namespace

QColor ColorFromTColor(TColor c)
{
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

TColor TColorFromColor(const QColor &c)
{
    const QRgb rgb = c.rgb();
    return TColor(qRed(rgb)) | TColor(qGreen(rgb)) << 8 | TColor(qBlue(rgb)) << 16;
}

TColor PlotColor(unsigned index)
{
    return ColorTable[std::min(index, unsigned(PlotColorCount - 1))];
}

TPlot::TPlot(QPainter *canvas) : PlotCanvas(canvas) {}

void TPlot::SetCanvas(QPainter *canvas)
{
    PlotCanvas = canvas;
}

void TPlot::GetPaperSize(QPrinter *printer, double &Width, double &Height)
{
    const bool installed = printer && (printer->outputFormat() == QPrinter::PdfFormat
                                        || !QPrinterInfo::availablePrinterNames().isEmpty());
    if (!installed) {
        Width = 29.48;
        Height = 21.0;
        return;
    }
    const QRectF area = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    Width = area.width() > 0 ? area.width() / 10 : 29.4;
    Height = area.height() > 0 ? area.height() / 10 : 21.0;
}

void TPlot::SetPlotField(const TFPoint &ASize, const TFRect &ARand)
{
    FPaperSize = ASize;
    FRand = ARand;
    FPlotField = {ARand.Left, ASize.Y - ARand.Top, ASize.X - ARand.Right, ARand.Bottom};
    FWindField = UnitRect(FPlotField.Left, FPlotField.Top, FPlotField.Right, FPlotField.Bottom);
    FWindRand = UnitRect(ARand.Left, ARand.Top, ARand.Right, ARand.Bottom);
    FPaperField = UnitRect(0, ASize.Y, ASize.X, 0);
}

void TPlot::SetPrintWindow(TShowMargin ShowRand)
{
    FMapped = false;
    if (!PlotCanvas || !PlotCanvas->device())
        return;
    const QPaintDevice *device = PlotCanvas->device();
    double pxPerMmX = device->logicalDpiX() / 25.4;
    double pxPerMmY = device->logicalDpiY() / 25.4;
    if (device->devType() == QInternal::Image) {
        // The image's own resolution, not the whole dots per inch it reports.
        const auto *image = static_cast<const QImage *>(device);
        pxPerMmX = image->dotsPerMeterX() / 1000.0;
        pxPerMmY = image->dotsPerMeterY() / 1000.0;
    }
    const TLRect &src = ShowRand == shMargin ? FPaperField : FWindField;
    FSrcLeft = src.Left;
    FSrcTop = src.Top;
    FAx = pxPerMmX / 10;  // one logical unit is 0.1 mm
    FAy = pxPerMmY / 10;
    FMapped = FAx > 0 && FAy > 0;
}

void TPlot::SetScreenWindow(TShowMargin ShowRand, QPoint Size)
{
    const TLRect &src = ShowRand == shMargin ? FPaperField : FWindField;
    const double w = src.Right - src.Left;
    const double h = src.Top - src.Bottom;
    FSrcLeft = src.Left;
    FSrcTop = src.Top;
    FMapped = w > 0 && h > 0 && Size.x() > 0 && Size.y() > 0;
    FAx = FMapped ? Size.x() / w : 0;
    FAy = FMapped ? Size.y() / h : 0;
}

QPointF TPlot::DevicePoint(QPoint logical) const
{
    return QPointF((logical.x() - FSrcLeft) * FAx, (FSrcTop - logical.y()) * FAy);
}

QPoint TPlot::Scale(double x, double y) const
{
    return QPoint(ClampUnits(Units(x, scx0), FWindField.Left, FWindField.Right),
                  ClampUnits(Units(y, scy0), FWindField.Bottom, FWindField.Top));
}

QPoint TPlot::CScale(double x, double y) const
{
    return Scale(x + FUserOrigin.X, y + FUserOrigin.Y);
}

void TPlot::StartPlot(bool Clear, unsigned BakCol)
{
    FActBgTPFarbe = std::min(BakCol, unsigned(PlotColorCount - 1));
    FActBgColor = PlotColor(FActBgTPFarbe);
    FUserOrigin = {};
    if (Clear && PlotCanvas) {
        FPenColor = FActBgColor ^ 0xFFFFFF;
        FPenWidth = 1;
        FTextHgt = 0.5;
        FTextStyle = 0;
        FTextAngle = 0;
        FFontName = QStringLiteral("Arial");
        FBrushColor = FActBgColor;
        PlotCanvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
        PlotCanvas->setRenderHint(QPainter::Antialiasing, false);
        PlotCanvas->setRenderHint(QPainter::TextAntialiasing, true);
        PlotCanvas->setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (FMapped) {
            const QPointF a = DevicePoint({FWindField.Left, FWindField.Top});
            const QPointF b = DevicePoint({FWindField.Right, FWindField.Bottom});
            PlotCanvas->fillRect(QRectF(a, b).normalized(), ColorFromTColor(FActBgColor));
        }
    }
    MoveA(Scale(0, 0));
}

void TPlot::MoveA(QPoint p)
{
    FPenPos = p;
}

void TPlot::DrawA(QPoint p)
{
    if (CanDraw()) {
        const double width = std::max(1.0, FPenWidth * (FAx + FAy) / 2);
        PlotCanvas->setPen(QPen(ColorFromTColor(FPenColor), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        PlotCanvas->drawLine(DevicePoint(FPenPos), DevicePoint(p));
    }
    FPenPos = p;
}

void TPlot::CPlot(double XIN, double YIN, int PenMode, int)
{
    const double x = XIN + FUserOrigin.X;
    const double y = YIN + FUserOrigin.Y;
    const QPoint p = Scale(x, y);
    if (std::abs(PenMode) == 3)
        MoveA(p);
    else if (std::abs(PenMode) == 2)
        DrawA(p);
    if (PenMode < 0)
        FUserOrigin = {x, y};
}

void TPlot::PlotRect(double x1, double y1, double x2, double y2, TColor Col)
{
    if (!CanDraw())
        return;
    const QPointF a = DevicePoint(CScale(x1, y1));
    const QPointF b = DevicePoint(CScale(x2, y2));
    PlotCanvas->fillRect(QRectF(a, b).normalized(), ColorFromTColor(Col));
}

void TPlot::PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol, const QImage &bitmap)
{
    if (!CanDraw() || bitmap.isNull())
        return;
    const QPoint first = CScale(x, y);
    QPoint second;
    if (w < 0.1) {
        const QSizeF size = bitmap.deviceIndependentSize();
        second = first + QPoint(qRound(size.width()), qRound(size.height()));
    } else {
        if (h < 0.1)
            h = w * bitmap.height() / bitmap.width();
        second = CScale(x + w, y + h);
    }
    const QRectF target = QRectF(DevicePoint(first), DevicePoint(second)).normalized();
    const QRgb from = ColorFromTColor(RCol).rgb();
    const QRgb to = ColorFromTColor(BCol).rgb();
    // Only a picture that holds the colour is copied, so the same picture drawn again stays
    // one object for the PDF writer.
    QImage picture = bitmap;
    if (from != to) {
        bool found = false;
        QImage copy = bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < copy.height(); ++row) {
            auto *line = reinterpret_cast<QRgb *>(copy.scanLine(row));
            for (int col = 0; col < copy.width(); ++col)
                if (line[col] == from) {
                    line[col] = to;
                    found = true;
                }
        }
        if (found)
            picture = copy;
    }
    PlotCanvas->drawImage(target, picture);
}

void TPlot::SetLineWidth(unsigned Width)
{
    FPenWidth = int(Units(Width, scx0 / 100));
}

void TPlot::SetPenColor(TColor c)
{
    FPenColor = c;
}

void TPlot::SetTextFont(const QString &name)
{
    if (name.compare(FFontName, Qt::CaseInsensitive) != 0)
        FFontName = name;
}

void TPlot::SetTransparent(bool ATrans)
{
    FTextBackMode = ATrans;
}

double TPlot::GetTextHeight() const
{
    return FTextHgt;
}

void TPlot::SetTextHeight(double ASize)
{
    FTextHgt = ASize;
}

void TPlot::SetTextSize(double points)
{
    SetTextHeight(points * 2.54 / 72);
}

void TPlot::SetTextStyle(unsigned Style)
{
    FTextStyle = Style > 3 ? 0 : Style;
}

void TPlot::SetTextDir(double degrees)
{
    FTextAngle = degrees;
}

const TPlot::TTextFont &TPlot::TextFont() const
{
    TTextFont &f = FTextFontCache;
    const int height = std::max(1, int(Units(FTextHgt, scy0)));
    if (f.Metrics && f.Name == FFontName && f.Height == height && f.Style == FTextStyle)
        return f;
    f.Name = FFontName;
    f.Height = height;
    f.Style = FTextStyle;
    f.Font = QFont(FFontName);
    f.Font.setPixelSize(height);
    f.Font.setWeight(FTextStyle & 2 ? QFont::DemiBold : QFont::Normal);
    f.Font.setItalic(FTextStyle & 1);
    f.Font.setStyleStrategy(QFont::PreferAntialias);
    // Unhinted advances scale with the size, so a text measures the same on every device.
    f.Font.setHintingPreference(QFont::PreferNoHinting);
    f.Metrics.emplace(f.Font);
    return f;
}

double TPlot::GetTextWidth(const QString &text) const
{
    return TextFont().Metrics->horizontalAdvance(WithoutCodes(text)) / scx0;
}

void TPlot::PlotStr(double X, double Y, const QString &S, bool Format, unsigned Align, unsigned Farbe)
{
    PlotColStr(X, Y, S, Format, Align, PlotColor(Farbe));
}

void TPlot::DrawSegment(QPoint cell, const QString &text, const TTextFont &font, const QColor &color)
{
    if (text.isEmpty() || !CanDraw())
        return;
    const QTransform base = PlotCanvas->worldTransform();
    const QPointF at = DevicePoint(cell);
    PlotCanvas->setWorldTransform(QTransform(FAx, 0, 0, FAy, at.x(), at.y()) * base);
    const QFontMetricsF &m = *font.Metrics;
    if (!FTextBackMode)
        PlotCanvas->fillRect(QRectF(0, 0, m.horizontalAdvance(text), m.height()), ColorFromTColor(FBrushColor));
    PlotCanvas->setFont(font.Font);
    PlotCanvas->setPen(color);
    PlotCanvas->drawText(QPointF(0, m.ascent()), text);
    PlotCanvas->setWorldTransform(base);
}

void TPlot::PlotColStr(double X, double Y, const QString &S, bool Format, unsigned Align, TColor Farbe)
{
    if (S.isEmpty() || !PlotCanvas)
        return;
    const TTextFont &font = TextFont();
    const QColor color = ColorFromTColor(Farbe);
    Align %= 10;
    const QString plain = WithoutCodes(S);
    const bool formatted = Format && plain.size() != S.size();
    const double w = GetTextWidth(plain);
    const double e = 0.9 * GetTextHeight();
    static constexpr double YShift[10] = {0, 1, 0.55, 0.1, 1, 0.55, 0.1, 1, 0.55, 0.1};
    double x = X - (Align == 0 ? 0 : Align <= 3 ? 0 : Align <= 6 ? w / 2 : w);
    const double y = Y + YShift[Align] * e;
    double d = 0;
    const auto draw = [&](const QString &segment) {
        DrawSegment(Scale(x + FUserOrigin.X, y + d + FUserOrigin.Y), segment, font, color);
        x += GetTextWidth(segment) + 0.02;
    };
    if (!formatted) {
        draw(S);
        return;
    }
    const auto isCode = [&](int i) { return S[i] == u'^' || S[i] == u'_'; };
    int start = 0;
    for (int i = 1; i <= S.size(); ++i) {
        if (i < S.size() && !isCode(i))
            continue;
        if (isCode(start)) {
            d += (S[start] == u'^' ? 0.4 : -0.4) * e;
            draw(S.mid(start + 1, i - start - 1));
        } else {
            draw(S.mid(start, i - start));
        }
        start = i;
    }
}
