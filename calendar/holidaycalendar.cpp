#include "calendar/holidaycalendar.h"

#include "astro/placeclock.h"

#include "astro/yearevents.h"
#include "calendar/autoentries.h"
#include "calendar/federalstates.h"
#include "calendar/rulefile.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <algorithm>
#include <cmath>
#include <span>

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

QString DayMonthText(TDateTime date)
{
    const dt::TYmd d = dt::DecodeDate(date);
    return QString::number(d.Day) + loc::DateSeparator + QString::number(d.Month) + loc::DateSeparator;
}

THolidayCalendar::THolidayCalendar(const TPosInfo &posInfo, int year)
    : THolidayCalendar(posInfo, year, paths::DataFile(QStringLiteral("Holidays.ini")))
{
}

THolidayCalendar::THolidayCalendar(const TPosInfo &posInfo, int year, const QString &shippedFile)
    : THolidayCalendar(posInfo, year, TIniFile(shippedFile))
{
}

THolidayCalendar::THolidayCalendar(const TPosInfo &posInfo, int year, const TIniFile &shipped)
    : FPosInfo(posInfo)
{
    if (shipped.LoadError().isEmpty()) {
        FHolidays = rulefile::ReadShippedRules(shipped);
        if (!FHolidays.isEmpty())
            FDataVersion = rulefile::DataVersion(shipped);
    }
    ComputeDates(year);
}

THolidayCalendar::THolidayCalendar(const THolidayCalendar &other)
{
    Assign(other);
}

THolidayCalendar &THolidayCalendar::operator=(const THolidayCalendar &other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

THolidayCalendar::~THolidayCalendar() = default;

void THolidayCalendar::Assign(const THolidayCalendar &other)
{
    FIniName = other.FIniName;
    FPosInfo = other.FPosInfo;
    FShowSeasons = other.FShowSeasons;
    FShowMoonCycles = other.FShowMoonCycles;
    FDataVersion = other.FDataVersion;
    FHolidays = other.FHolidays;
    ComputeDates(other.FYear);
}

void THolidayCalendar::AssignHolidayList(const THolidayList &list)
{
    FHolidays = list;
    ComputeDates(FYear);
}

void THolidayCalendar::SetPosInfo(const QString &name, double lat, double lon, int tz, bool ds)
{
    FPosInfo = TPosInfo{name, lat, lon, tz, ds};
}

void THolidayCalendar::SetOptions(bool showSeasons, bool showMoonCycles)
{
    FShowSeasons = showSeasons;
    FShowMoonCycles = showMoonCycles;
}

void THolidayCalendar::SetHolidayCount(int count)
{
    FHolidays.resize(std::max(0, count));
    FIndex.Valid = false;
}

THoliday THolidayCalendar::Holiday(int n) const
{
    return n >= 0 && n < FHolidays.size() ? FHolidays[n] : THoliday{};
}

void THolidayCalendar::SetHoliday(int n, const THoliday &holiday)
{
    if (n >= 0 && n < FHolidays.size()) {
        FHolidays[n] = holiday;
        FIndex.Valid = false;
    }
}

void THolidayCalendar::Update()
{
    ComputeDates(FYear);
}

void THolidayCalendar::ChangeYear(int year)
{
    if (ClampYear(year) != FYear)
        ComputeDates(year);
}

bool THolidayCalendar::RuleDate(const THoliday &h, int y, TDateTime &date) const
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

TDateTime THolidayCalendar::RuleDateIn(const THoliday &h, int year) const
{
    TDateTime date = 0;
    return year >= dt::MinYear && year <= dt::MaxYear && RuleDate(h, year, date) ? date : 0;
}

void THolidayCalendar::ComputeDates(int year)
{
    FIndex.Valid = false;
    FYear = ClampYear(year);
    // An automatic kind read from a file or handed in is no rule of the user's.
    FHolidays.removeIf([](const THoliday &h) { return h.HType == htAuto; });
    FAuto.clear();
    if (FShowSeasons) {
        AddSeasons(FYear);
        AddSeasons(FYear + 1);
    }
    if (FShowMoonCycles) {
        AddMoonPhases(FYear);
        AddMoonPhases(FYear + 1);
    }
    // Like the shipped rules they replace, shown whatever the options.
    AddSummerTimeChanges(FYear);
    AddSummerTimeChanges(FYear + 1);
    const int count = FHolidays.size() + FAuto.size();
    FDates.clear();
    FDates.reserve(count * 2);
    const auto addRows = [&](int y, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            TDateTime date = 0;
            if (RuleDate(*EntryRule(i), y, date))
                FDates.push_back(THolidayRef{date, i});
        }
    };
    for (int y = FYear; y <= FYear + 1; ++y) {
        if (y == FYear + 1)
            FNextYearRow = FDates.size();
        addRows(y, 0, FHolidays.size());
        FAutoRow[y - FYear] = FDates.size();
        addRows(y, FHolidays.size(), count);
    }
    // A range of the year before, say holidays from 30 December on, still covers the first
    // days of this year. Weekly rules stay within their year.
    FSpillIn.clear();
    const double newYear = double(dt::DaySerial(FYear, 1, 1));
    for (int i = 0; FYear > dt::MinYear && i < FHolidays.size(); ++i) {
        const THoliday &h = FHolidays[i];
        TDateTime date = 0;
        if (h.Mult > 0 && h.HType != htWeek && RuleDate(h, FYear - 1, date) && date + h.Mult >= newYear)
            FSpillIn.push_back(THolidayRef{date, i});
    }
}

