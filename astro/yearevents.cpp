#include "astro/yearevents.h"

#include "astro/astrotime.h"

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

void ComputeSeasonStarts(const TPosInfo &PosInfo, uint16_t Year, TSeasonDates &Dates)
{
    struct TSearch {
        int month;
        int firstDay;
        int days;
        double target;  // hours of right ascension
    };
    static constexpr TSearch searches[4] = {{3, 19, 3, 0}, {6, 19, 3, 6}, {9, 20, 4, 12}, {12, 20, 4, 18}};
    const TSummerInterval st = SummerIntervalOf(PosInfo, Year);
    const double deltaT = DefaultDeltaT();
    constexpr int SamplesPerDay = 48;  // every half hour
    constexpr int MaxWiden = 60 * SamplesPerDay;
    for (int s = 0; s < 4; ++s) {
        const TSearch &q = searches[s];
        const TDateTime firstDay = dt::EncodeDate(Year, q.month, q.firstDay);
        // Sample k of the window, k = 0 its first; k may lie before or after it.
        const auto moment = [&](int k) {
            const int d = k >= 0 ? k / SamplesPerDay : -((-k + SamplesPerDay - 1) / SamplesPerDay);
            const int i = k - d * SamplesPerDay;
            return (firstDay + d) + i * 30 / 1440.0;
        };
        double best = 12;
        int bestK = 0;
        TDateTime bestMoment = NaN;
        const auto scan = [&](int from, int to) {
            for (int k = from; k < to; ++k) {
                const TDateTime m = moment(k);
                const double ra = SunRightAscensionAt(PosInfo.TimeZone, PosInfo.Latitude, PosInfo.Longitude, m, deltaT);
                // Spring: the right ascension passes from just below 24 h to just above 0 h.
                const double deviation = s == ssSpring ? (ra <= 12 ? ra : std::fabs(ra - 24)) : std::fabs(ra - q.target);
                if (deviation < best) {
                    best = deviation;
                    bestK = k;
                    bestMoment = m;
                }
            }
        };
        int lo = 0;
        int hi = q.days * SamplesPerDay;
        scan(lo, hi);
        // Far from our era the start can leave the window; a best sample on the window's edge
        // means the true one may lie beyond it, so the window grows a day at a time until the
        // best lies inside. Samples beyond count only when strictly better, so a year whose
        // best already lies inside keeps its result.
        while (std::isfinite(bestMoment) && bestK == lo && lo > -MaxWiden) {
            scan(lo - SamplesPerDay, lo);
            lo -= SamplesPerDay;
        }
        while (std::isfinite(bestMoment) && bestK == hi - 1 && hi < q.days * SamplesPerDay + MaxWiden) {
            scan(hi, hi + SamplesPerDay);
            hi += SamplesPerDay;
        }
        Dates[s] = AddSummerHour(bestMoment, st.End, st.Start);
    }
}

namespace {

constexpr int SamplesPerDay = 96;  // every quarter hour

// Both searches take their samples from here, so that equal samples have equal bits.
TDateTime SampleTime(TDateTime firstDay, int day, int j)
{
    return (firstDay + day) + j * 15 / 1440.0;
}

// The elongation before the first sample of the year.
TDateTime StartSampleTime(TDateTime firstDay)
{
    return firstDay - 0.020833333333333332;
}

// The principal phase that the elongation passes between two samples (degrees), with the sum
// of the two that decides on which side of midnight a crossing at midnight is put. Returns
// false when no phase lies between them.
bool PhaseBetween(double p, double c, TLunarPhase &phase, double &threshold)
{
    if (c < p) {
        phase = lpNewMoon;
        threshold = 360;
    } else if (c > 90 && p < 90) {
        phase = lpFirstQuarterMoon;
        threshold = 180;
    } else if (c > 180 && p < 180) {
        phase = lpFullMoon;
        threshold = 360;
    } else if (c > 270 && p < 270) {
        phase = lpLastQuarterMoon;
        threshold = 540;
    } else {
        return false;
    }
    return true;
}

class TMoonSampler {
public:
    TMoonSampler(const TPosInfo &pos, uint16_t year)
        : FPos(pos), FFirstDay(dt::EncodeDate(year, 1, 1)), FDays(dt::DaysInYear(year)),
          FSummer(SummerIntervalOf(pos, year)), FDeltaT(DefaultDeltaT())
    {
    }

