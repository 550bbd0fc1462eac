// PLACEHOLDER until the plot surface and page layout land.
#include "print/plot.h"
#include "print/yearpage.h"

#include <QPrinter>
#include <cmath>

void TPlot::GetPaperSize(QPrinter *printer, double &Width, double &Height)
{
    if (!printer) {
        Width = 29.48;
        Height = 21.0;
        return;
    }
    const QRectF r = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    Width = r.width() > 0 ? r.width() / 10 : 29.4;
    Height = r.height() > 0 ? r.height() / 10 : 21.0;
}

void TPlot::SetPlotField(const TFPoint &ASize, const TFRect &ARand)
{
    Paper = ASize;
    PlotField = {ARand.Left, ASize.Y - ARand.Top, ASize.X - ARand.Right, ARand.Bottom};
}

void TPlot::SetPrintWindow(TShowMargin)
{
    const double perUnit = PlotCanvas->device()->logicalDpiX() / 254.0;
    PlotCanvas->resetTransform();
    PlotCanvas->setTransform(QTransform(perUnit, 0, 0, -perUnit, 0, Paper.Y * 100 * perUnit));
}

void TPlot::SetScreenWindow(TShowMargin, const QSize &Size)
{
    const double w = (PlotField.Right - PlotField.Left) * 100, h = (PlotField.Top - PlotField.Bottom) * 100;
    PlotCanvas->resetTransform();
    PlotCanvas->setTransform(QTransform(Size.width() / w, 0, 0, -Size.height() / h, -PlotField.Left * 100 * Size.width() / w,
                                        PlotField.Top * 100 * Size.height() / h));
}

void DrawPage(TPlot &plot, const TYearPageSettings &s, const THolidayCalendar *, int page)
{
    QPainter *p = plot.Canvas();
    const QRectF f(plot.PlotField.Left * 100, plot.PlotField.Bottom * 100, (plot.PlotField.Right - plot.PlotField.Left) * 100,
                   (plot.PlotField.Top - plot.PlotField.Bottom) * 100);
    p->fillRect(f, Qt::white);
    p->setPen(QPen(Qt::black, 5));
    p->drawRect(f);
    p->save();
    p->translate(f.left() + 20, f.bottom() - 80);
    p->scale(1, -1);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(60);
    p->setFont(font);
    p->drawText(0, 0, QStringLiteral("Jahreskalender %1 Layout %2 Seite %3").arg(s.Year).arg(s.Layout).arg(page));
    p->restore();
}