namespace {

// A group that colours a day by itself; hidden and group-less entries count only without one.
bool RealColour(int view)
{
    return view > hvNone && view <= hvMoon && view != hvHidden;
}

}  // namespace

const THolidayCalendar::TYearIndex &THolidayCalendar::Index() const
{
    if (!FIndex.Valid)
        BuildIndex();
    return FIndex;
}

void THolidayCalendar::BuildIndex() const
{
    TYearIndex &ix = FIndex;
    ix.FirstDay = dt::DaySerial(FYear, 1, 1);
    ix.NextYearDay = dt::DaySerial(FYear + 1, 1, 1);
    ix.Days = int(dt::DaySerial(FYear + 1, 12, 31) - ix.FirstDay + 1);
    const int32_t rows = int32_t(FDates.size());
    const int rules = FHolidays.size() + FAuto.size();

    // The order of the days of one year: its own user rules first (a holiday of its own wins
    // over a range that merely spills into it), then the other year's, the ranges of the year
    // before, and the computed entries last, so that a moon phase never hides a range.
    struct TBlock {
        int32_t Begin, End;
        bool Spill;
    };
    const TBlock ownFirst[] = {{0, FAutoRow[0], false}, {FNextYearRow, FAutoRow[1], false}, {0, int32_t(FSpillIn.size()), true},
                               {FAutoRow[0], FNextYearRow, false}, {FAutoRow[1], rows, false}};
    const TBlock ownSecond[] = {{FNextYearRow, FAutoRow[1], false}, {0, FAutoRow[0], false},
                                {FAutoRow[1], rows, false}, {FAutoRow[0], FNextYearRow, false}};
    const int64_t yearEnd[2] = {ix.NextYearDay - 1, ix.FirstDay + ix.Days - 1};

    // Twice over the rows, counting and then filling, so that each day's codes lie together.
    std::vector<int32_t> fill(size_t(ix.Days) + 1, 0);
    const auto walk = [&](auto add) {
        for (int half = 0; half < 2; ++half) {
            const int64_t from = half == 0 ? ix.FirstDay : ix.NextYearDay;
            const int64_t to = yearEnd[half];
            const auto blocks = half == 0 ? std::span<const TBlock>(ownFirst) : std::span<const TBlock>(ownSecond);
            for (const TBlock &block : blocks)
                for (int32_t i = block.Begin; i < block.End; ++i) {
                    const THolidayRef &row = block.Spill ? FSpillIn[i] : FDates[i];
                    if (!ValidRuleIndex(row.Index))
                        continue;
                    const THoliday &h = *EntryRule(row.Index);
                    if (!h.Active)
                        continue;
                    const int64_t t = dt::WholeDays(row.Date);
                    const int32_t code = block.Spill ? rows + i : i;
                    // A weekly row stays within its own year; a row of Year() + 1 ends there.
                    const int64_t rowYearEnd = block.Spill ? ix.FirstDay - 1 : i < FNextYearRow ? yearEnd[0] : yearEnd[1];
                    int64_t lo = h.HType == htWeek ? t : t + std::min<int64_t>(0, h.Mult);
                    int64_t hi = h.HType == htWeek ? rowYearEnd : t + std::max<int64_t>(0, h.Mult);
                    lo = std::max(lo, from);
                    hi = std::min(hi, to);
                    for (int64_t x = lo; x <= hi; ++x)
                        if (Covers(h, t, x, rowYearEnd))
                            add(int(x - ix.FirstDay), code);
                }
        }
    };
    walk([&](int day, int32_t) { ++fill[size_t(day) + 1]; });
    for (int d = 0; d < ix.Days; ++d)
        fill[size_t(d) + 1] += fill[size_t(d)];
    ix.Begin = fill;
    ix.Codes.assign(size_t(fill.back()), 0);
    walk([&](int day, int32_t code) { ix.Codes[size_t(fill[size_t(day)]++)] = code; });

    ix.View.assign(size_t(ix.Days), hvNone);
    for (int d = 0; d < ix.Days; ++d) {
        int view = hvNone;
        for (int32_t k = ix.Begin[size_t(d)]; k < ix.Begin[size_t(d) + 1]; ++k) {
            view = EntryRule(RowOfCode(ix.Codes[size_t(k)]).Index)->HView;
            if (RealColour(view))
                break;
        }
        // A group number outside the known ones colours nothing.
        ix.View[size_t(d)] = uint8_t(view >= hvNone && view <= hvMoon ? view : hvNone);
    }

    ix.FirstRow.assign(size_t(rules), -1);
    for (int32_t i = rows - 1; i >= 0; --i)
        if (ValidRuleIndex(FDates[i].Index))
            ix.FirstRow[size_t(FDates[i].Index)] = i;
    ix.Valid = true;
}

