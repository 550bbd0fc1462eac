#include "astro/sunmoon.h"

#include <cmath>

// Sun and moon after Duffett-Smith, Practical Astronomy with your Calculator (elements of the
// epoch 1990 January 0.0); observer and topocentric step after Meeus, Astronomical
// Algorithms, ch. 11 and 40.

namespace astro {

namespace {

constexpr double ElementEpoch = 2447891.5;
constexpr double J2000 = 2451545.0;

// The orbital steps shared by the full positions and MoonElongation, so that both round alike.
struct TSunOrbit {
    double M;    // mean anomaly, not reduced
    double nu;   // true anomaly
    double Lon;  // ecliptic longitude [0, 2π)
};

TSunOrbit SunOrbit(double JD)
{
    const double D = JD - ElementEpoch;
    // 360°/365.242191 a day; longitude at epoch 279.403303°, of perigee 282.768422°.
    const double M = D * 0.017202791632524146 + 4.876507578297351 - 4.935239984568769;
    const double nu = M + 0.033426 * std::sin(M);
    return {M, nu, NormalizeAngle(nu + 4.935239984568769)};
}

struct TMoonOrbit {
    double sinMs;  // sine of the sun's mean anomaly
    double Mm1;    // corrected mean anomaly
    double Ec;     // equation of the centre
    double l2;     // true orbital longitude, not reduced
};

TMoonOrbit MoonOrbit(double D, double Ls, double Ms)
{
    const double l = 0.22997150421858628 * D + 5.556284436750021;
    const double Mm = l - 0.0019443683452210149 * D - 0.6342598060246726;
    const double Ev = 0.022233749341155764 * std::sin(2 * (l - Ls) - Mm);
    const double sinMs = std::sin(Ms);
    const double Ae = 0.0032428217502054645 * sinMs;
    const double A3 = 0.006457718232379019 * sinMs;
    const double Mm1 = Mm + Ev - Ae - A3;
    const double Ec = 0.10975677534091541 * std::sin(Mm1);
    const double A4 = 0.0037350045992678655 * std::sin(2 * Mm1);
    const double l1 = l + Ev + Ec - Ae + A4;
    const double V = 0.011489502465878671 * std::sin(2 * (l1 - Ls));
    return {sinMs, Mm1, Ec, l1 + V};
}

}  // namespace

double MoonElongation(double JD)
{
    const TSunOrbit sun = SunOrbit(JD);
    const TMoonOrbit moon = MoonOrbit(JD - ElementEpoch, sun.Lon, sun.M);
    return NormalizeAngle(moon.l2 - sun.Lon);
}

int PhaseIndexOfAge(double Age)
{
    // Within a day (2π / 29.53) of a principal phase the moon counts as in that phase.
    const double q = FloatMod(Age, Pi / 2);
    if (q < 0.2127729531723531 || q > 1.3580233736225436)
        return 2 * int(std::lround(Age / (Pi / 2)));
    return 2 * int(std::floor(Age / (Pi / 2))) + 1;
}

void EclipticToEquatorial(TAstroRecord &Rec, double JD)
{
    const double T = (JD - J2000) / 36525;
    const double eps = (23.439291666666666 + T * (-46.815 + T * (-0.0006 + T * 0.00181)) / 3600) * DegToRad;
    const double sinLon = std::sin(Rec.Lon);
    Rec.RA = NormalizeAngle(std::atan2(sinLon * std::cos(eps) - std::tan(Rec.Lat) * std::sin(eps), std::cos(Rec.Lon)));
    Rec.Dec = std::asin(std::sin(Rec.Lat) * std::cos(eps) + std::cos(Rec.Lat) * std::sin(eps) * sinLon);
}

void EquatorialToHorizontal(TAstroRecord &Rec, double /*JD*/, double Lat, double LST)
{
    const double H = LST - Rec.RA;
    const double cosDec = std::cos(Rec.Dec);
    const double sinDec = std::sin(Rec.Dec);
    const double cosH = std::cos(H);
    Rec.Az = NormalizeAngle(std::atan2(-cosDec * std::sin(H), sinDec * std::cos(Lat) - cosDec * cosH * std::sin(Lat)));
    Rec.Alt = std::asin(sinDec * std::sin(Lat) + cosDec * cosH * std::cos(Lat));
}

void SphericalToCartesian(TAstroRecord &Rec, double Lon, double Lat, double R)
{
    Rec = TAstroRecord{};
    Rec.X = R * std::cos(Lat) * std::cos(Lon);
    Rec.Y = R * std::cos(Lat) * std::sin(Lon);
    Rec.Z = R * std::sin(Lat);
}

void ObserverPosition(TAstroRecord &Rec, double Lon, double Lat, double Height, double GMST)
{
    const double f2 = EarthAxisRatio * EarthAxisRatio;
    const double cosPhi = std::cos(Lat);
    const double sinPhi = std::sin(Lat);
    const double C = 1 / std::sqrt(cosPhi * cosPhi + f2 * sinPhi * sinPhi);
    const double x = EarthRadius * C + Height;
    const double z = EarthRadius * f2 * C + Height;
    const double rho = std::sqrt(x * x * cosPhi * cosPhi + z * z * sinPhi * sinPhi);
    double geoLat = std::acos(x * cosPhi / rho);
    if (Lat < 0)
        geoLat = -geoLat;
    SphericalToCartesian(Rec, Lon, geoLat, rho);
    const double theta = GMST / 24 * TwoPi;
    const double X = Rec.X;
    const double Y = Rec.Y;
    Rec.X = std::cos(theta) * X - std::sin(theta) * Y;
    Rec.Y = std::sin(theta) * X + std::cos(theta) * Y;
    Rec.Radius = rho;
    Rec.Lon = Lon;
    Rec.Lat = Lat;
}

void GeocentricToTopocentric(const TAstroRecord &Observer, TAstroRecord &Body, double LST)
{
    const double d = Body.Distance;
    const double rho = Observer.Radius;
    const double phi = Observer.Lat;
    const double X = std::cos(Body.RA) * d * std::cos(Body.Dec) - rho * std::cos(phi) * std::cos(LST);
    const double Y = std::sin(Body.RA) * d * std::cos(Body.Dec) - rho * std::cos(phi) * std::sin(LST);
    const double Z = d * std::sin(Body.Dec) - rho * std::sin(phi);
    Body.TopoDistance = std::sqrt(X * X + Y * Y + Z * Z);
    Body.TopoDec = std::asin(Z / Body.TopoDistance);
    Body.TopoRA = NormalizeAngle(std::atan2(Y, X));
}

void ComputeSun(TAstroRecord &Sun, double JD, double Lat, double LST)
{
    Sun = TAstroRecord{};
    const TSunOrbit o = SunOrbit(JD);
    const double nu = o.nu;
    Sun.MeanAnomaly = o.M;
    Sun.Lon = o.Lon;
    Sun.Lat = 0;
    const double r = (1 - 0.016713 * 0.016713) / (1 + 0.016713 * std::cos(nu));  // AU
    Sun.Diameter = 0.009304838934572329 / r;
    Sun.Distance = r * AstronomicalUnit;
    Sun.Parallax = EarthRadius / Sun.Distance;
    EclipticToEquatorial(Sun, JD);
    if (!std::isnan(Lat) && !std::isnan(LST))
        EquatorialToHorizontal(Sun, JD, Lat, LST);
}

void ComputeMoon(const TAstroRecord &Sun, const TAstroRecord *Observer, TAstroRecord &Moon,
                 double JD, double LST)
{
    const double Ls = Sun.Lon;
    const double Ms = Sun.MeanAnomaly;
    Moon = TAstroRecord{};
    const double D = JD - ElementEpoch;
    const TMoonOrbit o = MoonOrbit(D, Ls, Ms);
    const double sinMs = o.sinMs;
    const double Mm1 = o.Mm1;
    const double Ec = o.Ec;
    const double l2 = o.l2;
    const double N = 5.559050068029439 - 0.0009242199067718253 * D;
    Moon.OrbitLon = l2;
    const double N1 = N - 0.0027925268031909274 * sinMs;
    const double i = 0.08980410151894616;
    Moon.Lon = NormalizeAngle(std::atan2(std::sin(l2 - N1) * std::cos(i), std::cos(l2 - N1)) + N1);
    Moon.Lat = std::asin(std::sin(l2 - N1) * std::sin(i));
    EclipticToEquatorial(Moon, JD);
    const double rho = (1 - 0.0549 * 0.0549) / (1 + 0.0549 * std::cos(Mm1 + Ec));  // mean distances
    Moon.Diameter = 0.009042550854582622 / rho;
    Moon.Parallax = 0.016592845198710092 / rho;
    Moon.Distance = rho * MoonMeanDistance;
    if (Observer && !std::isnan(LST)) {
        GeocentricToTopocentric(*Observer, Moon, LST);
        Moon.GeoRA = Moon.RA;
        Moon.GeoDec = Moon.Dec;
        Moon.RA = Moon.TopoRA;
        Moon.Dec = Moon.TopoDec;
        EquatorialToHorizontal(Moon, JD, Observer->Lat, LST);
    }
    Moon.Age = NormalizeAngle(l2 - Ls);
    Moon.Illumination = (1 - std::cos(Moon.Age)) * 0.5;
    Moon.PhaseIndex = PhaseIndexOfAge(Moon.Age);
}

double Refraction(double Alt)
{
    // Bennett's formula (Meeus, ch. 16) solved for the true altitude by a secant iteration;
    // above 15° the simple cotangent law.
    const double a = Alt * RadToDeg;
    if (a < -2 || a >= 90)
        return 0;
    if (a > 15)
        return 4.5878 / (283 * std::tan(Alt));
    double y = a;
    double y0 = a;
    double R0 = 0;
    double R = 0;
    for (int step = 0; step < 3; ++step) {
        const double arcmin = 1 / std::tan((y + 7.31 / (y + 4.4)) * DegToRad);
        R = arcmin * 1.0053763440860215 / 60;
        const double dy = y - y0;
        const double den = R - R0 - dy;
        const double next = std::fabs(dy) <= 1e-12 || std::fabs(den) <= 1e-12 ? a + R : y - dy * (a + R - y) / den;
        y0 = y;
        R0 = R;
        y = next;
    }
    return R;
}

}  // namespace astro

