#pragma once

// All pages of the year calendar's layout onto a printer or into a PDF, through the same
// page routine as the preview.

#include "print/calendarpage.h"

#include <QPageLayout>
#include <QString>

class QIODevice;
class QPagedPaintDevice;
class QPrinter;

// The paper a calendar is printed on: the page and its printable area in both orientations.
struct TPaper {
    QPageLayout Landscape;  // layouts 0-2
    QPageLayout Portrait;   // layout 3

    // A4 without a printer: printable area 29.6 × 21.0 cm, centred on the page.
    static TPaper Default();
    // The printer's page and printable area; its orientation is left as it was.
    static TPaper FromPrinter(QPrinter &printer);
    // The installed printer of that name, else the default printer, else Default().
    static TPaper ForPrinterName(const QString &name);

    const QPageLayout &For(int layout) const;
    // The printable area for the layout, cm.
    TFPoint PrintableSize(int layout) const;
};

// "Jahreskalender 2027": the print job's and the PDF's title.
QString CalendarTitle(int year);

// Draws every page of the settings' layout on a printer or PDF writer whose page layout the
// caller has set; paper is its printable area in cm. Opens and ends the painter (the print
// job). With margins that do not fit, nothing is begun.
TPageStatus PrintCalendarPages(QPagedPaintDevice &device, const TFPoint &paper, int year,
                               const THolidayCalendar &calendar, const TCalendarSettings &settings);

// The print job of the print button: title, orientation of the layout, the printer's
// printable area, all pages once.
TPageStatus PrintCalendar(QPrinter &printer, int year, const THolidayCalendar &calendar,
                          const TCalendarSettings &settings);

// The same pages as a PDF document.
TPageStatus WriteCalendarPdf(QIODevice &out, int year, const THolidayCalendar &calendar,
                             const TCalendarSettings &settings, const TPaper &paper);
// Into a file, replaced only when the whole document was written; on failure error says why
// (in German): the margins, or the file.
TPageStatus WriteCalendarPdf(const QString &fileName, int year, const THolidayCalendar &calendar,
                             const TCalendarSettings &settings, const TPaper &paper, QString *error = nullptr);
