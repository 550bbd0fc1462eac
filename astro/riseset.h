#pragma once

// Rise, transit and set of the sun and the moon by the two-position method: the body's
// position at both ends of an interval, the sidereal times of the crossings interpolated
// linearly, and a vertical correction for semi-diameter, parallax and refraction. Angles are
// radians (longitude east positive); times are hours; NaN stands for an event that does not
// happen.

#include "astro/sunmoon.h"

namespace astro {

// Sun altitudes of the three twilights.
inline constexpr double CivilTwilightAltitude = -0.10471975511965978;         // -6°
inline constexpr double NauticalTwilightAltitude = -0.20943951023931956;      // -12°
inline constexpr double AstronomicalTwilightAltitude = -0.3141592653589793;   // -18°

// FloatMod(v, 24) moved into [0, 24); NaN stays NaN.
double LocalHours(double v);

// Greenwich sidereal hours [0, 24) at which a body at RA, Dec passes the meridian, rises and
// sets at Altitude (NaN counts as 0). Sets NoEvent when it stays above or below all day.
void HourAngleEvents(const TAstroRecord &Body, TAstroRecord &Result, double Lon, double Lat,
                     double Altitude);
// Sidereal hours of an event between two positions Interval days apart; G0 is the sidereal
// time at 0h UT, V1 and V2 the event's sidereal times for the two positions.
double InterpolateSidereal(double G0, double V1, double V2, double Interval);
// UT hours after JD0 (a 0h UT) of rise, transit and set between positions P1 (at JD0) and P2
// (Interval days later). Altitude NaN means the horizon, corrected for the body's
// semi-diameter, parallax and 34' of refraction; any other altitude is taken as it is. NoEvent
// and all three times NaN when either position does not reach the altitude.
void RiseSetTransit(const TAstroRecord &P1, const TAstroRecord &P2, TAstroRecord &Result,
                    double JD0, double Lon, double Lat, double Interval, double Altitude);
// The sun's rise, transit, set and twilights on the local day (Zone hours east of UT) that
// contains JD, in local hours [0, 24); with Recursive the UT hours of rise, transit and set
// only. DeltaT in seconds.
void SunRiseSet(double Zone, bool Recursive, TAstroRecord &Result, double JD, double DeltaT,
                double Lon, double Lat);
// The moon's rise, transit and set, as SunRiseSet; an event that does not fall into the local
// day is NaN, and so is the transit of a day on which the moon neither rises nor sets. The
// two-position estimates are refined on the moon's position at each estimate to half a minute
// (only in local hours: with Recursive the UT estimates are returned as they are).
void MoonRiseSet(double Zone, bool Recursive, TAstroRecord &Result, double JD, double DeltaT,
                 double Lon, double Lat);

}  // namespace astro
