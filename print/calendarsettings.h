#pragma once

// What the printed year calendar makes of its settings (core/printsettings.h): pages,
// orientation, paper and the margins in use.

#include "core/printsettings.h"
#include "print/plot.h"

#include <QString>

// Pages of a layout: 1, 2, 6 or 12; a layout outside 0 ... 3 counts as 0.
int PageCount(int layout);
bool IsPortraitLayout(int layout);

// The paper used without a printer: A4 less 1 mm of its long side, 29.6 × 21.0 cm
// (landscape) or 21.0 × 29.6 cm (portrait).
TFPoint DefaultPaperSize(bool portrait);

// The band above the calendar grid that holds the title, cm.
constexpr double TitleBand = 1.2;
// Whether the margins leave a plot field with room for the calendar: every margin finite and
// not negative, a field wider than 0 and higher than the title band; for layout 2 also a
// left margin below half the field's width, which leaves its two columns their width.
bool MarginsFit(const TFPoint &paper, const TFRect &rand, int layout = 0);
// The status text for margins that do not fit.
QString MarginsTooLargeText();

// The margins in use for the layout on paper of that size: the portrait set for layout 3
// (with a manual width its right margin follows the width), else the landscape set.
TFRect CurrentRand(const TCalendarSettings &s, const TFPoint &paper);
