#pragma once

// One page of the printed year calendar, drawn through a plot surface: the preview, the
// printer and the PDF file all use this routine.

#include "print/calendarsettings.h"
#include "print/plot.h"

class THolidayCalendar;

enum TPageStatus : uint8_t {
    psDrawn,
    psMarginsTooLarge,  // nothing drawn: see MarginsFit
    psOutputFailed,     // printer or file could not be opened
};

// Draws page `page` (1-based, held within the layout's pages; layout 0 has one) of the
// settings' layout for `year` onto the plot. The caller has given the plot its canvas,
// SetPlotField (with the margins in use) and the window mapping; the page starts itself.
// The calendar's date table must hold the year. With margins that do not fit the paper
// nothing is drawn and the result says so.
TPageStatus DrawPage(TPlot &plot, int page, int year, const THolidayCalendar &calendar,
                     const TCalendarSettings &settings);