void THolidayCalendar::EntryOf(int32_t code, int64_t day, TDayEntry &entry) const
{
    const bool spill = code >= FDates.size();
    const THolidayRef &row = RowOfCode(code);
    const THoliday &h = *EntryRule(row.Index);
    const int64_t t = dt::WholeDays(row.Date);
    entry.Rule = &h;
    entry.Index = row.Index < FHolidays.size() ? row.Index : -1;
    entry.Row = spill ? -1 : code;
    entry.Year = spill ? FYear - 1 : code < FNextYearRow ? FYear : FYear + 1;
    const int dayYear = day < dt::DaySerial(FYear + 1, 1, 1) ? FYear : FYear + 1;
    entry.Source = entry.Year == dayYear ? esOwnYear : entry.Year > dayYear ? esNextYear : esYearBefore;
    if (h.HType == htWeek) {
        const int64_t step = int64_t(holiday_day::Period(h.Day)) * 7;
        entry.First = t + (day - t) / step * step;
        entry.Last = std::min<int64_t>(entry.First + h.Mult, dt::DaySerial(entry.Year, 12, 31));
    } else {
        entry.First = h.Mult < 0 ? t + h.Mult : t;
        entry.Last = h.Mult > 0 ? t + h.Mult : t;
    }
}

TDayEntries THolidayCalendar::EntriesOn(TDateTime date, THolidayViews views) const
{
    return std::isfinite(date) ? EntriesOnDay(dt::WholeDays(date), views) : TDayEntries();
}

