#pragma once

// A drawing surface in paper centimetres on any QPainter: printer, PDF writer, image or
// widget. Plot coordinates have their origin at the lower-left corner of the printable
// area, y upwards. Internally everything is rounded to logical units of 0.1 mm (100 per cm),
// so a page comes out the same on every device up to the device's own resolution.

#include "platform/fgeometry.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;
class QPrinter;

QColor ColorFromTColor(TColor c);
TColor TColorFromColor(const QColor &c);


// Logical units (0.1 mm), y upwards: Top is the larger value.
struct TLRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// shMargin: a mapping covers the whole paper; shNoMargin: only the plot field.
enum TShowMargin : uint8_t { shNoMargin, shMargin };

constexpr int PlotColorCount = 16;
// The colour table; an index above 15 counts as 15 (white).
TColor PlotColor(unsigned index);

class TPlot {
public:
    // The canvas is not owned and may be null (then nothing is drawn); it can be bound later.
    explicit TPlot(QPainter *canvas = nullptr);
    virtual ~TPlot() = default;
    TPlot(const TPlot &) = delete;
    TPlot &operator=(const TPlot &) = delete;

    QPainter *Canvas() const { return PlotCanvas; }
    void SetCanvas(QPainter *canvas);

    // The printable area of the printer's page in its current orientation, in cm. Without
    // an installed printer 29.48 × 21.0; a width or height of 0 or less becomes 29.4 or 21.0.
    // A printer writing PDF counts as installed.
    static void GetPaperSize(QPrinter *printer, double &Width, double &Height);

    // ASize: paper width X and height Y; ARand: the four margins (all cm).
    void SetPlotField(const TFPoint &ASize, const TFRect &ARand);
    // 0.1 mm per logical unit on the canvas's device (its resolution), top-left corner of the
    // device at the paper's (shMargin) or the plot field's (shNoMargin) top-left corner.
    void SetPrintWindow(TShowMargin ShowRand);
    // The paper (shMargin) or the plot field (shNoMargin) stretched onto the pixel rectangle
    // (0, 0) ... Size of the canvas, each axis on its own.
    void SetScreenWindow(TShowMargin ShowRand, QPoint Size);

    // Begins a page: background from the colour table, origin back at (0, 0); with Clear the
    // pen, font and text settings are reset and the plot field is filled.
    void StartPlot(bool Clear, unsigned BakCol);
    // |PenMode| 3 moves, 2 draws a line; a negative PenMode makes the point the new origin.
    void CPlot(double XIN, double YIN, int PenMode, int Mark = 0);
    void PlotRect(double x1, double y1, double x2, double y2, TColor Col);
    // Stretches the bitmap into the rectangle with lower-left corner (x, y), painting its
    // pixels of colour RCol in BCol. w < 0.1: one logical unit per (device-independent)
    // bitmap pixel; else h < 0.1: h follows w in the bitmap's proportions.
    virtual void PlotBitmap(double x, double y, double w, double h, TColor BCol, TColor RCol, const QImage &bitmap);
    void SetLineWidth(unsigned Width);  // tenths of a millimetre
    void SetPenColor(TColor c);
    void SetTextFont(const QString &name);
    void SetTransparent(bool ATrans);

    virtual double GetTextHeight() const;
    // Width of the text without its "_" and "^" codes in the current text font, in cm.
    virtual double GetTextWidth(const QString &text) const;
    virtual void SetTextHeight(double ASize);
    // Points; kept for completeness, not used by the calendar.
    virtual void SetTextSize(double points);
    // 0 normal, 1 italic, 2 bold, 3 bold italic; above 3 normal.
    virtual void SetTextStyle(unsigned Style);
    virtual void SetTextDir(double degrees);
    // PlotColStr with a colour of the table.
    virtual void PlotStr(double X, double Y, const QString &S, bool Format, unsigned Align, unsigned Farbe);
    // Align (mod 10): 0 = (X, Y) is the first cell's top-left corner; 1-3 left, 4-6 centred,
    // 7-9 right aligned; within each group Y is near the text's bottom, middle or top. With
    // Format, "^" raises and "_" lowers the following text by 0.4 × 0.9 × text height.
    virtual void PlotColStr(double X, double Y, const QString &S, bool Format, unsigned Align, TColor Farbe);

    // Logical units of a point in plot coordinates, clamped onto the plot field.
    QPoint Scale(double x, double y) const;
    QPoint CScale(double x, double y) const;

    // The device position of a logical point under the current mapping.
    QPointF DevicePoint(QPoint logical) const;
    // Device pixels per centimetre in x (0 without a mapping).
    double DeviceUnitsPerCm() const { return FAx * scx0; }

    // As last given to SetPlotField.
    const TFPoint &PaperSize() const { return FPaperSize; }
    const TFRect &Rand() const { return FRand; }
    const TFRect &PlotField() const { return FPlotField; }
    const TLRect &PaperField() const { return FPaperField; }
    const TLRect &WindRand() const { return FWindRand; }
    const TLRect &WindField() const { return FWindField; }
    TFPoint UserOrigin() const { return FUserOrigin; }
    QPoint PenPos() const { return FPenPos; }
    TColor ActBgColor() const { return FActBgColor; }
    unsigned ActBgTPFarbe() const { return FActBgTPFarbe; }
    TColor PenColor() const { return FPenColor; }
    int PenWidth() const { return FPenWidth; }  // logical units
    const QString &FontName() const { return FFontName; }
    unsigned TextStyle() const { return FTextStyle; }
    double TextAngle() const { return FTextAngle; }
    bool TextBackMode() const { return FTextBackMode; }

    static constexpr double scx0 = 100;
    static constexpr double scy0 = 100;

private:
    struct TTextFont {
        QString Name;
        int Height = 0;  // logical units
        unsigned Style = 0;
        QFont Font;
        std::optional<QFontMetricsF> Metrics;
    };
    const TTextFont &TextFont() const;
    void DrawSegment(QPoint cell, const QString &text, const TTextFont &font, const QColor &color);
    bool CanDraw() const { return PlotCanvas && FMapped; }
    void MoveA(QPoint p);
    void DrawA(QPoint p);

    QPainter *PlotCanvas = nullptr;
    TFPoint FPaperSize;
    TFRect FRand;
    TFRect FPlotField;
    TLRect FPaperField;
    TLRect FWindRand;
    TLRect FWindField;
    TFPoint FUserOrigin;
    TColor FActBgColor = 0xFFFFFF;
    unsigned FActBgTPFarbe = 15;
    unsigned FTextStyle = 0;
    double FTextHgt = 0.5;
    double FTextAngle = 0;
    bool FTextBackMode = false;
    QString FFontName = QStringLiteral("Arial");
    TColor FPenColor = 0;
    int FPenWidth = 1;
    TColor FBrushColor = 0xFFFFFF;
    QPoint FPenPos;

    // Device = ((logical x - FSrcLeft) * FAx, (FSrcTop - logical y) * FAy).
    bool FMapped = false;
    double FSrcLeft = 0;
    double FSrcTop = 0;
    double FAx = 0;
    double FAy = 0;

    mutable TTextFont FTextFontCache;
};
