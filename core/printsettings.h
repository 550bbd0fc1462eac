#pragma once

// The settings of the printed year calendar as they are stored: layout, colours, display
// options, margins, the one-month width, the printer and the preview's size. Qt Core only, so
// that the one settings owner holds them beside the "Config" values.

#include "platform/fgeometry.h"

#include <QSize>
#include <QString>

class TIniFile;

// Layouts: 0 twelve months a page, 1 six, 2 two, 3 one (the only portrait one).
constexpr int LayoutCount = 4;

struct TCalendarSettings {
    // The values of a preview that read no INI file, from the one defaults table.
    TCalendarSettings();

    int Layout = 0;  // rgLayout
    // Row fill colours.
    TColor SuCol;  // Sunday
    TColor SaCol;  // Saturday
    TColor HoCol;  // holiday
    TColor DtCol;  // special day
    TColor PrCol;  // private appointment
    TColor HdCol;  // hidden appointment
    // Day number and weekday colours.
    TColor SuFCol;
    TColor SaFCol;
    TColor HoFCol;
    TColor DtFCol;
    TColor PrFCol;
    TColor HdFCol;
    bool ShowNames;   // cbShowNames
    bool ShowDates;   // cbShowDates
    bool ShowSat;     // cbShowSat
    bool ShowPriv;    // cbShowPriv
    bool ShowHidden;  // cbShowHidden
    bool ShowWeeks;   // cbShowWeeks
    TFRect LandscapeRand{0.5, 1.0, 0.5, 0.5};  // cm, layouts 0-2
    TFRect PortraitRand{1.5, 1.0, 0.5, 1.0};   // cm, layout 3
    bool ManualWidth = false;  // layout 3: rbManual chosen, the grid is PrintWidth wide
    double PrintWidth = 12.0;  // cm, reWidth
    QString PrinterName;       // "Name" of the "Printer" section; empty: the default printer
    QSize PreviewSize;         // the preview's client size; -1 (or invalid): the dialog's own
};

// Reads the "Printer" keys and the "PrintLandscape" and "PrintPortrait" margins; missing keys
// take the INI defaults of the table (which differ from those of creation for the hidden
// fill and the Sunday and holiday text), missing margins keep their value, a missing width or
// height of the preview reads as -1.
// A layout outside 0 ... 3 reads as 0.
void ReadPrintSettings(const TIniFile &ini, TCalendarSettings &s);
// Writes the same keys (margins and width in whole millimetres) into ini without saving it;
// an invalid PreviewSize writes no size.
void WritePrintSettings(TIniFile &ini, const TCalendarSettings &s);
