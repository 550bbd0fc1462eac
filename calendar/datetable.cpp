// The date table: the rows of each rule in two years and the computed entries beside them.

#include "calendar/datetable.h"

#include "astro/placeclock.h"
#include "astro/yearevents.h"
#include "calendar/autoentries.h"
#include "calendar/federalstates.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows may only hold dates the date functions can take apart.
const int64_t FirstSerial = dt::DaySerial(dt::MinYear, 1, 1);
const int64_t LastSerial = dt::DaySerial(dt::MaxYear + 1, 12, 31);

// The second year of the table may be 10000, so no range check on the year here.
bool DayExists(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= dt::DaysInMonth(year, month);
}

int ClampYear(int year)
{
    return std::clamp(year, dt::MinYear, dt::MaxYear);
}

}  // namespace

TDateTime EasterSunday(int year)
{
    // Gauss's Easter formula in Lichtenberg's form.
    const int k = year / 100;
    const int m = 15 + (3 * k + 3) / 4 - (8 * k + 13) / 25;
    const int s = 2 - (3 * k + 3) / 4;
    const int a = year % 19;
    const int d = (19 * a + m) % 30;
    const int r = d / 29 + (d / 28 - d / 29) * (a / 11);
    const int og = 21 + d - r;
    const int sz = 7 - (year + year / 4 + s) % 7;
    const int oe = 7 - (og - sz) % 7;
    const int os = og + oe;
    return os > 31 ? double(dt::DaySerial(year, 4, os - 31)) : double(dt::DaySerial(year, 3, os));
}

TDateTime FirstAdvent(int year)
{
    const double dec24 = double(dt::DaySerial(year, 12, 24));
    return dec24 - dt::DayOfWeek(dec24) - 20;
}

bool TDateTable::RuleDate(const THoliday &h, int y, TDateTime &date)
{
    using namespace holiday_day;
    if (!AppliesInYear(h, y))
        return false;
    int64_t d = 0;
    switch (h.HType) {
    case htAuto:
        if (y != h.Offset)
            return false;
        [[fallthrough]];  // then day and month as for a fixed date
    case htFix:
        if (!DayExists(y, FixMonth(h.Day), FixDay(h.Day)))
            return false;
        d = dt::DaySerial(y, FixMonth(h.Day), FixDay(h.Day));
        break;
    case htEaster:
        d = int64_t(EasterSunday(y)) + h.Offset;
        break;
    case htAdvent:
        d = int64_t(FirstAdvent(y)) + h.Offset;
        break;
    case htMonth: {
        const int w = Weekday(h.Day);
        const int m = FixMonth(h.Day);
        if (w > 6 || m < 1 || m > 12)
            return false;
        const double first = double(dt::DaySerial(y, m, 1));
        const double last = double(dt::DaySerial(y, m, dt::DaysInMonth(y, m)));
        const int wF = dt::IsoWeekday(first);
        const int wL = dt::IsoWeekday(last);
        switch (Which(h.Day)) {
        case 0: d = int64_t(first) + (w + 7 - wF) % 7; break;
        case 2: d = int64_t(first) + 7 + (w + 7 - wF) % 7; break;
        case 1: d = int64_t(last) - (wL + 7 - w) % 7; break;
        default: d = int64_t(last) - 7 - (wL + 7 - w) % 7; break;
        }
        break;
    }
    case htWeek: {
        const int w = Weekday(h.Day);
        const int p = Period(h.Day);
        const int s = std::max(1, StartWeek(h.Day));
        if (w > 6 || p == 0 || s > dt::IsoWeeksInYear(y))
            return false;
        d = int64_t(dt::MondayOfIsoWeek(y, s)) + w;
        if (dt::YearOf(double(d)) == y - 1)
            d += int64_t(p) * 7;
        // A start day in the next year would lay this year's pattern over that year's, which
        // starts its own.
        else if (dt::YearOf(double(d)) == y + 1)
            return false;
        break;
    }
    default:
        return false;
    }
    if (d < FirstSerial || d > LastSerial)
        return false;
    date = double(d);
    return true;
}

TDateTime TDateTable::RuleDateIn(const THoliday &h, int year)
{
    TDateTime date = 0;
    return year >= dt::MinYear && year <= dt::MaxYear && RuleDate(h, year, date) ? date : 0;
}