namespace astro {

namespace {

// Meeus, Astronomical Algorithms, ch. 47 (the main terms of ELP-2000/82): multiples of D, M,
// M', F with the longitude (1e-6°) and distance (1e-3 km) coefficients. Terms below 0.0005° in
// longitude and 1 km in distance are left out, which keeps the longitude to about 0.003°.
struct TLunarTerm {
    signed char D, M, Mm, F;
    int Lon, Dist;
};
constexpr TLunarTerm LunarLonDist[] = {
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111}, {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},   {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},      {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},      {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},      {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},      {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},       {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},      {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},       {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},           {2, -2, -1, 0, 2048, -4950},      {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},           {4, -1, -1, 0, 1215, -3958},      {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},        {2, 1, 1, 0, -810, 2616},         {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},       {2, 2, -1, 0, -700, 2354},        {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},           {4, 0, 1, 0, 549, -1423},         {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},        {1, 0, -2, 0, -487, -1739},       {0, 0, 2, -2, 0, -4421},
    {2, 0, -1, -2, 0, 8752},
};
// Latitude coefficients, 1e-6°.
struct TLunarLatTerm {
    signed char D, M, Mm, F;
    int Lat;
};
constexpr TLunarLatTerm LunarLat[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},  {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216}, {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463}, {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828}, {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},  {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335}, {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},    {0, 0, 1, -3, 777},   {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},  {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},  {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},   {2, -2, 0, -1, 302},
};

