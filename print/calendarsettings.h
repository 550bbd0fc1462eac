#pragma once

// The settings of the printed year calendar, shared by the print preview, the PDF output and
// the command-line tool: layout, colours, display options, margins and the one-month width.

#include "print/plot.h"

#include <QString>

class TIniFile;

// Layouts: 0 twelve months a page, 1 six, 2 two, 3 one (the only portrait one).
constexpr int LayoutCount = 4;
// Pages of a layout: 1, 2, 6 or 12; a layout outside 0 ... 3 counts as 0.
int PageCount(int layout);
bool IsPortraitLayout(int layout);

// The paper used without a printer: A4 less 1 mm of its long side, 29.6 × 21.0 cm
// (landscape) or 21.0 × 29.6 cm (portrait).
TFPoint DefaultPaperSize(bool portrait);

// The band above the calendar grid that holds the title, cm.
constexpr double TitleBand = 1.2;
// Whether the margins leave a plot field with room for the calendar: every margin finite and
// not negative, a field wider than 0 and higher than the title band.
bool MarginsFit(const TFPoint &paper, const TFRect &rand);
// The status text for margins that do not fit.
QString MarginsTooLargeText();

struct TCalendarSettings {
    int Layout = 0;  // rgLayout
    // Row fill colours; the values of a dialog that read no INI file.
    TColor SuCol = 0x87D0FF;  // Sunday
    TColor SaCol = 0xFFDB91;  // Saturday
    TColor HoCol = 0x84FBC8;  // holiday
    TColor DtCol = 0x9FF4FB;  // special day
    TColor PrCol = 0xCF9FFF;  // private appointment
    TColor HdCol = 0xEEE1C8;  // hidden appointment
    // Day number and weekday colours.
    TColor SuFCol = 0;
    TColor SaFCol = 0;
    TColor HoFCol = 0;
    TColor DtFCol = 0;
    TColor PrFCol = 0;
    TColor HdFCol = 0;
    bool ShowNames = true;    // cbShowNames
    bool ShowDates = true;    // cbShowDates
    bool ShowSat = true;      // cbShowSat
    bool ShowPriv = true;     // cbShowPriv
    bool ShowHidden = false;  // cbShowHidden
    bool ShowWeeks = false;   // cbShowWeeks
    TFRect LandscapeRand{0.5, 1.0, 0.5, 0.5};  // cm, layouts 0-2
    TFRect PortraitRand{1.5, 1.0, 0.5, 1.0};   // cm, layout 3
    bool ManualWidth = false;  // layout 3: rbManual chosen, the grid is PrintWidth wide
    double PrintWidth = 12.0;  // cm, reWidth
    QString PrinterName;       // "Name" of the "Printer" section; empty: the default printer
};

// The margins in use for the layout on paper of that size: the portrait set for layout 3
// (with a manual width its right margin follows the width), else the landscape set.
TFRect CurrentRand(const TCalendarSettings &s, const TFPoint &paper);

// Reads the "Printer" keys (all but the window size) and the "PrintLandscape" and
// "PrintPortrait" margins; missing keys take the INI defaults, missing margins keep their
// value. A layout outside 0 ... 3 reads as 0.
void ReadPrintSettings(const TIniFile &ini, TCalendarSettings &s);
// Writes the same keys (margins and width in whole millimetres) into ini without saving it.
void WritePrintSettings(TIniFile &ini, const TCalendarSettings &s);
