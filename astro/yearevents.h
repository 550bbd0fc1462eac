#pragma once

// The astronomy of a year for the calendar (season starts, principal moon phases) and the day
// summary texts of the main window. All moments are local civil date-times (days since
// 30 December 1899) of the place in TPosInfo: the wall clock of its zone (placeclock.h); for
// a place without a zone id standard time of its TimeZone, plus one hour inside the European
// summer-time interval when UseDaylightSaving is set.

#include "astro/dayastro.h"
#include "platform/posinfo.h"

#include <QString>
#include <array>
#include <vector>

namespace astro {

// The last Sunday of March at 02:00 (Start) or of October at 03:00.
TDateTime SummerTimeChange(uint16_t Year, bool Start);
// SummerTimeChange(year, true) <= Moment < SummerTimeChange(year, false).
bool IsSummerTime(TDateTime Moment);
// Moment + 1 hour when StartMoment <= Moment < EndMoment, else Moment.
TDateTime AddSummerHour(TDateTime Moment, TDateTime EndMoment, TDateTime StartMoment);

enum TSeason : uint8_t { ssSpring, ssSummer, ssAutumn, ssWinter };
// "Frühlingsanfang", "Sommeranfang", "Herbstanfang", "Winteranfang"; empty outside.
QString SeasonName(int Season);
// Local moments of the season starts, indexed by TSeason: when the sun's apparent longitude
// reaches 0°, 90°, 180° and 270°, to seconds.
using TSeasonDates = std::array<TDateTime, 4>;
void ComputeSeasonStarts(const TPosInfo &PosInfo, uint16_t Year, TSeasonDates &Dates);

struct TMoonCycle {
    TLunarPhase Phase = lpNewMoon;  // lpNewMoon, lpFirstQuarterMoon, lpFullMoon or lpLastQuarterMoon
    TDateTime MTime = 0;            // local moment, to seconds
};
using TMoonCycles = std::vector<TMoonCycle>;
inline constexpr int MoonCyclesCapacity = 55;  // no year comes near it
// Replaces Cycles by the principal moon phases of the year in time order (48 to 51 a year):
// the geocentric moments when the apparent longitudes of moon and sun differ by 0°, 90°, 180°
// and 270°, the same for every place of a zone.
void ComputeMoonCycles(const TPosInfo &PosInfo, uint16_t Year, TMoonCycles &Cycles);

// Local hours computed with the zone valid at noon, corrected on the changeover days: on the
// spring changeover day hours below 2 lose an hour, on the autumn one they gain an hour. NaN
// stays NaN; without UseDaylightSaving the hours are returned unchanged. The spring
// correction may give a negative value, which means the event belongs to the previous day.
double SummerTimeDayFix(double Hours, const TPosInfo &PosInfo, TDateTime Date);

// The zone offset of the whole day in hours: the one valid at its noon.
double DayZone(const TPosInfo &PosInfo, TDateTime Date);
// A time of the day as the day summary shows it: short text on the wall clock (WallHours,
// SummerTimeDayFix without a zone), "--:--" when absent or pushed out of the day.
QString DayTimeText(double Hours, const TPosInfo &PosInfo, TDateTime Date);

// The sun and moon lines shown for a day ("A: 04:43 - H: 13:08 - U: 21:33", rise, highest
// point and set; the moon's events in the order in which they happen), the sun's star sign
// (0 ... 11) and the moon phase at the moment Date. Missing events read "--:--".
void DaySummary(const TPosInfo &PosInfo, QString &SunText, QString &MoonText, TDateTime Date,
                uint8_t &SunSign, TLunarPhase &MoonPhase);

}  // namespace astro
