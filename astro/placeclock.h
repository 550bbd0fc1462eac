#pragma once

// The place's own clock: its offset from UT at any moment. A place with an IANA zone id takes
// it from the system's time zone database (QTimeZone, tzdata), with every country's history;
// a place without one keeps its whole-hour TimeZone and, when UseDaylightSaving is set, the
// European rule of SummerTimeChange. Moments are date-times (days since 30 December 1899),
// offsets hours east of UT (India: 5.5).

#include "platform/datetime.h"
#include "platform/posinfo.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <vector>

namespace astro {

// The place's zone; invalid without an id or for an id this system does not know.
QTimeZone PlaceZone(const TPosInfo &PosInfo);
// True when the place's offsets come from its zone.
bool HasPlaceZone(const TPosInfo &PosInfo);

// The offset of the place's clock at a UT moment.
double ClockOffsetAt(const TPosInfo &PosInfo, TDateTime Utc);
// The local civil moment of a UT moment.
TDateTime LocalFromUtc(const TPosInfo &PosInfo, TDateTime Utc);

// The clock of one local day: the offset valid at its noon, with which the day's events are
// computed, and whether the clock changes during the day.
struct TDayClock {
    double Offset = 0;
    bool Changes = false;
};
TDayClock DayClockOf(const TPosInfo &PosInfo, TDateTime Date);
// Hours of the day computed with the day's offset as the wall clock shows them: an event on
// the other side of a change gets that side's offset. The result may leave [0, 24) when the
// change pushes the event into the neighbouring day.
double WallHours(const TDayClock &Clock, const TPosInfo &PosInfo, TDateTime Date, double Hours);

// The moments (local wall time just before the change) at which summer time begins and ends
// in a year: from the zone's transitions, where the clock leaves or comes back to the year's
// lowest offset; without a zone the European rule when UseDaylightSaving is set.
struct TClockChange {
    TDateTime Moment = 0;
    bool Start = false;
};
std::vector<TClockChange> SummerTimeChanges(const TPosInfo &PosInfo, int Year);

// Gives the place the zone and keeps TimeZone (standard offset now, whole hours towards zero)
// and UseDaylightSaving (the clock shifts this year) in line for older readers. An unknown id
// leaves the place as it was and returns false.
bool SetPlaceZone(TPosInfo &PosInfo, const QByteArray &ZoneId);

// The principal city of a zone as tzdata's zone1970.tab (then zone.tab, then the zone a link
// of tzdata.zi points to) names it: the city part of the id ("New York") and its coordinates.
struct TZoneCity {
    QString Name;
    double Latitude = 0;
    double Longitude = 0;
};
bool PrincipalCityOf(const QByteArray &ZoneId, TZoneCity &City, const QString &TzDir = QString());
// The tzdata folder: $TZDIR, else /usr/share/zoneinfo.
QString TzDataDir();

}  // namespace astro
