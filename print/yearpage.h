#pragma once

// PLACEHOLDER until the page layout lands.

#include "print/plot.h"

class THolidayCalendar;

struct TYearPageSettings {
    int Year = 0;
    int Layout = 0;
    TColor SuCol = 0, SaCol = 0, HoCol = 0, DtCol = 0, PrCol = 0, HdCol = 0;
    TColor SuFCol = 0, SaFCol = 0, HoFCol = 0, DtFCol = 0, PrFCol = 0, HdFCol = 0;
    bool ShowNames = true, ShowSat = true, ShowDates = true, ShowPriv = true, ShowHidden = false, ShowWeeks = false;
    TFRect Rand;
    double LandscapeLeft = 0.5;
};

void DrawPage(TPlot &plot, const TYearPageSettings &settings, const THolidayCalendar *calendar, int page);