struct TTurn {
    double c, s;  // cosine and sine of an angle
};

TTurn operator*(TTurn a, TTurn b)
{
    return {a.c * b.c - a.s * b.s, a.c * b.s + a.s * b.c};
}

// Cosine and sine of n times an angle, n = -Max ... Max, built by multiplying out: the series
// below needs some hundred of them for each position.
template <int Max>
struct TMultiples {
    TTurn p[2 * Max + 1];  // p[Max + n] for n = -Max ... Max
    explicit TMultiples(double angle)
    {
        p[Max] = {1, 0};
        p[Max + 1] = {std::cos(angle), std::sin(angle)};
        for (int n = 2; n <= Max; ++n)
            p[Max + n] = p[Max + n - 1] * p[Max + 1];
        for (int n = 1; n <= Max; ++n)
            p[Max - n] = {p[Max + n].c, -p[Max + n].s};
    }
    const TTurn &operator[](int n) const { return p[Max + n]; }
};

}  // namespace

void ComputeMoonAccurate(TAstroRecord &Moon, double JD)
{
    const double T = (JD - 2451545.0) / 36525;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    const double Lp = (218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841 - T4 / 65194000) * DegToRad;
    const double D = (297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868 - T4 / 113065000) * DegToRad;
    const double M = (357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000) * DegToRad;
    const double Mm = (134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699 - T4 / 14712000) * DegToRad;
    const double F = (93.2720950 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000 + T4 / 863310000) * DegToRad;
    const double A1 = (119.75 + 131.849 * T) * DegToRad;
    const double A2 = (53.09 + 479264.290 * T) * DegToRad;
    const double A3 = (313.45 + 481266.484 * T) * DegToRad;
    const double E = 1 - 0.002516 * T - 0.0000074 * T2;
    const double Efactor[3] = {1, E, E * E};
    // The angles reduced first, so that their multiples keep their precision.
    const TMultiples<4> d(std::remainder(D, TwoPi));
    const TMultiples<2> m(std::remainder(M, TwoPi));
    const TMultiples<4> mm(std::remainder(Mm, TwoPi));
    const TMultiples<3> f(std::remainder(F, TwoPi));
    // The products of the D and M multiples, with the eccentricity factor of the terms that
    // contain M, and of the M' and F multiples: each term is then one product.
    TTurn dm[5][5], mmf[9][7];
    for (int i = 0; i <= 4; ++i)
        for (int j = -2; j <= 2; ++j) {
            const double e = Efactor[std::abs(j)];
            const TTurn p = d[i] * m[j];
            dm[i][j + 2] = {p.c * e, p.s * e};
        }
    for (int i = -4; i <= 4; ++i)
        for (int j = -3; j <= 3; ++j)
            mmf[i + 4][j + 3] = mm[i] * f[j];
    double sl = 0, sr = 0, sb = 0;
    for (const TLunarTerm &t : LunarLonDist) {
        const TTurn arg = dm[t.D][t.M + 2] * mmf[t.Mm + 4][t.F + 3];
        sl += t.Lon * arg.s;
        sr += t.Dist * arg.c;
    }
    for (const TLunarLatTerm &t : LunarLat)
        sb += t.Lat * (dm[t.D][t.M + 2] * mmf[t.Mm + 4][t.F + 3]).s;
    // The additive terms through the same products, with the angles reduced first.
    const TTurn lp = TMultiples<1>(std::remainder(Lp, TwoPi))[1];
    const TTurn a1 = TMultiples<1>(std::remainder(A1, TwoPi))[1];
    sl += 3958 * a1.s + 1962 * (lp * f[-1]).s + 318 * std::sin(std::remainder(A2, TwoPi));
    sb += -2235 * lp.s + 382 * std::sin(std::remainder(A3, TwoPi)) + 175 * (a1 * f[-1]).s + 175 * (a1 * f[1]).s
        + 127 * (lp * mm[-1]).s - 115 * (lp * mm[1]).s;
    Moon = TAstroRecord{};
    Moon.Lon = NormalizeAngle(Lp + sl * 1e-6 * DegToRad);
    Moon.Lat = sb * 1e-6 * DegToRad;
    Moon.Distance = 385000.56 + sr / 1000;
    Moon.Parallax = std::asin(EarthRadius / Moon.Distance);
    Moon.Diameter = 0.009042550854582622 * MoonMeanDistance / Moon.Distance;
    EclipticToEquatorial(Moon, JD);
}

}  // namespace astro
