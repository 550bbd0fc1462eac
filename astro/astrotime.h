#pragma once

// Time scales of the astronomy: Julian Day, sidereal time, equation of time and the default
// difference between dynamical and universal time. Angles are radians, times of day hours,
// Julian Days days. No function keeps state; NaN arguments give NaN results.

#include <cstdint>
#include <limits>

namespace astro {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Pi = 3.141592653589793;
inline constexpr double TwoPi = 2 * Pi;
// Used as literal factors everywhere, so that every step rounds the same way.
inline constexpr double DegToRad = 0.017453292519943295;
inline constexpr double RadToDeg = 57.29577951308232;

// x - y * trunc(x / y): the result keeps the sign of x (FloatMod(-5.5, 24) = -5.5).
double FloatMod(double x, double y);
// An angle in radians reduced to [0, 2π); 0 and 2π both give 0.
double NormalizeAngle(double x);

// Julian Day at 0h UT of a date of the proleptic Gregorian calendar (also before 1582).
double JulianDay(uint16_t Day, uint16_t Month, uint16_t Year);
// Greenwich mean sidereal time in hours at a moment given as Julian Day (UT). The remainder
// keeps its sign: the result lies in (-24, 24) and is negative for most dates before 2000.
double SiderealTimeGreenwich(double JD);
// Hours of UT after 0h of the UT day containing JD at which Greenwich mean sidereal time is
// GMST (hours). Not reduced: may lie outside 0 ... 24.
double SiderealToUniversal(double JD, double GMST);
// Local mean sidereal time in hours, (-24, 24); Lon in radians, east positive.
double LocalSiderealTime(double GMST, double Lon);
// Equation of time (apparent minus mean solar time) in minutes at Julian Day JD.
double EquationOfTime(double JD);
// Dynamical minus universal time in seconds, from a quadratic fit evaluated for the month of
// today's date as the injectable clock (dt::Now) gives it, not for the date being computed.
double DefaultDeltaT();

}  // namespace astro
