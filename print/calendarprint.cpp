#include "print/calendarprint.h"

#include "platform/safefile.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

TPaper TPaper::Default()
{
    const QPageSize a4(QPageSize::A4);
    return {QPageLayout(a4, QPageLayout::Landscape, QMarginsF(0.5, 0, 0.5, 0), QPageLayout::Millimeter),
            QPageLayout(a4, QPageLayout::Portrait, QMarginsF(0, 0.5, 0, 0.5), QPageLayout::Millimeter)};
}

TPaper TPaper::FromPrinter(QPrinter &printer)
{
    const QPageLayout::Orientation was = printer.pageLayout().orientation();
    TPaper paper;
    printer.setPageOrientation(QPageLayout::Landscape);
    paper.Landscape = printer.pageLayout();
    printer.setPageOrientation(QPageLayout::Portrait);
    paper.Portrait = printer.pageLayout();
    printer.setPageOrientation(was);
    if (!paper.Landscape.isValid() || !paper.Portrait.isValid())
        return Default();
    return paper;
}

TPaper TPaper::ForPrinterName(const QString &name)
{
    QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return Default();
    QPrinter printer(info, QPrinter::HighResolution);
    return FromPrinter(printer);
}

const QPageLayout &TPaper::For(int layout) const
{
    return IsPortraitLayout(layout) ? Portrait : Landscape;
}

TFPoint TPaper::PrintableSize(int layout) const
{
    const QRectF area = For(layout).paintRect(QPageLayout::Millimeter);
    return {area.width() / 10, area.height() / 10};
}

QString CalendarTitle(int year)
{
    return QStringLiteral("Jahreskalender %1").arg(year);
}

TPageStatus PrintCalendarPages(QPagedPaintDevice &device, const TFPoint &paper, int year,
                               const THolidayCalendar &calendar, const TCalendarSettings &settings)
{
    const TFRect rand = CurrentRand(settings, paper);
    if (!MarginsFit(paper, rand, settings.Layout))
        return psMarginsTooLarge;
    QPainter painter;
    if (!painter.begin(&device))
        return psOutputFailed;
    TPlot plot(&painter);
    plot.SetPlotField(paper, rand);
    const int pages = PageCount(settings.Layout);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !device.newPage()) {
            painter.end();
            return psOutputFailed;
        }
        plot.SetPrintWindow(shMargin);
        DrawPage(plot, page, year, calendar, settings);
    }
    return painter.end() ? psDrawn : psOutputFailed;
}

TPageStatus PrintCalendar(QPrinter &printer, int year, const THolidayCalendar &calendar,
                          const TCalendarSettings &settings)
{
    printer.setDocName(CalendarTitle(year));
    printer.setPageOrientation(IsPortraitLayout(settings.Layout) ? QPageLayout::Portrait : QPageLayout::Landscape);
    TFPoint paper;
    TPlot::GetPaperSize(&printer, paper.X, paper.Y);
    return PrintCalendarPages(printer, paper, year, calendar, settings);
}

TPageStatus WriteCalendarPdf(QIODevice &out, int year, const THolidayCalendar &calendar,
                             const TCalendarSettings &settings, const TPaper &paper)
{
    const TFPoint size = paper.PrintableSize(settings.Layout);
    if (!MarginsFit(size, CurrentRand(settings, size), settings.Layout))
        return psMarginsTooLarge;
    QPdfWriter writer(&out);
    writer.setTitle(CalendarTitle(year));
    writer.setCreator(QStringLiteral("Tarnevik"));
    writer.setResolution(1200);
    if (!writer.setPageLayout(paper.For(settings.Layout)))
        return psOutputFailed;
    return PrintCalendarPages(writer, size, year, calendar, settings);
}

TPageStatus WriteCalendarPdf(const QString &fileName, int year, const THolidayCalendar &calendar,
                             const TCalendarSettings &settings, const TPaper &paper, QString *error)
{
    const TFPoint size = paper.PrintableSize(settings.Layout);
    if (!MarginsFit(size, CurrentRand(settings, size), settings.Layout)) {
        if (error)
            *error = MarginsTooLargeText();
        return psMarginsTooLarge;
    }
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2").arg(fileName, why);
        return psOutputFailed;
    };
    QString why;
    // Said before the pages are drawn: /dev/full or a FIFO is never replaced by a PDF.
    if (!files::CheckWriteTarget(fileName, why))
        return fail(why);
    // In memory first, where no write fails; the file is then written as a whole and checked.
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    const TPageStatus status = WriteCalendarPdf(buffer, year, calendar, settings, paper);
    buffer.close();
    if (status != psDrawn)
        return fail(QStringLiteral("Die Seiten konnten nicht erzeugt werden."));
    if (!files::WriteWholeFile(fileName, document, why))
        return fail(why);
    return psDrawn;
}
