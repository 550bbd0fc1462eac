#include "astro/astrotime.h"

#include "platform/datetime.h"

#include <cmath>

namespace astro {

double FloatMod(double x, double y)
{
    return x - y * std::trunc(x / y);
}

double NormalizeAngle(double x)
{
    // Adds 2π until x > 0, one rounded addition after the other. For large |x| the additions
    // that stay within one binade all round by the same amount (after a tie has once rounded to
    // even), so such a run is taken in one exact integer step: same bits, without thousands of
    // iterations for the moon's longitudes of past centuries.
    if (!std::isfinite(x))
        return NaN;
    while (x <= 0) {
        x += TwoPi;
        if (x > 0 || x > -64)
            continue;
        const int k = std::ilogb(x);                 // |x| in [2^k, 2^(k+1)), k >= 6
        const double u = std::ldexp(1.0, k - 52);    // spacing of doubles there
        const int64_t A = int64_t(-x / u);           // |x| = A u, A in [2^52, 2^53)
        const double cu = TwoPi / u;                 // exact: u is a power of two
        const int64_t Q = int64_t(std::floor(cu));
        const double rest = cu - double(Q);          // 2π = (Q + rest) u, rest in [0, 1)
        int64_t d = rest < 0.5 ? Q : Q + 1;          // units of u gained per addition
        if (rest == 0.5) {
            if (A & 1)
                continue;                            // the next addition rounds to even
            d = Q + (Q & 1);
        }
        // An addition stays in the binade while |x| - 2π >= 2^k.
        const int64_t room = A - (int64_t(1) << 52) - (Q + (rest > 0 ? 1 : 0));
        if (room < 0)
            continue;
        const int64_t n = room / d + 1;
        x = -double(A - n * d) * u;
    }
    return FloatMod(x, TwoPi);
}

double JulianDay(uint16_t Day, uint16_t Month, uint16_t Year)
{
    // Meeus, Astronomical Algorithms, ch. 7, with the Gregorian correction always applied.
    double y = Year;
    double m = Month;
    if (Month <= 2) {
        y -= 1;
        m += 12;
    }
    return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + Day + 2
        - std::floor(y / 100) + std::floor(y / 400) - 1524.5;
}

namespace {

// Julian centuries since J2000 of the 0h UT preceding JD.
double CenturiesAtMidnight(double JD)
{
    const double jd0 = std::floor(JD - 0.5) + 0.5;
    return (jd0 - 2451545) / 36525;
}

double SiderealAtMidnight(double T)
{
    return 6.697374558 + T * (2400.051336 + T * 0.000025862);
}

}  // namespace

double SiderealTimeGreenwich(double JD)
{
    const double T = CenturiesAtMidnight(JD);
    const double x = JD - 0.5;
    const double ut = (x - std::floor(x)) * 24;
    return FloatMod(SiderealAtMidnight(T) + 1.002737909 * ut, 24);
}

double SiderealToUniversal(double JD, double GMST)
{
    const double T = CenturiesAtMidnight(JD);
    return (GMST - FloatMod(SiderealAtMidnight(T), 24)) * 0.9972695663;
}

double LocalSiderealTime(double GMST, double Lon)
{
    return FloatMod(Lon * RadToDeg / 15 + GMST, 24);
}

double EquationOfTime(double JD)
{
    // Meeus, ch. 28 (Smart's series), with the mean longitude of VSOP87 to fifth order.
    const double T = (JD - 2451545) / 36525;
    const double eps = (23.439291 - 0.0013 * T) / RadToDeg;
    const double M = (357.05291 + T * (35999.0503 + T * (-0.0001559 + T * -0.00000048))) / RadToDeg;
    const double e = 0.01670617 + T * (-0.000042037 + T * -0.0000001236);
    const double t2 = std::tan(eps / 2);
    const double y = t2 * t2;
    const double tau = T / 10;
    const double L0 = (280.46644567
                          + tau * (360007.6982779
                              + tau * (0.03032 + tau * (0.000020027638140634075 + tau * 0.00006536374926465782))))
        / RadToDeg;
    const double sinM = std::sin(M);
    return 229.1831180523293
        * (y * std::sin(2 * L0) - 2 * e * sinM
            + y * (4 * e * sinM * std::cos(2 * L0) - (y / 2) * std::sin(4 * L0)));
}

double DefaultDeltaT()
{
    // Espenak and Meeus's polynomial for 2005 ... 2050.
    const dt::TYmd today = dt::DecodeDate(dt::Now());
    const double t = today.Year + (today.Month - 0.5) / 12 - 2000;
    return 62.92 + t * (0.32217 + t * 0.005589);
}

}  // namespace astro
