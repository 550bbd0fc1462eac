#pragma once

// The astronomy of one day at one place: sun and moon positions at a moment, rise, transit
// and set times, twilight, moon phase and star signs, and the time-of-day text.

#include "astro/astrotime.h"
#include "platform/datetime.h"

#include <QString>
#include <array>
#include <cstdint>

namespace astro {

enum TLunarPhase : uint8_t {
    lpNewMoon,
    lpWaxingCrescentMoon,
    lpFirstQuarterMoon,
    lpWaxingGibbousMoon,
    lpFullMoon,
    lpWaningGibbousMoon,
    lpLastQuarterMoon,
    lpWaningCrescentMoon,
};

// Names shown for a phase and for a star sign (the 30° sector of ecliptic longitude counted
// from the vernal point), in the order of the enumeration and of the picture lists; UTF-8.
inline constexpr std::array<const char *, 8> LunarPhaseNames = {
    "Neumond", "Zunehmende Sichel", "Zunehmender Halbmond", "Zunehmender Mond",
    "Vollmond", "Abnehmender Mond", "Abnehmender Halbmond", "Abnehmende Sichel",
};
inline constexpr std::array<const char *, 12> StarSignNames = {
    "Widder", "Stier", "Zwillinge", "Krebs", "Löwe", "Jungfrau",
    "Waage", "Skorpion", "Schütze", "Steinbock", "Wassermann", "Fische",
};
// The phase of a phase index 0 ... 8 (PhaseIndexOfAge); 8, a new moon reached from the waning
// side, is lpNewMoon.
TLunarPhase LunarPhaseOf(int PhaseIndex);
// The star sign 0 ... 11 of an ecliptic longitude in radians [0, 2π).
uint8_t StarSignOf(double Lon);
// Empty outside the tables.
QString LunarPhaseName(int phase);
QString StarSignName(int sign);

// Everything computed for a place and a moment. Times of events are local hours [0, 24) of
// the local day, NaN when the event does not happen on that day.
struct TDayAstroData {
    double Latitude = 0;        // degrees, as passed
    double Longitude = 0;       // degrees east, as passed
    TDateTime DateTime = 0;     // local civil time, as passed
    double Zone = 0;            // hours, local time minus UT (India: 5.5)
    double DeltaT = 0;          // seconds, as passed or DefaultDeltaT
    double JD = 0;              // Julian Day (UT) of the moment, 5 decimals
    double GMST = 0;            // hours
    double LMST = 0;            // hours
    double EquationOfTime = 0;  // minutes
    double SunDistance = 0;     // km, 1 decimal
    double SunTopoDistance = 0; // km, 1 decimal
    double SunLon = 0;          // ecliptic longitude, degrees, 3 decimals
    double SunRA = 0;           // hours
    double SunDec = 0;          // degrees, 3 decimals
    double SunAz = 0;           // degrees from north through east, 2 decimals
    double SunAlt = 0;          // degrees with refraction, 2 decimals
    double SunDiameter = 0;     // arcminutes, 2 decimals
    double AstroDawn = 0, NauticalDawn = 0, CivilDawn = 0;  // sun at -18°, -12°, -6°
    double SunRise = 0, SunTransit = 0, SunSet = 0;
    double CivilDusk = 0, NauticalDusk = 0, AstroDusk = 0;  // sun at -6°, -12°, -18°
    uint8_t SunSign = 0;        // 0 ... 11
    double MoonDistance = 0;    // km, 1 decimal
    double MoonTopoDistance = 0;// km, 1 decimal
    double MoonLon = 0, MoonLat = 0;  // ecliptic, degrees, 3 decimals
    double MoonRA = 0;          // topocentric, hours
    double MoonDec = 0;         // topocentric, degrees, 3 decimals
    double MoonAz = 0;          // degrees, 2 decimals
    double MoonAlt = 0;         // degrees with refraction, 1 decimal
    double MoonDiameter = 0;    // arcminutes, 2 decimals
    double MoonRise = 0, MoonTransit = 0, MoonSet = 0;
    double MoonIllumination = 0;  // fraction, 3 decimals
    double MoonAge = 0;         // elongation, degrees, 3 decimals
    TLunarPhase MoonPhase = lpNewMoon;
    uint8_t MoonSign = 0;       // 0 ... 11
};

// A time of day in hours as "hh:mm" (Short, rounded to the minute) or "hh:mm:ss" (seconds
// truncated); "--:--" and "--:--:--" for NaN. Whole days are dropped (24.0 gives 00:00), but
// 23:59:30 and later round up to "24:00".
QString HoursToText(bool Short, double Hours);

// The day data at local DateTime for a place (degrees, east positive; Height in metres) in
// Zone hours east of UT; DeltaT in seconds, NaN for DefaultDeltaT.
void ComputeDayData(double Zone, TDayAstroData &Data, double Lat, double Lon, double Height,
                    TDateTime DateTime, double DeltaT);

// The moon's elongation from the sun in degrees [0, 360) at a local moment.
double MoonAgeAt(double Zone, double Lat, double Lon, TDateTime DateTime, double DeltaT);

}  // namespace astro