TDayEntries THolidayCalendar::EntriesOnDay(int64_t day, THolidayViews views) const
{
    TDayEntries entries;
    const TYearIndex &ix = Index();
    if (day < ix.FirstDay || day >= ix.FirstDay + ix.Days)
        return entries;
    const size_t d = size_t(day - ix.FirstDay);
    for (int32_t k = ix.Begin[d]; k < ix.Begin[d + 1]; ++k) {
        const int32_t code = ix.Codes[size_t(k)];
        if (views != AnyHolidayView && !InSet(views, EntryRule(RowOfCode(code).Index)->HView))
            continue;
        TDayEntry e;
        EntryOf(code, day, e);
        entries.push_back(e);
    }
    return entries;
}

const TDayEntry *THolidayCalendar::DecidingEntry(const TDayEntries &entries)
{
    for (const TDayEntry &e : entries)
        if (RealColour(e.Rule->HView))
            return &e;
    return entries.isEmpty() ? nullptr : &entries.back();
}

void THolidayCalendar::VisitYearEntries(THolidayViews views, const std::function<bool(const TDayEntry &)> &visit) const
{
    const int64_t first = dt::DaySerial(FYear, 1, 1);
    const int64_t last = first + dt::DaysInYear(FYear) - 1;
    for (int i = 0; i < FDates.size(); ++i) {
        const THolidayRef &row = FDates[i];
        const THoliday &h = *EntryRule(row.Index);
        if (!h.Active || !InSet(views, h.HView))
            continue;
        const int64_t t = dt::WholeDays(row.Date);
        if (h.HType == htWeek) {
            // A weekly row covers days of its own year only, from its date on.
            const int64_t step = int64_t(holiday_day::Period(h.Day)) * 7;
            if (i >= FNextYearRow || step == 0 || h.Mult < 0)
                continue;
            for (int64_t x = t; x <= last; x += step) {
                TDayEntry e;
                EntryOf(i, x, e);
                if (!visit(e))
                    break;
            }
            continue;
        }
        const int64_t from = h.Mult < 0 ? t + h.Mult : t;
        const int64_t to = h.Mult > 0 ? t + h.Mult : t;
        if (to < first || from > last)
            continue;
        TDayEntry e;
        EntryOf(i, std::clamp(from, first, last), e);
        visit(e);
    }
}

QString THolidayCalendar::ShownName(const THoliday &rule)
{
    return NameWithoutStateCodes(rule);
}

void THolidayCalendar::AddAutoEntry(const QString &name, THolidayView view, TDateTime moment)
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

bool THolidayCalendar::Covers(const THoliday &h, int64_t t, int64_t x, int64_t yearEnd)
{
    if (h.HType == htWeek) {
        const int64_t p = holiday_day::Period(h.Day);
        if (p == 0 || x < t || x > yearEnd)
            return false;
        return (x - t) % (p * 7) <= h.Mult;
    }
    if (h.Mult == 0)
        return x == t;
    if (h.Mult > 0)
        return t <= x && x <= t + h.Mult;
    return t + h.Mult <= x && x <= t;
}

THolidayView THolidayCalendar::GetHolidayView(TDateTime date) const
{
    // Every painted cell asks: the index keeps each day's deciding group.
    if (!std::isfinite(date))
        return hvNone;
    const TYearIndex &ix = Index();
    const int64_t day = dt::WholeDays(date);
    return day >= ix.FirstDay && day < ix.FirstDay + ix.Days ? THolidayView(ix.View[size_t(day - ix.FirstDay)]) : hvNone;
}

int THolidayCalendar::FindNextMatchingHoliday(TDateTime date, int first, THolidayViews viewFilter) const
{
    if (!std::isfinite(date) || first > FDates.size() - 1)
        return -1;
    const TYearIndex &ix = Index();
    const int64_t day = dt::WholeDays(date);
    if (day < ix.FirstDay || day >= ix.FirstDay + ix.Days)
        return -1;
    // The day's rows in table order: the smallest row from `first` on.
    const size_t d = size_t(day - ix.FirstDay);
    int found = -1;
    for (int32_t k = ix.Begin[d]; k < ix.Begin[d + 1]; ++k) {
        const int32_t code = ix.Codes[size_t(k)];
        if (code >= FDates.size() || code < first || (found >= 0 && code >= found))
            continue;
        if (InSet(viewFilter, EntryRule(FDates[code].Index)->HView))
            found = code;
    }
    return found;
}

