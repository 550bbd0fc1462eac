#pragma once

// Coordinates and low-precision positions of the sun and the moon. Angles are radians,
// distances km, Julian Days days. Ecliptic and equatorial coordinates are of date; longitudes
// are east positive; azimuth counts from north through east.

#include "astro/astrotime.h"

namespace astro {

// The one working record: a body's position, the observer's position or a rise/set result.
// Fields a computation does not fill stay 0; times that do not occur are NaN.
struct TAstroRecord {
    bool NoEvent = false;      // rise/set: the body does not reach the asked altitude
    double Lat = 0;            // body: ecliptic latitude; observer: geographic latitude
    double Lon = 0;            // body: ecliptic longitude [0, 2π); observer: longitude
    double RA = 0;             // right ascension [0, 2π) (moon with observer: topocentric)
    double Dec = 0;            // declination (moon with observer: topocentric)
    double Az = 0;             // azimuth [0, 2π)
    double Alt = 0;            // true altitude, no refraction
    double Radius = 0;         // observer: distance from the Earth's centre, km
    double Distance = 0;       // body: distance from the Earth's centre, km
    double RiseTime = 0;       // rise/set: hours
    double TransitTime = 0;    // rise/set: hours
    double SetTime = 0;        // rise/set: hours
    double X = 0, Y = 0, Z = 0; // cartesian equatorial, km; observer's rotated by sidereal time
    double TopoDistance = 0;   // moon: distance from the observer, km
    double TopoDec = 0;        // moon: topocentric declination
    double TopoRA = 0;         // moon: topocentric right ascension [0, 2π)
    double MeanAnomaly = 0;    // sun: mean anomaly, not reduced
    double Diameter = 0;       // apparent angular diameter
    double Parallax = 0;       // horizontal parallax
    double OrbitLon = 0;       // moon: true orbital longitude, not reduced
    double GeoRA = 0;          // moon: geocentric right ascension before the topocentric step
    double GeoDec = 0;         // moon: geocentric declination before the topocentric step
    double Age = 0;            // moon: elongation from the sun [0, 2π)
    double Illumination = 0;   // moon: illuminated fraction 0 ... 1
    int PhaseIndex = 0;        // moon: 0 ... 8, 8 being a new moon reached from the waning side
    double CivilDawn = 0, CivilDusk = 0;       // sun, rise/set: local hours or NaN
    double NauticalDawn = 0, NauticalDusk = 0; // sun, rise/set: local hours or NaN
    double AstroDawn = 0, AstroDusk = 0;       // sun, rise/set: local hours or NaN
};

inline constexpr double EarthRadius = 6378.137;               // km, equatorial
inline constexpr double EarthAxisRatio = 0.9966471893352525;  // 1 - flattening
inline constexpr double AstronomicalUnit = 149598500;         // km
inline constexpr double MoonMeanDistance = 384401;            // km

// Fills RA and Dec from the ecliptic Lat and Lon, with the obliquity of date JD.
void EclipticToEquatorial(TAstroRecord &Rec, double JD);
// Fills Az and Alt from RA and Dec for latitude Lat and local sidereal time LST (radians).
// JD is not used.
void EquatorialToHorizontal(TAstroRecord &Rec, double JD, double Lat, double LST);
// Clears Rec and fills X, Y, Z.
void SphericalToCartesian(TAstroRecord &Rec, double Lon, double Lat, double R);
// Observer on the reference ellipsoid at Height km; X, Y, Z rotated by GMST (hours). Lat and
// Lon keep the geographic values, Radius is the distance from the Earth's centre.
void ObserverPosition(TAstroRecord &Rec, double Lon, double Lat, double Height, double GMST);
// Fills the body's TopoDistance, TopoDec and TopoRA; LST in radians.
void GeocentricToTopocentric(const TAstroRecord &Observer, TAstroRecord &Body, double LST);

// The sun at JD (dynamical time). Az and Alt only when neither Lat nor LST (radians) is NaN.
void ComputeSun(TAstroRecord &Sun, double JD, double Lat, double LST);
// The moon at JD (dynamical time); Sun must come from ComputeSun for the same JD. With an
// observer and LST (radians) not NaN, RA and Dec become topocentric (the geocentric values
// are kept in GeoRA and GeoDec) and Az and Alt are filled; otherwise they stay 0.
void ComputeMoon(const TAstroRecord &Sun, const TAstroRecord *Observer, TAstroRecord &Moon,
                 double JD, double LST);

// The moon at JD (dynamical time) after the main terms of Meeus' lunar theory, to about
// 0.003°: geocentric Lon, Lat, RA, Dec, Distance, Parallax and Diameter; the rest stays 0.
void ComputeMoonAccurate(TAstroRecord &Moon, double JD);

// The moon's elongation from the sun [0, 2π) at JD (dynamical time): the Age of ComputeMoon,
// bit for bit, without the rest of the position.
double MoonElongation(double JD);
// 0 ... 8 from an elongation in [0, 2π): even within a day of a principal phase (0 new, 2 first
// quarter, 4 full, 6 last quarter, 8 new again), odd in between.
int PhaseIndexOfAge(double Age);

// Atmospheric refraction in degrees for a true altitude Alt in radians; 0 below -2° and from
// 90° on.
double Refraction(double Alt);

}  // namespace astro
