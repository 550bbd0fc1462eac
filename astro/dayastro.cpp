#include "astro/dayastro.h"

#include "astro/riseset.h"

#include <algorithm>
#include <cmath>

namespace astro {

QString LunarPhaseName(int phase)
{
    return phase >= 0 && phase < int(LunarPhaseNames.size()) ? QString::fromUtf8(LunarPhaseNames[phase]) : QString();
}

QString StarSignName(int sign)
{
    return sign >= 0 && sign < int(StarSignNames.size()) ? QString::fromUtf8(StarSignNames[sign]) : QString();
}

TLunarPhase LunarPhaseOf(int PhaseIndex)
{
    return PhaseIndex >= 8 ? lpNewMoon : TLunarPhase(PhaseIndex);
}

uint8_t StarSignOf(double Lon)
{
    // A longitude a hair below 2π may round to 360° in degrees.
    return uint8_t(std::min(11, int(std::trunc(Lon * RadToDeg / 30))));
}

QString HoursToText(bool Short, double Hours)
{
    if (std::isnan(Hours))
        return Short ? QStringLiteral("--:--") : QStringLiteral("--:--:--");
    const dt::THmsm t = dt::DecodeTime(Hours / 24);
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    if (!Short)
        return two(t.Hour) + u':' + two(t.Minute) + u':' + two(t.Second);
    int hour = t.Hour;
    int minute = t.Minute;
    if (t.Second >= 30 && ++minute == 60) {
        minute = 0;
        ++hour;
    }
    return two(hour) + u':' + two(minute);
}

namespace {

double RoundTo(double v, double scale)
{
    return std::round(v * scale) / scale;
}

double DistanceFrom(const TAstroRecord &a, const TAstroRecord &b)
{
    const double dx = a.X - b.X;
    const double dy = a.Y - b.Y;
    const double dz = a.Z - b.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct TMoment {
    double JD0;   // 0h UT of the local date
    double JD;    // UT
    double TD;    // dynamical time
    double GMST;  // hours
    double LMST;  // hours
    double DeltaT;
};

TMoment MomentOf(double Zone, double Lon, TDateTime DateTime, double DeltaT)
{
    // The decodings round to whole milliseconds, so a sample at 00:15 is 00:15:00, not 00:14:59.
    const dt::TYmd d = dt::DecodeDate(DateTime);
    const dt::THmsm t = dt::DecodeTime(DateTime);
    TMoment m;
    m.JD0 = JulianDay(uint16_t(d.Day), uint16_t(d.Month), uint16_t(d.Year));
    m.JD = m.JD0 + (t.Hour - Zone + t.Minute / 60.0 + t.Second / 3600.0) / 24;
    m.DeltaT = std::isnan(DeltaT) ? DefaultDeltaT() : DeltaT;
    m.GMST = SiderealTimeGreenwich(m.JD);
    m.LMST = LocalSiderealTime(m.GMST, Lon * DegToRad);
    m.TD = m.JD + m.DeltaT / 86400;
    return m;
}

constexpr double HoursToRadians = 15 * DegToRad;

}  // namespace

void ComputeDayData(double Zone, TDayAstroData &Data, double Lat, double Lon, double Height,
                    TDateTime DateTime, double DeltaT)
{
    Data = TDayAstroData{};
    const TMoment m = MomentOf(Zone, Lon, DateTime, DeltaT);
    const double phi = Lat * DegToRad;
    const double lambda = Lon * DegToRad;
    const double h = Height * 0.001;

    Data.Latitude = Lat;
    Data.Longitude = Lon;
    Data.DateTime = DateTime;
    Data.DeltaT = m.DeltaT;
    Data.Zone = Zone;
    Data.JD = RoundTo(m.JD, 1e5);
    Data.GMST = m.GMST;
    Data.LMST = m.LMST;
    Data.EquationOfTime = EquationOfTime(m.JD);

    TAstroRecord O, S, M, C;
    ObserverPosition(O, lambda, phi, h, m.GMST);
    ComputeSun(S, m.TD, phi, m.LMST * HoursToRadians);
    ComputeMoon(S, &O, M, m.TD, m.LMST * HoursToRadians);

    Data.SunDistance = RoundTo(S.Distance, 10);
    SphericalToCartesian(C, S.RA, S.Dec, S.Distance);
    Data.SunTopoDistance = RoundTo(DistanceFrom(C, O), 10);
    Data.SunLon = RoundTo(S.Lon * RadToDeg, 1e3);
    Data.SunRA = S.RA * RadToDeg / 15;
    Data.SunDec = RoundTo(S.Dec * RadToDeg, 1e3);
    Data.SunAz = RoundTo(S.Az * RadToDeg, 1e2);
    Data.SunAlt = RoundTo(S.Alt * RadToDeg + Refraction(S.Alt), 1e2);
    Data.SunDiameter = RoundTo(S.Diameter * RadToDeg * 60, 1e2);
    Data.SunSign = StarSignOf(S.Lon);

    TAstroRecord R;
    SunRiseSet(Zone, false, R, m.JD0, m.DeltaT, lambda, phi);
    Data.AstroDawn = R.AstroDawn;
    Data.NauticalDawn = R.NauticalDawn;
    Data.CivilDawn = R.CivilDawn;
    Data.SunRise = R.RiseTime;
    Data.SunTransit = R.TransitTime;
    Data.SunSet = R.SetTime;
    Data.CivilDusk = R.CivilDusk;
    Data.NauticalDusk = R.NauticalDusk;
    Data.AstroDusk = R.AstroDusk;

    Data.MoonDistance = RoundTo(M.Distance, 10);
    SphericalToCartesian(C, M.GeoRA, M.GeoDec, M.Distance);
    Data.MoonTopoDistance = RoundTo(DistanceFrom(C, O), 10);
    Data.MoonLon = RoundTo(M.Lon * RadToDeg, 1e3);
    Data.MoonLat = RoundTo(M.Lat * RadToDeg, 1e3);
    Data.MoonRA = M.RA * RadToDeg / 15;
    Data.MoonDec = RoundTo(M.Dec * RadToDeg, 1e3);
    Data.MoonAz = RoundTo(M.Az * RadToDeg, 1e2);
    Data.MoonAlt = RoundTo(M.Alt * RadToDeg + Refraction(M.Alt), 10);
    Data.MoonDiameter = RoundTo(M.Diameter * RadToDeg * 60, 1e2);
    Data.MoonIllumination = RoundTo(M.Illumination, 1e3);
    Data.MoonAge = RoundTo(M.Age * RadToDeg, 1e3);
    Data.MoonPhase = LunarPhaseOf(M.PhaseIndex);
    Data.MoonSign = StarSignOf(M.Lon);

    MoonRiseSet(Zone, false, R, m.JD0, m.DeltaT, lambda, phi);
    Data.MoonRise = R.RiseTime;
    Data.MoonTransit = R.TransitTime;
    Data.MoonSet = R.SetTime;
}

double MoonAgeAt(double Zone, double /*Lat*/, double Lon, TDateTime DateTime, double DeltaT)
{
    // The elongation depends on the moment alone.
    const TMoment m = MomentOf(Zone, Lon, DateTime, DeltaT);
    return MoonElongation(m.TD) * RadToDeg;
}

}  // namespace astro
