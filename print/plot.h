#pragma once

// PLACEHOLDER until the plot surface lands: the few operations the preview dialog calls.

#include "print/plottypes.h"

#include <QPainter>
#include <QSize>

class QPrinter;

enum TShowMargin : uint8_t { shNoMargin, shMargin };

class TPlot {
public:
    explicit TPlot(QPainter *canvas) : PlotCanvas(canvas) {}
    static void GetPaperSize(QPrinter *printer, double &Width, double &Height);
    void SetPlotField(const TFPoint &ASize, const TFRect &ARand);
    void SetPrintWindow(TShowMargin ShowRand);
    void SetScreenWindow(TShowMargin ShowRand, const QSize &Size);
    QPainter *Canvas() const { return PlotCanvas; }
    TFRect PlotField;
    TFPoint Paper;

private:
    QPainter *PlotCanvas;
};
