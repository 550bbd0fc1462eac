#pragma once

// Moments of the year's events in dynamical time, to seconds: the season starts from the sun's
// apparent longitude and the principal moon phases, and the difference of dynamical and
// universal time of any year. Julian Days are days; angles radians.

namespace astro {

// Dynamical minus universal time in seconds for a decimal year (2024.5 is mid-2024).
double DeltaTOfYear(double Year);
// The sun's apparent geocentric ecliptic longitude of date at JDE (dynamical time), [0, 2π).
double ApparentSunLongitude(double JDE);
// The JDE at which the sun's apparent longitude reaches Season × 90° (0 spring ... 3 winter)
// in the Gregorian Year.
double SeasonStartJDE(int Year, int Season);
// The JDE of the principal moon phase number k: k an integer for a new moon, plus 0.25 for
// the first quarter, 0.5 for the full moon, 0.75 for the last quarter; k = 0 is the new moon
// of 6 January 2000.
double MoonPhaseJDE(double k);

}  // namespace astro
