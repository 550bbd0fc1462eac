#include "astro/yearmoments.h"

#include "astro/astrotime.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

// Sun after Meeus, Astronomical Algorithms, ch. 25 (the higher-accuracy method: the Earth's
// heliocentric longitude from VSOP87D, here truncated at 1e-6 rad, the FK5 correction,
// nutation in longitude after ch. 22 and aberration), season starts found on it by Newton's
// method as in ch. 27; moon phases by the series of ch. 49. ΔT after Espenak and Meeus's
// polynomials (Five Millennium Canon of Solar Eclipses, 2006).

namespace astro {

namespace {

constexpr double J2000 = 2451545.0;
constexpr double ArcsecToRad = DegToRad / 3600;

struct TVsopTerm {
    double A, B, C;
};

// VSOP87D, Earth, heliocentric longitude of date (L0 ... L4) and radius vector (R0 ... R2).
constexpr TVsopTerm EarthL0[] = {
    {1.75347045673, 0.00000000000, 0.00000000000},
    {0.03341656456, 4.66925680417, 6283.07584999140},
    {0.00034894275, 4.62610241759, 12566.15169998280},
    {0.00003417571, 2.82886579606, 3.52311834900},
    {0.00003497056, 2.74411800971, 5753.38488489680},
    {0.00003135896, 3.62767041758, 77713.77146812050},
    {0.00002676218, 4.41808351397, 7860.41939243920},
    {0.00002342687, 6.13516237631, 3930.20969621960},
    {0.00001273166, 2.03709655772, 529.69096509460},
    {0.00001324292, 0.74246356352, 11506.76976979360},
    {0.00000901855, 2.04505443513, 26.29831979980},
    {0.00001199167, 1.10962944315, 1577.34354244780},
    {0.00000857223, 3.50849156957, 398.14900340820},
    {0.00000779786, 1.17882652114, 5223.69391980220},
    {0.00000990250, 5.23268129594, 5884.92684658320},
    {0.00000753141, 2.53339053818, 5507.55323866740},
    {0.00000505264, 4.58292563052, 18849.22754997420},
    {0.00000492379, 4.20506639861, 775.52261132400},
    {0.00000356655, 2.91954116867, 0.06731030280},
    {0.00000284125, 1.89869034186, 796.29800681640},
    {0.00000242810, 0.34481140906, 5486.77784317500},
    {0.00000317087, 5.84901952218, 11790.62908865880},
    {0.00000271039, 0.31488607649, 10977.07880469900},
    {0.00000206160, 4.80646606059, 2544.31441988340},
    {0.00000205385, 1.86947813692, 5573.14280143310},
    {0.00000202261, 2.45767795458, 6069.77675455340},
    {0.00000126184, 1.08302630210, 20.77539549240},
    {0.00000155516, 0.83306073807, 213.29909543800},
    {0.00000115132, 0.64544911683, 0.98032106820},
    {0.00000102851, 0.63599846727, 4694.00295470760},
    {0.00000101724, 4.26679821365, 7.11354700080},
    {0.00000132212, 3.41118275555, 2942.46342329160},
    {0.00000101895, 0.97569221824, 15720.83878487840},
};
constexpr TVsopTerm EarthL1[] = {
    {6283.31966747491, 0.00000000000, 0.00000000000},
    {0.00206058863, 2.67823455584, 6283.07584999140},
    {0.00004303430, 2.63512650414, 12566.15169998280},
    {0.00000425264, 1.59046980729, 3.52311834900},
    {0.00000108977, 2.96618001993, 1577.34354244780},
    {0.00000119261, 5.79557487799, 26.29831979980},
};
constexpr TVsopTerm EarthL2[] = {
    {0.00052918870, 0.00000000000, 0.00000000000},
    {0.00008719837, 1.07209665242, 6283.07584999140},
    {0.00000309125, 0.86728818832, 12566.15169998280},
};
constexpr TVsopTerm EarthL3[] = {
    {0.00000289226, 5.84384198723, 6283.07584999140},
};
constexpr TVsopTerm EarthL4[] = {
    {0.00000114084, 3.14159265359, 0.00000000000},
};
constexpr TVsopTerm EarthR0[] = {
    {1.00013988799, 0.00000000000, 0.00000000000},
    {0.01670699626, 3.09846350771, 6283.07584999140},
    {0.00013956023, 3.05524609620, 12566.15169998280},
    {0.00003083720, 5.19846674381, 77713.77146812050},
    {0.00001628461, 1.17387749012, 5753.38488489680},
    {0.00001575568, 2.84685245825, 7860.41939243920},
};
constexpr TVsopTerm EarthR1[] = {
    {0.00103018608, 1.10748969588, 6283.07584999140},
    {0.00001721238, 1.06442301418, 12566.15169998280},
};
constexpr TVsopTerm EarthR2[] = {
    {0.00004359385, 5.78455133738, 6283.07584999140},
};

template <size_t N>
double Series(const TVsopTerm (&terms)[N], double tau)
{
    double s = 0;
    for (const TVsopTerm &t : terms)
        s += t.A * std::cos(t.B + t.C * tau);
    return s;
}

double Poly(double x, std::initializer_list<double> c)
{
    double s = 0;
    for (auto it = std::rbegin(c); it != std::rend(c); ++it)
        s = s * x + *it;
    return s;
}

}  // namespace

double DeltaTOfYear(double y)
{
    const auto longTerm = [](double year) {
        const double u = (year - 1820) / 100;
        return -20 + 32 * u * u;
    };
    if (y < -500)
        return longTerm(y);
    if (y < 500)
        return Poly(y / 100, {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521});
    if (y < 1600)
        return Poly((y - 1000) / 100, {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073});
    if (y < 1700)
        return Poly(y - 1600, {120, -0.9808, -0.01532, 1 / 7129.0});
    if (y < 1800)
        return Poly(y - 1700, {8.83, 0.1603, -0.0059285, 0.00013336, -1 / 1174000.0});
    if (y < 1860)
        return Poly(y - 1800, {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272, -0.0000001699, 0.000000000875});
    if (y < 1900)
        return Poly(y - 1860, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1 / 233174.0});
    if (y < 1920)
        return Poly(y - 1900, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197});
    if (y < 1941)
        return Poly(y - 1920, {21.20, 0.84493, -0.076100, 0.0020936});
    if (y < 1961)
        return Poly(y - 1950, {29.07, 0.407, -1 / 233.0, 1 / 2547.0});
    if (y < 1986)
        return Poly(y - 1975, {45.45, 1.067, -1 / 260.0, -1 / 718.0});
    if (y < 2005)
        return Poly(y - 2000, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599});
    if (y < 2050)
        return Poly(y - 2000, {62.92, 0.32217, 0.005589});
    if (y < 2150)
        return longTerm(y) - 0.5628 * (2150 - y);
    return longTerm(y);
}