    int Days() const { return FDays; }

    double AgeAt(TDateTime moment) const
    {
        return MoonAgeAt(FPos.TimeZone, FPos.Latitude, FPos.Longitude, moment, FDeltaT);
    }
    double StartAge() const { return AgeAt(StartSampleTime(FFirstDay)); }
    double Age(int day, int j) const { return AgeAt(SampleTime(FFirstDay, day, j)); }

    // Records the phase, if any, passed between the previous sample p and sample (day, j).
    void Test(double p, double c, int day, int j, TMoonCycles &cycles) const
    {
        TLunarPhase phase;
        double threshold;
        if (!PhaseBetween(p, c, phase, threshold))
            return;
        TDateTime moment = SampleTime(FFirstDay, day, j);
        if (j == 0 && p + c < threshold)
            moment -= 1;
        cycles.push_back({phase, AddSummerHour(moment, FSummer.End, FSummer.Start)});
    }

private:
    const TPosInfo &FPos;
    TDateTime FFirstDay;
    int FDays;
    TSummerInterval FSummer;
    double FDeltaT;  // today's, taken once for the whole year
};

}  // namespace

void ComputeMoonCyclesReference(const TPosInfo &PosInfo, uint16_t Year, TMoonCycles &Cycles)
{
    const TMoonSampler s(PosInfo, Year);
    Cycles.clear();
    Cycles.reserve(MoonCyclesCapacity);
    double p = s.StartAge();
    for (int day = 0; day < s.Days(); ++day)
        for (int j = 0; j < SamplesPerDay; ++j) {
            const double c = s.Age(day, j);
            s.Test(p, c, day, j, Cycles);
            p = c;
        }
}

void ComputeMoonCycles(const TPosInfo &PosInfo, uint16_t Year, TMoonCycles &Cycles)
{
    // The elongation grows monotonically, by at most about 16° a day, so a day contains at most
    // one principal phase, and it does exactly when the quarter-hour scan would find one between
    // the day's first and last sample pair. Only then is the crossing pair located by bisection
    // on the same quarter-hour samples.
    const TMoonSampler s(PosInfo, Year);
    Cycles.clear();
    Cycles.reserve(MoonCyclesCapacity);
    double dayStart = s.StartAge();  // the sample before the day's first
    for (int day = 0; day < s.Days(); ++day) {
        const double dayEnd = s.Age(day, SamplesPerDay - 1);
        TLunarPhase phase;
        double threshold;
        if (PhaseBetween(dayStart, dayEnd, phase, threshold)) {
            const bool wraps = phase == lpNewMoon;
            const double crossing = phase == lpFirstQuarterMoon ? 90 : phase == lpFullMoon ? 180 : 270;
            // Whether a sample of the day lies beyond the crossing; false up to it, true after.
            const auto passed = [&](double age) { return wraps ? age < dayStart : age > crossing; };
            int lo = -1;  // not passed
            int hi = SamplesPerDay - 1;  // passed
            double loAge = dayStart;
            double hiAge = dayEnd;
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                const double a = s.Age(day, mid);
                if (passed(a)) {
                    hi = mid;
                    hiAge = a;
                } else {
                    lo = mid;
                    loAge = a;
                }
            }
            s.Test(loAge, hiAge, day, hi, Cycles);
        }
        dayStart = dayEnd;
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

QString DayTimeText(double hours, const TPosInfo &pos, TDateTime date)
{
    const double h = SummerTimeDayFix(hours, pos, date);
    // Before 01:00 on the spring changeover day the event happened before the day began.
    return HoursToText(true, h < 0 ? NaN : h);
}

int DayZone(const TPosInfo &PosInfo, TDateTime Date)
{
    int zone = PosInfo.TimeZone;
    if (PosInfo.UseDaylightSaving && IsSummerTime(dt::DateOf(Date) + 0.5))
        ++zone;
    return zone;
}

void DaySummary(const TPosInfo &PosInfo, QString &SunText, QString &MoonText, TDateTime Date,
                uint8_t &SunSign, TLunarPhase &MoonPhase)
{
    TDayAstroData D;
    ComputeDayData(DayZone(PosInfo, Date), D, PosInfo.Latitude, PosInfo.Longitude, 0, Date, NaN);

    const auto text = [&](double hours) { return DayTimeText(hours, PosInfo, Date); };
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
