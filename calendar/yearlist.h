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