double ApparentSunLongitude(double JDE)
{
    const double tau = (JDE - J2000) / 365250;  // Julian millennia
    const double T = tau * 10;                  // Julian centuries
    const double L = Series(EarthL0, tau)
        + tau * (Series(EarthL1, tau) + tau * (Series(EarthL2, tau) + tau * (Series(EarthL3, tau) + tau * Series(EarthL4, tau))));
    const double R = Series(EarthR0, tau) + tau * (Series(EarthR1, tau) + tau * Series(EarthR2, tau));
    // Geocentric, then to the FK5 frame (-0.09033").
    double lon = L + Pi - 0.09033 * ArcsecToRad;
    // Nutation in longitude, to 0.5".
    const double omega = (125.04452 - 1934.136261 * T) * DegToRad;
    const double Ls = (280.4665 + 36000.7698 * T) * DegToRad;
    const double Lm = (218.3165 + 481267.8813 * T) * DegToRad;
    lon += (-17.20 * std::sin(omega) - 1.32 * std::sin(2 * Ls) - 0.23 * std::sin(2 * Lm) + 0.21 * std::sin(2 * omega)) * ArcsecToRad;
    // Annual aberration.
    lon -= 20.4898 / R * ArcsecToRad;
    return NormalizeAngle(lon);
}

double SeasonStartJDE(int Year, int Season)
{
    // Mean moments of the equinoxes and solstices (ch. 27, for the years 1000 ... 3000; farther
    // away still within days, which the iteration removes).
    static constexpr double mean[4][5] = {
        {2451623.80984, 365242.37404, 0.05169, -0.00411, -0.00057},
        {2451716.56767, 365241.62603, 0.00325, 0.00888, -0.00030},
        {2451810.21715, 365242.01767, -0.11575, 0.00337, 0.00078},
        {2451900.05952, 365242.74049, -0.06223, -0.00823, 0.00032},
    };
    const double Y = (Year - 2000) / 1000.0;
    const double *m = mean[Season];
    double jde = m[0] + Y * (m[1] + Y * (m[2] + Y * (m[3] + Y * m[4])));
    // Newton's method with the sun's mean motion as the slope; under 10 seconds.
    const double target = Season * Pi / 2;
    constexpr double DaysPerRadian = 365.242189 / TwoPi;
    for (int i = 0; i < 20; ++i) {
        double d = target - ApparentSunLongitude(jde);
        d -= TwoPi * std::round(d / TwoPi);
        const double step = d * DaysPerRadian;
        jde += step;
        if (std::fabs(step) < 1.0 / 86400)
            break;
    }
    return jde;
}