void TDateTable::Compute(const TPosInfo &place, int year, bool seasons, bool moonPhases)
{
    FIndex.Valid = false;
    const int before = FYear;
    FYear = ClampYear(year);
    const int rules = FRules->size();
    // A step of one year keeps the rows of the rules in the year both tables show: with many
    // rules, dating them is most of what a step costs. The rows of a rule depend on nothing but
    // the rule and the year.
    const int step = FRowsKept && FRowsRules == rules ? FYear - before : 0;
    QVector<THolidayRef> old;
    old.swap(FDates);
    const int oldNextYearRow = FNextYearRow;
    const int oldRules[2] = {FAutoRow[0], FAutoRow[1] - FNextYearRow};  // rows of rules per year
    const double newYear = double(dt::DaySerial(FYear, 1, 1));
    // A range of the year before, say holidays from 30 December on, still covers the first
    // days of this year. Weekly rules stay within their year.
    const auto spillsIn = [&](const THoliday &h, TDateTime date) {
        return h.Mult > 0 && h.HType != htWeek && date + h.Mult >= newYear;
    };
    FSpillIn.clear();
    if (step == 1) {
        // The year before is the old Year(), whose rows are here.
        for (int r = 0; r < oldRules[0]; ++r)
            if (spillsIn((*FRules)[old[r].Index], old[r].Date))
                FSpillIn.push_back(old[r]);
    } else {
        for (int i = 0; FYear > dt::MinYear && i < rules; ++i) {
            const THoliday &h = (*FRules)[i];
            TDateTime date = 0;
            if (h.Mult > 0 && h.HType != htWeek && RuleDate(h, FYear - 1, date) && spillsIn(h, date))
                FSpillIn.push_back(THolidayRef{date, i});
        }
    }

    FAuto.clear();
    if (seasons) {
        AddSeasons(place, FYear);
        AddSeasons(place, FYear + 1);
    }
    if (moonPhases) {
        AddMoonPhases(place, FYear);
        AddMoonPhases(place, FYear + 1);
    }
    // Like the shipped rules they replace, shown whatever the options.
    AddSummerTimeChanges(place, FYear);
    AddSummerTimeChanges(place, FYear + 1);
    const int count = rules + FAuto.size();
    FDates.reserve(step == 0 ? count * 2 : old.size() + FAuto.size());
    const auto addRows = [&](int y, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            TDateTime date = 0;
            if (RuleDate(*EntryRule(i), y, date))
                FDates.push_back(THolidayRef{date, i});
        }
    };
    const auto keepRows = [&](int from, int n) {
        const int at = FDates.size();
        FDates.resize(at + n);
        std::copy_n(old.constData() + from, n, FDates.data() + at);
    };
    // The rows of the rules come first in each year, in list order, then the computed entries.
    if (step == 1)
        keepRows(oldNextYearRow, oldRules[1]);
    else
        addRows(FYear, 0, rules);
    FAutoRow[0] = FDates.size();
    addRows(FYear, rules, count);
    FNextYearRow = FDates.size();
    if (step == -1)
        keepRows(0, oldRules[0]);
    else
        addRows(FYear + 1, 0, rules);
    FAutoRow[1] = FDates.size();
    addRows(FYear + 1, rules, count);
    FRowsKept = true;
    FRowsRules = rules;
}

QString TDateTable::ShownName(const THoliday &rule)
{
    return NameWithoutStateCodes(rule);
}

void TDateTable::AddAutoEntry(const QString &name, THolidayView view, TDateTime moment)
{
    const dt::TYmd d = dt::DecodeDate(moment);
    THoliday h;
    h.Name = name;
    h.Active = true;
    h.HView = view;
    h.HType = htAuto;
    h.Day = holiday_day::Fix(d.Day, d.Month);
    h.Mult = 0;
    h.Offset = d.Year;
    FAuto.push_back(h);
}

void TDateTable::AddSeasons(const TPosInfo &place, int year)
{
    if (year > dt::MaxYear)
        return;
    astro::TSeasonDates dates{};
    astro::ComputeSeasonStarts(place, uint16_t(year), dates);
    for (int i = 0; i < 4; ++i)
        if (std::isfinite(dates[i]))
            AddAutoEntry(astro::SeasonName(i), hvOther, dates[i]);
}

void TDateTable::AddSummerTimeChanges(const TPosInfo &place, int year)
{
    for (const astro::TClockChange &c : astro::SummerTimeChanges(place, year))
        AddAutoEntry(c.Start ? QStringLiteral("Beginn der Sommerzeit") : QStringLiteral("Ende der Sommerzeit"), hvOther,
                     c.Moment);
}

void TDateTable::AddMoonPhases(const TPosInfo &place, int year)
{
    if (year > dt::MaxYear)
        return;
    astro::TMoonCycles cycles;
    astro::ComputeMoonCycles(place, uint16_t(year), cycles);
    for (const astro::TMoonCycle &c : cycles)
        AddAutoEntry(MoonPhaseEntryName(c.Phase), hvMoon, c.MTime);
}
