#include "astro/riseset.h"

#include <cmath>
#include <initializer_list>

// Two-position method after Duffett-Smith, Practical Astronomy with your Calculator.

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

void SunRiseSet(int Zone, bool Recursive, TAstroRecord &Result, double JD, double DeltaT,
                double Lon, double Lat)
{
    const double JD0 = std::floor(JD - 0.5) + 0.5;
    TAstroRecord P1, P2;
    ComputeSun(P1, JD0 + DeltaT / 86400, NaN, NaN);
    ComputeSun(P2, JD0 + 1 + DeltaT / 86400, NaN, NaN);
    RiseSetTransit(P1, P2, Result, JD0, Lon, Lat, 1, NaN);
    if (Recursive)
        return;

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

// Sign of the moon's altitude above its horizon at UT hours t after JD0: rising where it turns
// positive.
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
// does not reach the horizon.
double MoonEventOffset(double JD0, double t, TMoonEvent kind, double DeltaT, double Lon, double Lat)
{
    TAstroRecord M;
    ComputeMoonAccurate(M, JD0 + t / 24 + DeltaT / 86400);
    double H = 0;
    if (kind != meTransit) {
        const double c = (std::sin(MoonHorizon(M)) - std::sin(Lat) * std::sin(M.Dec)) / (std::cos(Lat) * std::cos(M.Dec));
        if (std::fabs(c) > 1)
            return NaN;
        H = kind == meRise ? -std::acos(c) : std::acos(c);
    }
    const double lst = SiderealTimeGreenwich(JD0 + t / 24) + Lon * RadToDeg / 15;
    const double d = (M.RA + H) * HoursPerRadian - lst;
    return d - 24 * std::floor(d / 24 + 0.5);
}

constexpr double HalfMinute = 0.5 / 60;  // hours

// Where the moon climbs or sinks slowly through the horizon, its change of declination moves
// the event by more than the hour angle tells: the crossing nearest the estimate is then
// bracketed on the altitude itself and halved down to half a minute. NaN without one.
double MoonCrossingNear(double JD0, double t, TMoonEvent kind, double DeltaT, double Lon, double Lat)
{
    constexpr double Step = 10.0 / 60;
    constexpr int Steps = 18;  // three hours either side
    const auto f = [&](double x) { return MoonAboveHorizon(JD0, x, DeltaT, Lon, Lat); };
    const auto crosses = [&](double a, double fa, double fb) {
        (void)a;
        return kind == meRise ? fa <= 0 && fb > 0 : fa > 0 && fb <= 0;
    };
    double best = NaN;
    double bestA = 0, bestFa = 0;
    double after = t;
    double fAfter = f(after);
    double before = t;
    double fBefore = fAfter;
    for (int i = 0; i < Steps && std::isnan(best); ++i) {
        const double a2 = after + Step;
        const double fa2 = f(a2);
        if (crosses(after, fAfter, fa2)) {
            best = a2;
            bestA = after;
            bestFa = fAfter;
        }
        after = a2;
        fAfter = fa2;
        const double b2 = before - Step;
        const double fb2 = f(b2);
        if (std::isnan(best) && crosses(b2, fb2, fBefore)) {
            best = before;
            bestA = b2;
            bestFa = fb2;
        }
        before = b2;
        fBefore = fb2;
    }
    if (std::isnan(best))
        return NaN;
    double lo = bestA, hi = best;
    while (hi - lo > HalfMinute) {
        const double mid = (lo + hi) / 2;
        const double fm = f(mid);
        if ((fm > 0) == (bestFa > 0))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// The event again, from the moon's position at the estimate, by the secant method on the hour
// angle still to go, until a step is under half a minute.
double RefineMoonEvent(double JD0, double t, TMoonEvent kind, double DeltaT, double Lon, double Lat)
{
    if (std::isnan(t))
        return t;
    double x0 = t;
    double g0 = MoonEventOffset(JD0, x0, kind, DeltaT, Lon, Lat);
    if (!std::isnan(g0)) {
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
    return kind == meTransit ? t : MoonCrossingNear(JD0, t, kind, DeltaT, Lon, Lat);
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
// NaN when the moon stays on one side of the horizon there.
double MoonCrossingBetweenCulminations(double JD0, double From, double To, TMoonEvent kind, double DeltaT,
                                       double Lon, double Lat)
{
    constexpr double HalfLunarDay = 12.42;  // hours from one culmination to the other
    const double upper = MoonCulminationNear(JD0, (From + To) / 2, DeltaT, Lon, Lat);
    const auto f = [&](double x) { return MoonAboveHorizon(JD0, x, DeltaT, Lon, Lat); };
    double a = upper - 3 * HalfLunarDay;
    double fa = f(a);
    for (int i = -2; i <= 3; ++i) {
        const double b = upper + i * HalfLunarDay;
        if (b <= From) {
            a = b;
            fa = f(a);
            continue;
        }
        if (a >= To)
            break;
        const double fb = f(b);
        if (kind == meRise ? fa <= 0 && fb > 0 : fa > 0 && fb <= 0) {
            double lo = a, hi = b;
            while (hi - lo > HalfMinute) {
                const double mid = (lo + hi) / 2;
                if ((f(mid) > 0) == (fa > 0))
                    lo = mid;
                else
                    hi = mid;
            }
            const double t = (lo + hi) / 2;
            if (t >= From && t < To)
                return t;
        }
        a = b;
        fa = fb;
    }
    return NaN;
}

}  // namespace

void MoonRiseSet(int Zone, bool Recursive, TAstroRecord &Result, double JD, double DeltaT,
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
    const auto settle = [&](double local, TMoonEvent kind, double TAstroRecord::*field) {
        const auto inLocalDay = [Zone](double t) { return t >= -Zone && t < 24 - Zone; };
        double tried = NaN;
        if (!std::isnan(local)) {
            tried = local - Zone;
            const double t = RefineMoonEvent(JD0, tried, kind, DeltaT, Lon, Lat);
            if (!std::isnan(t) && inLocalDay(t))
                return LocalHours(Zone + t);
        }
        for (int day : {0, -1, 1}) {
            TAstroRecord E;
            MoonRiseSet(Zone, true, E, JD0 + day, DeltaT, Lon, Lat);
            const double estimate = E.*field + 24 * day;
            if (std::isnan(estimate) || estimate == tried || estimate < -Zone - 3 || estimate >= 27 - Zone)
                continue;
            const double t = RefineMoonEvent(JD0, estimate, kind, DeltaT, Lon, Lat);
            if (!std::isnan(t) && inLocalDay(t))
                return LocalHours(Zone + t);
        }
        if (kind == meTransit)
            return NaN;
        return LocalHours(Zone + MoonCrossingBetweenCulminations(JD0, -Zone, 24 - Zone, kind, DeltaT, Lon, Lat));
    };
    Result.TransitTime = settle(Result.TransitTime, meTransit, &TAstroRecord::TransitTime);
    Result.RiseTime = settle(Result.RiseTime, meRise, &TAstroRecord::RiseTime);
    Result.SetTime = settle(Result.SetTime, meSet, &TAstroRecord::SetTime);
    // A moon that stays above or below the horizon all day has no transit shown, as with
    // positions that do not reach it; one that only peeps over it between the two positions
    // still culminates.
    if (std::isnan(Result.RiseTime) && std::isnan(Result.SetTime))
        Result.TransitTime = NaN;
    else if (std::isnan(Result.TransitTime)) {
        const double t = MoonCulminationNear(JD0, 12 - Zone, DeltaT, Lon, Lat);
        if (t >= -Zone && t < 24 - Zone)
            Result.TransitTime = LocalHours(Zone + t);
    }
}

}  // namespace astro