double MoonPhaseJDE(double k)
{
    const double T = k / 1236.85;
    const double T2 = T * T;
    const double T3 = T2 * T;
    const double T4 = T3 * T;
    double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
    const double E = 1 - 0.002516 * T - 0.0000074 * T2;
    const double E2 = E * E;
    const double M = (2.5534 + 29.10535670 * k - 0.0000014 * T2 - 0.00000011 * T3) * DegToRad;
    const double Mm = (201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4) * DegToRad;
    const double F = (160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4) * DegToRad;
    const double O = (124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3) * DegToRad;
    const double frac = k - std::floor(k);
    const int phase = int(std::lround(frac * 4)) % 4;  // 0 new, 1 first quarter, 2 full, 3 last
    using std::sin;
    double c;
    if (phase == 0 || phase == 2) {
        const bool isNew = phase == 0;
        c = (isNew ? -0.40720 : -0.40614) * sin(Mm) + (isNew ? 0.17241 : 0.17302) * E * sin(M)
            + (isNew ? 0.01608 : 0.01614) * sin(2 * Mm) + (isNew ? 0.01039 : 0.01043) * sin(2 * F)
            + (isNew ? 0.00739 : 0.00734) * E * sin(Mm - M) - (isNew ? 0.00514 : 0.00515) * E * sin(Mm + M)
            + (isNew ? 0.00208 : 0.00209) * E2 * sin(2 * M) - 0.00111 * sin(Mm - 2 * F) - 0.00057 * sin(Mm + 2 * F)
            + 0.00056 * E * sin(2 * Mm + M) - 0.00042 * sin(3 * Mm) + 0.00042 * E * sin(M + 2 * F)
            + 0.00038 * E * sin(M - 2 * F) - 0.00024 * E * sin(2 * Mm - M) - 0.00017 * sin(O)
            - 0.00007 * sin(Mm + 2 * M) + 0.00004 * sin(2 * Mm - 2 * F) + 0.00004 * sin(3 * M)
            + 0.00003 * sin(Mm + M - 2 * F) + 0.00003 * sin(2 * Mm + 2 * F) - 0.00003 * sin(Mm + M + 2 * F)
            + 0.00003 * sin(Mm - M + 2 * F) - 0.00002 * sin(Mm - M - 2 * F) - 0.00002 * sin(3 * Mm + M)
            + 0.00002 * sin(4 * Mm);
    } else {
        c = -0.62801 * sin(Mm) + 0.17172 * E * sin(M) - 0.01183 * E * sin(Mm + M) + 0.00862 * sin(2 * Mm)
            + 0.00804 * sin(2 * F) + 0.00454 * E * sin(Mm - M) + 0.00204 * E2 * sin(2 * M)
            - 0.00180 * sin(Mm - 2 * F) - 0.00070 * sin(Mm + 2 * F) - 0.00040 * sin(3 * Mm)
            - 0.00034 * E * sin(2 * Mm - M) + 0.00032 * E * sin(M + 2 * F) + 0.00032 * E * sin(M - 2 * F)
            - 0.00028 * E2 * sin(Mm + 2 * M) + 0.00027 * E * sin(2 * Mm + M) - 0.00017 * sin(O)
            - 0.00005 * sin(Mm - M - 2 * F) + 0.00004 * sin(2 * Mm + 2 * F) - 0.00004 * sin(Mm + M + 2 * F)
            + 0.00004 * sin(Mm - 2 * M) + 0.00003 * sin(Mm + M - 2 * F) + 0.00003 * sin(3 * M)
            + 0.00002 * sin(2 * Mm - 2 * F) + 0.00002 * sin(Mm - M + 2 * F) - 0.00002 * sin(3 * Mm + M);
        const double W = 0.00306 - 0.00038 * E * std::cos(M) + 0.00026 * std::cos(Mm) - 0.00002 * std::cos(Mm - M)
            + 0.00002 * std::cos(Mm + M) + 0.00002 * std::cos(2 * F);
        c += phase == 1 ? W : -W;
    }
    // Planetary arguments.
    static constexpr double A[14][3] = {
        {299.77, 0.107408, 0.000325}, {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
        {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
        {207.14, 2.453732, 0.000060}, {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
        {207.19, 0.121824, 0.000042}, {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
        {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
    };
    double p = 0;
    for (int i = 0; i < 14; ++i) {
        double arg = A[i][0] + A[i][1] * k;
        if (i == 0)
            arg -= 0.009173 * T2;
        p += A[i][2] * sin(arg * DegToRad);
    }
    return jde + c + p;
}

}  // namespace astro
