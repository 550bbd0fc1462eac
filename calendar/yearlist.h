#pragma once

// The entries of one year as the main window's holiday list shows them.

#include "calendar/holidaycalendar.h"

#include <QString>
#include <QVector>

struct TYearListItem {
    QString Text;       // "Heiligabend:  24.12.", "Weihnachten:  25.12.-26.12.", "Sport:  8.1. (2 W)"
    int64_t DaySerial;  // the listed day, whole days of the date type
    int Rule = -1;      // index in Holidays(); -1 for a season
};

// Moves the calendar to `year` (ChangeYear) and lists, day by day from 1 January, every active
// public holiday, other and private appointment covering the day, named without a trailing
// list of state codes. Ranges and weekly rules are
// listed on the first day they occur only.
QVector<TYearListItem> BuildYearList(THolidayCalendar &calendar, int year);

// An item of the same list before its text is made: what the text needs, so that a list of
// many entries makes texts only for those it shows. A rule's name is read from the rule list
// when the text is made, so that listing a year copies no names.
struct TYearListEntry {
    QString Name;       // the shown name of a season or moon phase; empty for a rule
    int64_t DaySerial;  // the listed day
    int64_t Last;       // the last day of the occurrence
    int Rule = -1;      // as in TYearListItem
    int32_t Mult = 0;
    int32_t Period = 0;  // weeks, for a weekly rule
    bool Weekly = false;
};
QVector<TYearListEntry> BuildYearEntries(THolidayCalendar &calendar, int year);
// The item's text as BuildYearList gives it; rules is the calendar's Holidays() of the time
// the entries were built (a copy shares it).
QString YearListText(const THolidayList &rules, const TYearListEntry &entry);
