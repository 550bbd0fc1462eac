#pragma once

// Brings a user's rules in line with newer shipped rules. The shipped "Holidays.ini" carries
// "DataVersion" in section "Holidays" and, per rule, a stable "Key", the data version that
// added it ("Added", 0 when absent) and, when it replaces a rule of an older file under
// another name, that name ("FormerName"). The user's program INI file keeps the data version
// it was last merged with and, per rule taken from the shipped data, its key and the shipped
// definition it was taken from (THoliday::Key, THoliday::Origin).
//
// A merge adds the shipped rules the user never had (a rule whose key the user's data version
// already knew and which is missing was deleted by the user and stays away). For rules the
// user has, it takes over the new name, days and years wherever the user's rule still holds
// the shipped definition it was taken from; renames, changed days and years, on/off choices
// and the user's own rules stay. A rule that changes its state codes and a new state rule are
// switched on or off to match the user's Bundesland, when the checked holidays show one; a new
// state rule is off without one, a new rule of no state as shipped. A list that kept fewer
// than half of the shipped public holidays it had is the user's own and gets no new rules.

#include "calendar/holidaycalendar.h"

#include <QStringList>

class TIniFile;

// One German line per change; empty when nothing changed, also when the shipped data is not
// newer than the user's. dataVersion becomes the shipped one.
QStringList MergeShippedRules(THolidayList &rules, int &dataVersion, const TIniFile &shipped);
// The same on a calendar's rules and data version, with the shipped file named or the one
// beside the executable.
QStringList MergeShippedRules(THolidayCalendar &calendar, const QString &shippedFile);
QStringList MergeShippedRules(THolidayCalendar &calendar);
