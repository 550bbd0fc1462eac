#include "astro/riseset.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Two-position method after Duffett-Smith, Practical Astronomy with your Calculator; the moon's
// events are then refined on its position after Meeus, Astronomical Algorithms, ch. 47.

namespace astro {

namespace {

constexpr double HoursPerRadian = 3.819718634205488;  // 12/π
constexpr double SiderealToSolar = 0.9972695663;

}  // namespace

double LocalHours(double v)
{
    const double r = FloatMod(v, 24);
    return r < 0 ? r + 24 : r;
}

void HourAngleEvents(const TAstroRecord &Body, TAstroRecord &Result, double Lon, double Lat,
                     double Altitude)
{
    Result = TAstroRecord{};
    const double h0 = std::isnan(Altitude) ? 0 : Altitude;
    const double c = (std::sin(h0) - std::sin(Lat) * std::sin(Body.Dec)) / (std::cos(Lat) * std::cos(Body.Dec));
    if (std::fabs(c) > 1) {
        Result.NoEvent = true;
        return;
    }
    const double H = std::acos(c);
    Result.TransitTime = FloatMod((Body.RA - Lon) * HoursPerRadian, 24);
    Result.RiseTime = FloatMod((Body.RA - H - Lon) * HoursPerRadian + 24, 24);
    Result.SetTime = FloatMod((Body.RA + H - Lon) * HoursPerRadian, 24);
}

double InterpolateSidereal(double G0, double V1, double V2, double Interval)
{
    return (24.07 * Interval * V1 - (V2 - V1) * G0) / (24.07 * Interval + V1 - V2);
}

void RiseSetTransit(const TAstroRecord &P1, const TAstroRecord &P2, TAstroRecord &Result,
                    double JD0, double Lon, double Lat, double Interval, double Altitude)
{
    Result = TAstroRecord{};
    const double h0 = std::isnan(Altitude) ? 0 : Altitude;
    const double x = std::fabs(h0) <= 1e-12 ? 0.5 * P1.Diameter - P1.Parallax + 0.009890199094634533 : 0;

    TAstroRecord E1, E2;
    HourAngleEvents(P1, E1, Lon, Lat, h0);
    HourAngleEvents(P2, E2, Lon, Lat, h0);
    if (E1.NoEvent || E2.NoEvent) {
        Result.NoEvent = true;
        Result.RiseTime = Result.TransitTime = Result.SetTime = NaN;
        return;
    }
    double V1[3] = {E1.TransitTime, E1.RiseTime, E1.SetTime};
    double V2[3] = {E2.TransitTime, E2.RiseTime, E2.SetTime};
    for (int k = 0; k < 3; ++k)
        if (V1[k] > V2[k] && V1[k] - V2[k] > 18)
            V2[k] += 24;

    double G0 = SiderealTimeGreenwich(JD0);
    double T0 = G0 - Lon * RadToDeg / 15 * 1.002738;
    // G0 moves to T0's branch with it, or every event would be interpolated a sidereal day
    // late; the day is taken off again after the conversion to UT.
    double dayOff = 0;
    if (T0 < 0) {
        T0 += 24;
        G0 += 24;
        dayOff = 24 * SiderealToSolar;
    }
    // West of Greenwich T0 may pass 24, and east of it a negative sidereal time (the remainder
    // keeps its sign) may lie below the raised T0: either needs a second day, or the event
    // would be the previous local day's.
    for (int k = 0; k < 3; ++k)
        for (int days = 0; days < 3 && V1[k] < T0; ++days) {
            V1[k] += 24;
            V2[k] += 24;
        }

    // With a given altitude there is no vertical correction, and the arccos below may have no
    // value at high latitudes.
    double dt = 0;
    if (x != 0) {
        const double decM = (P1.Dec + P2.Dec) / 2;
        const double psi = std::acos(std::sin(Lat) / std::cos(decM));
        const double y = std::asin(std::sin(x) / std::sin(psi));
        dt = 13750.987083139757 * y / std::cos(decM) / 3600;
    }

    Result.TransitTime = SiderealToUniversal(JD0, InterpolateSidereal(G0, V1[0], V2[0], Interval)) - dayOff;
    Result.RiseTime = SiderealToUniversal(JD0, InterpolateSidereal(G0, V1[1], V2[1], Interval) - dt) - dayOff;
    Result.SetTime = SiderealToUniversal(JD0, InterpolateSidereal(G0, V1[2], V2[2], Interval) + dt) - dayOff;
}

namespace {

// The two-position estimate's correction for the limb and refraction is a small-angle one
// that parts from the truth where the sun meets the horizon at a shallow angle (Reykjavík in
// June: over two minutes). Each rise and set is found again from the sun's position at the
// estimate, with the exact hour angle of its upper limb 34' below the horizon.
double RefineSunEvent(double JD0, double t, bool rise, double DeltaT, double Lon, double Lat)
{
    if (std::isnan(t))
        return t;
    for (int i = 0; i < 3; ++i) {
        const double jd = JD0 + t / 24;
        TAstroRecord S;
        ComputeSun(S, jd + DeltaT / 86400, NaN, NaN);
        const double h0 = -(0.5 * S.Diameter - S.Parallax + 0.009890199094634533);
        const double c = (std::sin(h0) - std::sin(Lat) * std::sin(S.Dec)) / (std::cos(Lat) * std::cos(S.Dec));
        if (std::fabs(c) > 1)
            return t;
        const double target = (rise ? -1 : 1) * std::acos(c) * HoursPerRadian;
        const double now = LocalSiderealTime(SiderealTimeGreenwich(jd), Lon) - S.RA * HoursPerRadian;
        const double step = std::remainder(target - now, 24) * SiderealToSolar;
        t += step;
        if (std::fabs(step) < 1e-5)
            break;
    }
    return t;
}

}  // namespace

void SunRiseSet(double Zone, bool Recursive, TAstroRecord &Result, double JD, double DeltaT,
                double Lon, double Lat)
{
    const double JD0 = std::floor(JD - 0.5) + 0.5;
    TAstroRecord P1, P2;
    ComputeSun(P1, JD0 + DeltaT / 86400, NaN, NaN);
    ComputeSun(P2, JD0 + 1 + DeltaT / 86400, NaN, NaN);
    RiseSetTransit(P1, P2, Result, JD0, Lon, Lat, 1, NaN);
    Result.RiseTime = RefineSunEvent(JD0, Result.RiseTime, true, DeltaT, Lon, Lat);
    Result.SetTime = RefineSunEvent(JD0, Result.SetTime, false, DeltaT, Lon, Lat);
    if (Recursive)
        return;

    // A refined rise or set may cross into the neighbouring day (a midnight sunset in June at
    // 64° N); the local day takes the one of the three UT days' events that lies in it.
    const auto inLocalDay = [Zone](double t) { return t >= -Zone && t < 24 - Zone; };
    TAstroRecord around[2];
    bool computed = false;
    for (double TAstroRecord::*field : {&TAstroRecord::RiseTime, &TAstroRecord::SetTime}) {
        if (!std::isnan(Result.*field) && inLocalDay(Result.*field))
            continue;
        if (!computed) {
            SunRiseSet(Zone, true, around[0], JD - 1, DeltaT, Lon, Lat);
            SunRiseSet(Zone, true, around[1], JD + 1, DeltaT, Lon, Lat);
            computed = true;
        }
        double found = NaN;
        for (const double t : {around[0].*field - 24, around[1].*field + 24})
            if (!std::isnan(t) && inLocalDay(t))
                found = t;
        Result.*field = found;
    }

    double *times[3] = {&Result.RiseTime, &Result.TransitTime, &Result.SetTime};
    // The neighbouring UT day supplies events that the zone shift pushes out of the local day.
    if (Zone > 0) {
        const double limit = 24 - Zone;
        bool any = false;
        for (double *t : times)
            any = any || *t >= limit;
        if (any) {
            TAstroRecord N;
            SunRiseSet(Zone, true, N, JD + 1, DeltaT, Lon, Lat);
            const double next[3] = {N.RiseTime, N.TransitTime, N.SetTime};
            for (int k = 0; k < 3; ++k)
                if (*times[k] >= limit)
                    *times[k] = next[k];
        }
    } else if (Zone < 0) {
        const double limit = -Zone;
        bool any = false;
        for (double *t : times)
            any = any || *t < limit;
        if (any) {
            TAstroRecord P;
            SunRiseSet(Zone, true, P, JD - 1, DeltaT, Lon, Lat);
            const double prev[3] = {P.RiseTime, P.TransitTime, P.SetTime};
            for (int k = 0; k < 3; ++k)
                if (*times[k] < limit)
                    *times[k] = prev[k];
        }
    }
    for (double *t : times)
        *t = LocalHours(Zone + *t);

    struct Twilight {
        double altitude;
        double TAstroRecord::*dawn;
        double TAstroRecord::*dusk;
    };
    static constexpr Twilight twilights[3] = {
        {CivilTwilightAltitude, &TAstroRecord::CivilDawn, &TAstroRecord::CivilDusk},
        {NauticalTwilightAltitude, &TAstroRecord::NauticalDawn, &TAstroRecord::NauticalDusk},
        {AstronomicalTwilightAltitude, &TAstroRecord::AstroDawn, &TAstroRecord::AstroDusk},
    };
    for (const Twilight &tw : twilights) {
        TAstroRecord T;
        RiseSetTransit(P1, P2, T, JD0, Lon, Lat, 1, tw.altitude);
        if (T.NoEvent) {
            Result.*tw.dawn = NaN;
            Result.*tw.dusk = NaN;
        } else {
            Result.*tw.dawn = LocalHours(Zone + T.RiseTime);
            Result.*tw.dusk = LocalHours(Zone + T.SetTime);
        }
    }
}

namespace {

void MoonAt(TAstroRecord &Moon, double JD)
{
    TAstroRecord Sun;
    ComputeSun(Sun, JD, NaN, NaN);
    ComputeMoon(Sun, nullptr, Moon, JD, NaN);
}

enum TMoonEvent { meTransit, meRise, meSet };

// The geocentric altitude of the moon's centre when its upper limb touches the horizon with
// 34' of refraction, as the vertical correction of RiseSetTransit has it.
double MoonHorizon(const TAstroRecord &Moon)
{
    return Moon.Parallax - 0.5 * Moon.Diameter - 0.009890199094634533;
}

// How far the moon stands above its horizon at UT hours t after JD0, as the difference of the
// sines of the altitudes: positive while it is up.
double MoonAboveHorizon(double JD0, double t, double DeltaT, double Lon, double Lat)
{
    TAstroRecord M;
    ComputeMoonAccurate(M, JD0 + t / 24 + DeltaT / 86400);
    const double lst = (SiderealTimeGreenwich(JD0 + t / 24) + Lon * RadToDeg / 15) / HoursPerRadian;
    const double sinAlt = std::sin(M.Dec) * std::sin(Lat) + std::cos(M.Dec) * std::cos(lst - M.RA) * std::cos(Lat);
    return sinAlt - std::sin(MoonHorizon(M));
}

// Sidereal hours, wrapped into [-12, 12), that the Earth still has to turn from UT hours t
// after JD0 until the moon, in its position at t, reaches the event; NaN when that position
// does not reach the horizon. With dHdDec, also how fast the event's hour angle changes with
// the declination there.
double MoonEventOffset(double JD0, double t, TMoonEvent kind, double DeltaT, double Lon, double Lat,
                       double *dHdDec = nullptr)
{
    TAstroRecord M;
    ComputeMoonAccurate(M, JD0 + t / 24 + DeltaT / 86400);
    double H = 0;
    if (dHdDec)
        *dHdDec = 0;
    if (kind != meTransit) {
        const double sinH0 = std::sin(MoonHorizon(M));
        const double cosDec = std::cos(M.Dec);
        const double c = (sinH0 - std::sin(Lat) * std::sin(M.Dec)) / (std::cos(Lat) * cosDec);
        if (std::fabs(c) > 1)
            return NaN;
        H = kind == meRise ? -std::acos(c) : std::acos(c);
        if (dHdDec) {
            const double dc = (sinH0 * std::sin(M.Dec) - std::sin(Lat)) / (std::cos(Lat) * cosDec * cosDec);
            const double sinH = std::sqrt(std::max(0.0, 1 - c * c));
            *dHdDec = sinH > 1e-9 ? (kind == meRise ? dc : -dc) / sinH : INFINITY;
        }
    }
    const double lst = SiderealTimeGreenwich(JD0 + t / 24) + Lon * RadToDeg / 15;
    const double d = (M.RA + H) * HoursPerRadian - lst;
    return d - 24 * std::floor(d / 24 + 0.5);
}

constexpr double HalfMinute = 0.5 / 60;  // hours

// Whether the moon passes the horizon the way of the event between two of its heights.
bool Crosses(TMoonEvent kind, double from, double to)
{
    return kind == meRise ? from <= 0 && to > 0 : from > 0 && to <= 0;
}

// The crossing of the horizon between UT hours a and b, where the heights fa and fb differ in
// sign, by regula falsi with the Illinois halving, until the bracket is under half a minute.
double FindCrossing(double JD0, double a, double fa, double b, double fb, double DeltaT, double Lon, double Lat)
{
    for (int i = 0; i < 40 && std::fabs(b - a) >= HalfMinute; ++i) {
        const double c = b - fb * (b - a) / (fb - fa);
        const double fc = MoonAboveHorizon(JD0, c, DeltaT, Lon, Lat);
        if ((fc > 0) != (fb > 0)) {
            a = b;
            fa = fb;
        } else {
            fa /= 2;
        }
        b = c;
        fb = fc;
    }
    return (a + b) / 2;
}

// The moon's motion in right ascension and declination, radians per hour, as the two
// positions of a day show it.
struct TMoonRates {
    double RA = 0, Dec = 0;
};

// The event again, from the moon's position at the estimate: one Newton step on the hour angle
// still to go, with the moon's motion for its slope, where that motion changes the event
// little; otherwise the secant method, until a step is under half a minute.
double RefineMoonEvent(double JD0, double t, TMoonEvent kind, double DeltaT, double Lon, double Lat,
                       const TMoonRates &rates)
{
    if (std::isnan(t))
        return t;
    double x0 = t;
    double dHdDec = 0;
    double g0 = MoonEventOffset(JD0, x0, kind, DeltaT, Lon, Lat, &dHdDec);
    if (!std::isnan(g0)) {
        // Sidereal hours per UT hour by which the event itself moves, and the Newton step. The
        // slope is known to a fraction of that drift, so the step is taken as it is while the
        // drift over it stays under half a minute.
        const double drift = (rates.RA + dHdDec * rates.Dec) * HoursPerRadian;
        const double driftSize = (std::fabs(rates.RA) + std::fabs(dHdDec * rates.Dec)) * HoursPerRadian;
        if (driftSize < 0.1 && std::fabs(g0) < 0.25 && driftSize * std::fabs(g0) < HalfMinute)
            return x0 - g0 / (drift - 1 / SiderealToSolar);
        double x1 = x0 + g0 * SiderealToSolar;
        for (int i = 0; i < 12; ++i) {
            const double g1 = MoonEventOffset(JD0, x1, kind, DeltaT, Lon, Lat);
            if (std::isnan(g1) || std::fabs(x1 - t) > 3)
                break;
            const double slope = (g1 - g0) / (x1 - x0);
            const double x2 = slope < -0.1 ? x1 - g1 / slope : x1 + g1 * SiderealToSolar;
            // The step still to go is that small: taken without another position.
            if (std::fabs(x2 - x1) < HalfMinute)
                return x2;
            x0 = x1;
            g0 = g1;
            x1 = x2;
        }
    }
    return kind == meTransit ? t : NaN;
}

// The moon's upper culmination nearest UT hours t after JD0. The hour angle to go shrinks to
// a thirtieth at each step, as the moon moves a thirtieth of the Earth's turn.
double MoonCulminationNear(double JD0, double t, double DeltaT, double Lon, double Lat)
{
    for (int i = 0; i < 8; ++i) {
        const double step = MoonEventOffset(JD0, t, meTransit, DeltaT, Lon, Lat) * SiderealToSolar;
        t += step;
        if (std::fabs(step) < HalfMinute)
            break;
    }
    return t;
}

// The moon's rise or set within UT hours [From, To) after JD0, looked for between its
// culminations, where its altitude climbs or sinks steadily: an event the estimates missed, or
// NaN when the moon stays on one side of the horizon there. The culminations and the heights
// there are worked out once for both kinds.
class TCulminationSearch {
public:
    TCulminationSearch(double JD0, double From, double To, double DeltaT, double Lon, double Lat)
        : FJD0(JD0), FFrom(From), FTo(To), FDeltaT(DeltaT), FLon(Lon), FLat(Lat)
    {
    }

