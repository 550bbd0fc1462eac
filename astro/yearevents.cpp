#include "astro/yearevents.h"

#include "astro/astrotime.h"
#include "astro/placeclock.h"
#include "astro/yearmoments.h"

#include <cmath>

namespace astro {

TDateTime SummerTimeChange(uint16_t Year, bool Start)
{
    const int month = Start ? 3 : 10;
    const TDateTime last = dt::EncodeDate(Year, month, dt::DaysInMonth(Year, month));
    const int isoNumber = dt::IsoWeekday(last) + 1;  // 1 = Monday ... 7 = Sunday
    return last - isoNumber % 7 + (Start ? 120 : 180) / 1440.0;
}

bool IsSummerTime(TDateTime Moment)
{
    const uint16_t year = uint16_t(dt::YearOf(Moment));
    return SummerTimeChange(year, true) <= Moment && Moment < SummerTimeChange(year, false);
}

TDateTime AddSummerHour(TDateTime Moment, TDateTime EndMoment, TDateTime StartMoment)
{
    return StartMoment <= Moment && Moment < EndMoment ? Moment + 1 / 24.0 : Moment;
}

namespace {

struct TSummerInterval {
    TDateTime End;
    TDateTime Start;  // equal to End, an empty interval, without summer time
};

TSummerInterval SummerIntervalOf(const TPosInfo &PosInfo, uint16_t Year)
{
    const TDateTime end = SummerTimeChange(Year, false);
    return {end, PosInfo.UseDaylightSaving ? SummerTimeChange(Year, true) : end};
}

}  // namespace

QString SeasonName(int Season)
{
    static const char16_t *const names[4] = {u"Frühlingsanfang", u"Sommeranfang", u"Herbstanfang", u"Winteranfang"};
    return Season >= ssSpring && Season <= ssWinter ? QString::fromUtf16(names[Season]) : QString();
}

namespace {

// A moment in dynamical time as a UT date-time.
TDateTime UtcMoment(double JDE)
{
    const double year = 2000 + (JDE - 2451545.0) / 365.25;
    const double jd = JDE - DeltaTOfYear(year) / 86400;
    return jd - 2415018.5;
}

// A moment in dynamical time as a local standard date-time of the zone.
TDateTime LocalMoment(double JDE, int Zone)
{
    return UtcMoment(JDE) + Zone / 24.0;
}

}  // namespace

void ComputeSeasonStarts(const TPosInfo &PosInfo, uint16_t Year, TSeasonDates &Dates)
{
    if (HasPlaceZone(PosInfo)) {
        for (int s = ssSpring; s <= ssWinter; ++s)
            Dates[s] = LocalFromUtc(PosInfo, UtcMoment(SeasonStartJDE(Year, s)));
        return;
    }
    const TSummerInterval st = SummerIntervalOf(PosInfo, Year);
    for (int s = ssSpring; s <= ssWinter; ++s)
        Dates[s] = AddSummerHour(LocalMoment(SeasonStartJDE(Year, s), PosInfo.TimeZone), st.End, st.Start);
}

void ComputeMoonCycles(const TPosInfo &PosInfo, uint16_t Year, TMoonCycles &Cycles)
{
    // The year in local standard time; a phase counts for the year when its standard moment
    // lies in it, before the summer hour is added.
    const TSummerInterval st = SummerIntervalOf(PosInfo, Year);
    const TDateTime first = dt::EncodeDate(Year, 1, 1);
    const TDateTime end = dt::EncodeDate(Year, 12, 31) + 1;
    Cycles.clear();
    Cycles.reserve(MoonCyclesCapacity);
    // 12.3685 lunations a year; start a lunation early so that no phase of January is missed.
    const double k0 = std::floor((Year - 2000) * 12.3685) - 1;
    static constexpr TLunarPhase phases[4] = {lpNewMoon, lpFirstQuarterMoon, lpFullMoon, lpLastQuarterMoon};
    const bool zoned = HasPlaceZone(PosInfo);
    for (int q = 0; q < 4 * 16; ++q) {
        const double jde = MoonPhaseJDE(k0 + q / 4.0);
        // With a zone the wall clock decides the year: Sydney's January runs on summer time.
        const TDateTime m = zoned ? LocalFromUtc(PosInfo, UtcMoment(jde)) : LocalMoment(jde, PosInfo.TimeZone);
        if (m >= end)
            break;
        if (m >= first)
            Cycles.push_back({phases[q % 4], zoned ? m : AddSummerHour(m, st.End, st.Start)});
    }
}

double SummerTimeDayFix(double Hours, const TPosInfo &PosInfo, TDateTime Date)
{
    if (std::isnan(Hours) || !PosInfo.UseDaylightSaving)
        return Hours;
    const uint16_t year = uint16_t(dt::YearOf(Date));
    const TDateTime day = dt::DateOf(Date);
    if (Hours < 2) {
        if (day == dt::DateOf(SummerTimeChange(year, true)))
            return Hours - 1;
        if (day == dt::DateOf(SummerTimeChange(year, false)))
            return Hours + 1;
    }
    return Hours;
}

namespace {

QString ClockTimeText(double hours, const TDayClock &clock, const TPosInfo &pos, TDateTime date)
{
    const double h = WallHours(clock, pos, date, hours);
    // Pushed over a clock change into the neighbouring day, the event is not this day's.
    return HoursToText(true, h < 0 || h >= 24 ? NaN : h);
}

}  // namespace

QString DayTimeText(double hours, const TPosInfo &pos, TDateTime date)
{
    return ClockTimeText(hours, DayClockOf(pos, date), pos, date);
}

double DayZone(const TPosInfo &PosInfo, TDateTime Date)
{
    if (HasPlaceZone(PosInfo))
        return DayClockOf(PosInfo, Date).Offset;
    int zone = PosInfo.TimeZone;
    if (PosInfo.UseDaylightSaving && IsSummerTime(dt::DateOf(Date) + 0.5))
        ++zone;
    return zone;
}

void DaySummary(const TPosInfo &PosInfo, QString &SunText, QString &MoonText, TDateTime Date,
                uint8_t &SunSign, TLunarPhase &MoonPhase)
{
    TDayAstroData D;
    const TDayClock clock = DayClockOf(PosInfo, Date);
    ComputeDayData(clock.Offset, D, PosInfo.Latitude, PosInfo.Longitude, 0, Date, NaN);

    const auto text = [&](double hours) { return ClockTimeText(hours, clock, PosInfo, Date); };
    SunText = QStringLiteral("A: ") + text(D.SunRise) + QStringLiteral(" - H: ") + text(D.SunTransit)
        + QStringLiteral(" - U: ") + text(D.SunSet);

    const double R = D.MoonRise;
    const double T = D.MoonTransit;
    const double S = D.MoonSet;
    const QString rise = QStringLiteral("A: ") + text(R);
    const QString transit = QStringLiteral("H: ") + text(T);
    const QString set = QStringLiteral("U: ") + text(S);
    const QString sep = QStringLiteral(" - ");
    if (std::isnan(R) || std::isnan(S) || R < S)
        MoonText = rise + sep + transit + sep + set;
    else if (!std::isnan(T) && T < S)
        MoonText = transit + sep + set + sep + rise;
    else if (S < R)
        MoonText = set + sep + rise + sep + transit;
    else
        MoonText = rise + sep + transit + sep + set;  // rise and set at the same moment

    SunSign = D.SunSign;
    MoonPhase = D.MoonPhase;
}

}  // namespace astro
