#pragma once

// The import of an iCalendar file by the user: the group asked, the file read, its events
// taken into the calendar, and a box telling what came, was replaced or skipped.

#include "calendar/holidaycalendar.h"

#include <QString>

class QWidget;

// By its name (.ics, .ical, .ifb) or, for other names, by its first line.
bool IsIcsFile(const QString &fileName);

// True when the rules changed (the table is rebuilt then); false on Cancel or a refused file,
// which changes nothing.
bool ImportIcsFile(QWidget *parent, THolidayCalendar &calendar, const QString &fileName);