    double Upper()
    {
        if (std::isnan(FUpper))
            FUpper = MoonCulminationNear(FJD0, (FFrom + FTo) / 2, FDeltaT, FLon, FLat);
        return FUpper;
    }

    double Crossing(TMoonEvent kind)
    {
        // The culminations, alternately lower and upper, from the last one before From.
        int i = -3;
        while (At(i + 1) <= FFrom)
            ++i;
        for (; i < 3 && At(i) < FTo; ++i) {
            const double fa = Height(i), fb = Height(i + 1);
            if (Crosses(kind, fa, fb)) {
                const double t = FindCrossing(FJD0, At(i), fa, At(i + 1), fb, FDeltaT, FLon, FLat);
                if (t >= FFrom && t < FTo)
                    return t;
            }
        }
        return NaN;
    }

private:
    static constexpr double HalfLunarDay = 12.42;  // hours from one culmination to the other

    double At(int i) { return Upper() + i * HalfLunarDay; }
    double Height(int i)
    {
        double &h = FHeights[i + 3];
        if (std::isnan(h))
            h = MoonAboveHorizon(FJD0, At(i), FDeltaT, FLon, FLat);
        return h;
    }

    double FJD0, FFrom, FTo, FDeltaT, FLon, FLat;
    double FUpper = NaN;
    double FHeights[7] = {NaN, NaN, NaN, NaN, NaN, NaN, NaN};
};

}  // namespace

void MoonRiseSet(double Zone, bool Recursive, TAstroRecord &Result, double JD, double DeltaT,
                 double Lon, double Lat)
{
    const double JD0 = std::floor(JD - 0.5) + 0.5;
    TAstroRecord P1, P2;
    MoonAt(P1, JD0 + DeltaT / 86400);
    MoonAt(P2, JD0 + 0.5 + DeltaT / 86400);
    RiseSetTransit(P1, P2, Result, JD0, Lon, Lat, 0.5, NaN);
    // Near the polar circle one of the two positions may stay above or below the horizon all
    // day while the moon still crosses it in between: the other one gives the first estimate.
    if (Result.NoEvent) {
        TAstroRecord One;
        RiseSetTransit(P1, P1, One, JD0, Lon, Lat, 0.5, NaN);
        if (One.NoEvent)
            RiseSetTransit(P2, P2, One, JD0, Lon, Lat, 0.5, NaN);
        if (!One.NoEvent) {
            Result.RiseTime = One.RiseTime;
            Result.SetTime = One.SetTime;
        }
    }
    if (Recursive)
        return;
    const TAstroRecord ownEstimate = Result;  // in UT hours, as the recursive call returns it

    // The previous UT day's event falls into the local day when it lies between the day's start
    // and its end; far west of the zone's meridian it may run past the end too (Samoa, Tonga).
    const auto inDay = [Zone](double prev) { return prev >= 24 - Zone && prev < 48 - Zone; };
    if (Zone > 0) {
        // An event outside the local day is replaced by the previous UT day's event when that
        // one falls into the local day.
        TAstroRecord P;
        MoonRiseSet(Zone, true, P, JD - 1, DeltaT, Lon, Lat);
        double *times[3] = {&Result.TransitTime, &Result.RiseTime, &Result.SetTime};
        const double prev[3] = {P.TransitTime, P.RiseTime, P.SetTime};
        for (int k = 0; k < 3; ++k)
            if (*times[k] >= 24 - Zone || *times[k] < -Zone)
                *times[k] = inDay(prev[k]) ? prev[k] : NaN;
        // Where the zone runs far ahead of the longitude, the local day starts before the
        // previous UT day's events do; its first hour then lies in the day before that.
        if (std::isnan(Result.RiseTime) || std::isnan(Result.TransitTime) || std::isnan(Result.SetTime)) {
            TAstroRecord PP;
            MoonRiseSet(Zone, true, PP, JD - 2, DeltaT, Lon, Lat);
            const double before[3] = {PP.TransitTime, PP.RiseTime, PP.SetTime};
            for (int k = 0; k < 3; ++k)
                if (std::isnan(*times[k]) && before[k] >= 48 - Zone && before[k] < 72 - Zone)
                    *times[k] = before[k];
        }
    } else if (Zone < 0) {
        double *times[3] = {&Result.RiseTime, &Result.TransitTime, &Result.SetTime};
        bool any = false;
        for (double *t : times)
            any = any || *t < -Zone;
        if (any) {
            TAstroRecord N;
            MoonRiseSet(Zone, true, N, JD + 1, DeltaT, Lon, Lat);
            const double next[3] = {N.RiseTime, N.TransitTime, N.SetTime};
            for (int k = 0; k < 3; ++k)
                if (*times[k] < -Zone)
                    *times[k] = next[k] <= -Zone ? next[k] : NaN;
        }
    }
    if (Zone <= 0) {
        // The moon's events come later day by day, so the interpolation may run past the end
        // of the local day: that event is the next day's. The previous UT day's run past its
        // end may then be this day's, as with an eastern zone.
        double *times[3] = {&Result.RiseTime, &Result.TransitTime, &Result.SetTime};
        bool any = false;
        for (double *t : times)
            any = any || *t >= 24 - Zone;
        if (any) {
            TAstroRecord P;
            MoonRiseSet(Zone, true, P, JD - 1, DeltaT, Lon, Lat);
            const double prev[3] = {P.RiseTime, P.TransitTime, P.SetTime};
            for (int k = 0; k < 3; ++k)
                if (*times[k] >= 24 - Zone)
                    *times[k] = inDay(prev[k]) ? prev[k] : NaN;
        }
    }
    for (double *t : {&Result.RiseTime, &Result.TransitTime, &Result.SetTime})
        if (!std::isnan(*t))
            *t = LocalHours(Zone + *t);

    // The two positions only estimate the events: each is found again from the moon's
    // position at the estimate. One that then leaves the local day, or a day without one,
    // is looked for again from the estimates of this and the neighbouring UT days, so that
    // the refinement neither loses nor invents an event.
    TMoonRates rates;
    rates.RA = std::remainder(P2.RA - P1.RA, TwoPi) / 12;
    rates.Dec = (P2.Dec - P1.Dec) / 12;
    TAstroRecord estimates[3] = {{}, ownEstimate, {}};  // of the UT days before, of and after this one
    bool estimated[3] = {false, true, false};
    TCulminationSearch culminations(JD0, -Zone, 24 - Zone, DeltaT, Lon, Lat);
    const auto inLocalDay = [Zone](double t) { return t >= -Zone && t < 24 - Zone; };
    const auto settle = [&](double local, TMoonEvent kind, double TAstroRecord::*field) {
        double tried = NaN;
        if (!std::isnan(local)) {
            tried = local - Zone;
            const double t = RefineMoonEvent(JD0, tried, kind, DeltaT, Lon, Lat, rates);
            if (!std::isnan(t) && inLocalDay(t))
                return LocalHours(Zone + t);
        }
        for (int day : {0, -1, 1}) {
            if (!estimated[day + 1]) {
                MoonRiseSet(Zone, true, estimates[day + 1], JD0 + day, DeltaT, Lon, Lat);
                estimated[day + 1] = true;
            }
            const double estimate = estimates[day + 1].*field + 24 * day;
            if (std::isnan(estimate) || estimate == tried || estimate < -Zone - 3 || estimate >= 27 - Zone)
                continue;
            const double t = RefineMoonEvent(JD0, estimate, kind, DeltaT, Lon, Lat, rates);
            if (!std::isnan(t) && inLocalDay(t))
                return LocalHours(Zone + t);
        }
        return kind == meTransit ? NaN : LocalHours(Zone + culminations.Crossing(kind));
    };
    Result.TransitTime = settle(Result.TransitTime, meTransit, &TAstroRecord::TransitTime);
    Result.RiseTime = settle(Result.RiseTime, meRise, &TAstroRecord::RiseTime);
    Result.SetTime = settle(Result.SetTime, meSet, &TAstroRecord::SetTime);
    // A moon that stays above or below the horizon all day has no transit shown, as with
    // positions that do not reach it; one that only peeps over it between the two positions
    // still culminates.
    if (std::isnan(Result.RiseTime) && std::isnan(Result.SetTime))
        Result.TransitTime = NaN;
    else if (std::isnan(Result.TransitTime) && inLocalDay(culminations.Upper()))
        Result.TransitTime = LocalHours(Zone + culminations.Upper());
}

}  // namespace astro
