#pragma once

// Date-time values: days since 30 December 1899 as a double, the fraction the time of day.
// The scale is linear for dates before the epoch too: floor() is the day, the remainder the
// time. Valid years are 1 ... 9999 (proleptic Gregorian calendar).

#include <cstdint>
#include <functional>

using TDateTime = double;

class QDateTime;

namespace dt {

constexpr int MinYear = 1;
constexpr int MaxYear = 9999;
constexpr double MSecsPerDay = 86400000.0;

struct TYmd {
    int Year = 0;   // 1 ... 9999
    int Month = 0;  // 1 ... 12
    int Day = 0;    // 1 ... 31
};

struct THmsm {
    int Hour = 0;   // 0 ... 23
    int Minute = 0; // 0 ... 59
    int Second = 0; // 0 ... 59
    int MSec = 0;   // 0 ... 999
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1 ... 12
int DaysInYear(int year);
bool IsValidDate(int year, int month, int day);

// Whole-day serial of a calendar date; no range check.
int64_t DaySerial(int year, int month, int day);

bool TryEncodeDate(int year, int month, int day, TDateTime &result);
// Throws std::invalid_argument for a date outside the valid range.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);

// Both decodings round to whole milliseconds first, so 23:59:59.9996 belongs to the next day.
TYmd DecodeDate(TDateTime value);
THmsm DecodeTime(TDateTime value);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);

// The day without its time (floor).
TDateTime DateOf(TDateTime value);
int64_t WholeDays(TDateTime value);

// 1 = Sunday ... 7 = Saturday, as the locale's day names are indexed.
int DayOfWeek(TDateTime value);
// 0 = Monday ... 6 = Sunday, as in the packed rule fields.
int IsoWeekday(TDateTime value);
int DayOfYear(TDateTime value);  // 1 ... 366

// ISO 8601 week (weeks begin on Monday, week 1 contains 4 January); isoYear may differ from
// the calendar year around New Year.
int IsoWeekOf(TDateTime value, int *isoYear = nullptr);
int IsoWeeksInYear(int year);  // 52 or 53
// Monday of ISO week `week` of `year`; week may run past the year's last week.
TDateTime MondayOfIsoWeek(int year, int week);

// Adds months keeping the day where the target month has it, else its last day; keeps the
// time of day. Clamped to the valid year range.
TDateTime IncMonth(TDateTime value, int months);
TDateTime IncYear(TDateTime value, int years);

// The clock, the program's only one: local time. Tests pin it with SetClock; an empty
// function restores the real clock.
TDateTime Now();
TDateTime Today();
void SetClock(std::function<TDateTime()> clock);
// The same moment in UTC.
QDateTime NowUtc();
// A moment as local time.
TDateTime LocalSerial(const QDateTime &moment);

}  // namespace dt