int THolidayCalendar::GetHolidayIndex(int dateIndex) const
{
    if (dateIndex < 0 || dateIndex >= FDates.size())
        return -1;
    return FDates[dateIndex].Index;
}

int THolidayCalendar::GetHolidayIndex(TDateTime date, THolidayViews viewFilter) const
{
    const TDayEntries entries = EntriesOn(date, viewFilter);
    return entries.isEmpty() ? -1 : entries.front().Index;
}

int THolidayCalendar::FindDayEntry(TDateTime date, THolidayViews viewFilter) const
{
    const TDayEntries entries = EntriesOn(date, viewFilter);
    return entries.isEmpty() ? -1 : entries.front().Row;
}

QString THolidayCalendar::GetHolidayNames(TDateTime date, THolidayTypes types) const
{
    return GetHolidayNames(date, types, AllHolidayViews);
}

QString THolidayCalendar::GetHolidayNames(TDateTime date, THolidayTypes types, THolidayViews viewFilter) const
{
    return NamesOf(EntriesOn(date, viewFilter), types);
}

QString THolidayCalendar::NamesOf(const TDayEntries &entries, THolidayTypes types)
{
    QString hidden;
    QString others;
    for (const TDayEntry &e : entries) {
        const THoliday &h = *e.Rule;
        if (!InSet(types, h.HType))
            continue;
        if (h.Mult == 0 && h.HType != htWeek && (h.Name.isEmpty() || h.Name.startsWith(u'#')))
            continue;
        QString &text = h.HView == hvHidden ? hidden : others;
        // ", " for every kind: a weekly rule's name must not stick to the one before it.
        text += QStringLiteral(", ") + ShownName(h);
    }
    return (others + hidden).mid(1);
}

TDateTime THolidayCalendar::GetHolidayDate(int index) const
{
    const TYearIndex &ix = Index();
    if (index < 0 || size_t(index) >= ix.FirstRow.size() || ix.FirstRow[size_t(index)] < 0)
        return 0;
    return FDates[ix.FirstRow[size_t(index)]].Date;
}

int THolidayCalendar::GetMoonPhase(TDateTime date) const
{
    int result = -1;
    for (const TDayEntry &e : EntriesOn(date, SetOf(hvMoon)))
        if (const int phase = MoonPhaseOfEntry(*e.Rule); phase >= 0)
            result = phase;
    return result;
}

void THolidayCalendar::AddSeasons(int year)
{
    if (year > dt::MaxYear)
        return;
    astro::TSeasonDates dates{};
    astro::ComputeSeasonStarts(FPosInfo, uint16_t(year), dates);
    for (int i = 0; i < 4; ++i)
        if (std::isfinite(dates[i]))
            AddAutoEntry(astro::SeasonName(i), hvOther, dates[i]);
}

void THolidayCalendar::AddSummerTimeChanges(int year)
{
    for (const astro::TClockChange &c : astro::SummerTimeChanges(FPosInfo, year))
        AddAutoEntry(c.Start ? QStringLiteral("Beginn der Sommerzeit") : QStringLiteral("Ende der Sommerzeit"), hvOther,
                     c.Moment);
}

void THolidayCalendar::AddMoonPhases(int year)
{
    if (year > dt::MaxYear)
        return;
    astro::TMoonCycles cycles;
    astro::ComputeMoonCycles(FPosInfo, uint16_t(year), cycles);
    for (const astro::TMoonCycle &c : cycles)
        AddAutoEntry(MoonPhaseEntryName(c.Phase), hvMoon, c.MTime);
}
