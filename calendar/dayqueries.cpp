// The day look-ups of the date table: the index of the days of both years, built from the date
// table, and the queries that answer from it.

#include "calendar/datetable.h"

#include "calendar/autoentries.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

// A group that colours a day by itself; hidden and group-less entries count only without one.
bool RealColour(int view)
{
    return view > hvNone && view <= hvMoon && view != hvHidden;
}

// The first and last day of an occurrence dated t of a rule that does not repeat weekly.
int64_t RangeFirst(const THoliday &h, int64_t t)
{
    return h.Mult < 0 ? t + h.Mult : t;
}

int64_t RangeLast(const THoliday &h, int64_t t)
{
    return h.Mult > 0 ? t + h.Mult : t;
}

// Whether a weekly occurrence dated t covers day x; yearEnd is the last day of t's year.
bool WeeklyCovers(const THoliday &h, int64_t t, int64_t x, int64_t yearEnd)
{
    const int64_t p = holiday_day::Period(h.Day);
    if (p == 0 || x < t || x > yearEnd)
        return false;
    return (x - t) % (p * 7) <= h.Mult;
}

}  // namespace

const TDateTable::TYearIndex &TDateTable::Index() const
{
    if (!FIndex.Valid)
        BuildIndex();
    return FIndex;
}

void TDateTable::BuildIndex() const
{
    TYearIndex &ix = FIndex;
    ix.FirstDay = dt::DaySerial(FYear, 1, 1);
    ix.NextYearDay = dt::DaySerial(FYear + 1, 1, 1);
    ix.Days = int(dt::DaySerial(FYear + 1, 12, 31) - ix.FirstDay + 1);
    const int32_t rows = int32_t(FDates.size());
    const int rules = FRules->size() + FAuto.size();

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

    // Each rule is read once, for the days of its row; then once over the rows in the order of
    // the days' entries, into spans of days, a weekly row one per repetition. Counting and
    // filling read only the spans.
    struct TRowDays {
        int64_t First = 0, Last = -1;  // none when inactive
        int32_t View = hvNone;
        bool Weekly = false;
    };
    const int32_t userRules = FRules->size();
    const auto daysOf = [&](const THolidayRef &row, int64_t rowYearEnd) {
        TRowDays r;
        if (!ValidRuleIndex(row.Index))
            return r;
        const THoliday &h = row.Index < userRules ? (*FRules)[row.Index] : FAuto[row.Index - userRules];
        if (!h.Active)
            return r;
        const int64_t t = dt::WholeDays(row.Date);
        r.View = h.HView;
        r.Weekly = h.HType == htWeek;
        // A weekly row stays within its own year; a row of Year() + 1 ends there.
        r.First = r.Weekly ? t : RangeFirst(h, t);
        r.Last = r.Weekly ? rowYearEnd : RangeLast(h, t);
        return r;
    };
    std::vector<TRowDays> rowDays(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i)
        rowDays[size_t(i)] = daysOf(FDates[i], i < FNextYearRow ? yearEnd[0] : yearEnd[1]);
    std::vector<TRowDays> spillDays(size_t(FSpillIn.size()));
    for (int32_t i = 0; i < FSpillIn.size(); ++i)
        spillDays[size_t(i)] = daysOf(FSpillIn[i], ix.FirstDay - 1);

    struct TSpan {
        int32_t First, Last;  // days from FirstDay
        int32_t Code;
        int32_t View;
    };
    std::vector<TSpan> spans;
    spans.reserve(size_t(rows + FSpillIn.size()));
    for (int half = 0; half < 2; ++half) {
        const int64_t from = half == 0 ? ix.FirstDay : ix.NextYearDay;
        const int64_t to = yearEnd[half];
        const auto blocks = half == 0 ? std::span<const TBlock>(ownFirst) : std::span<const TBlock>(ownSecond);
        for (const TBlock &block : blocks)
            for (int32_t i = block.Begin; i < block.End; ++i) {
                const TRowDays &r = block.Spill ? spillDays[size_t(i)] : rowDays[size_t(i)];
                const int64_t lo = std::max(r.First, from);
                const int64_t hi = std::min(r.Last, to);
                if (lo > hi)
                    continue;
                const int32_t code = block.Spill ? rows + i : i;
                if (!r.Weekly) {
                    spans.push_back(TSpan{int32_t(lo - ix.FirstDay), int32_t(hi - ix.FirstDay), code, r.View});
                    continue;
                }
                const THolidayRef &row = RowOfCode(code);
                const THoliday &h = *EntryRule(row.Index);
                const int64_t t = dt::WholeDays(row.Date);
                for (int64_t x = lo; x <= hi; ++x)
                    if (WeeklyCovers(h, t, x, r.Last))
                        spans.push_back(TSpan{int32_t(x - ix.FirstDay), int32_t(x - ix.FirstDay), code, r.View});
            }
    }
    std::vector<int32_t> fill(size_t(ix.Days) + 1, 0);
    for (const TSpan &s : spans)
        for (int32_t d = s.First; d <= s.Last; ++d)
            ++fill[size_t(d) + 1];
    for (int d = 0; d < ix.Days; ++d)
        fill[size_t(d) + 1] += fill[size_t(d)];
    ix.Begin = fill;
    ix.Codes.assign(size_t(fill.back()), 0);
    // A day's colour: its first entry of a real colour, else its last one.
    std::vector<int32_t> view(size_t(ix.Days), hvNone);
    std::vector<uint8_t> decided(size_t(ix.Days), 0);
    for (const TSpan &s : spans)
        for (int32_t d = s.First; d <= s.Last; ++d) {
            ix.Codes[size_t(fill[size_t(d)]++)] = s.Code;
            if (!decided[size_t(d)]) {
                view[size_t(d)] = s.View;
                decided[size_t(d)] = RealColour(s.View);
            }
        }
    ix.View.assign(size_t(ix.Days), hvNone);
    for (int d = 0; d < ix.Days; ++d)
        // A group number outside the known ones colours nothing.
        ix.View[size_t(d)] = uint8_t(view[size_t(d)] >= hvNone && view[size_t(d)] <= hvMoon ? view[size_t(d)] : hvNone);

    ix.FirstRow.assign(size_t(rules), -1);
    for (int32_t i = rows - 1; i >= 0; --i)
        if (ValidRuleIndex(FDates[i].Index))
            ix.FirstRow[size_t(FDates[i].Index)] = i;
    ix.Valid = true;
}

void TDateTable::EntryOf(int32_t code, int64_t day, TDayEntry &entry) const
{
    const bool spill = code >= FDates.size();
    const THolidayRef &row = RowOfCode(code);
    const THoliday &h = *EntryRule(row.Index);
    const int64_t t = dt::WholeDays(row.Date);
    entry.Rule = &h;
    entry.Index = row.Index < FRules->size() ? row.Index : -1;
    entry.Row = spill ? -1 : code;
    entry.Year = spill ? FYear - 1 : code < FNextYearRow ? FYear : FYear + 1;
    const int dayYear = day < dt::DaySerial(FYear + 1, 1, 1) ? FYear : FYear + 1;
    entry.Source = entry.Year == dayYear ? esOwnYear : entry.Year > dayYear ? esNextYear : esYearBefore;
    if (h.HType == htWeek) {
        const int64_t step = int64_t(holiday_day::Period(h.Day)) * 7;
        entry.First = t + (day - t) / step * step;
        entry.Last = std::min<int64_t>(entry.First + h.Mult, dt::DaySerial(entry.Year, 12, 31));
    } else {
        entry.First = RangeFirst(h, t);
        entry.Last = RangeLast(h, t);
    }
}

TDayEntries TDateTable::EntriesOn(TDateTime date, THolidayViews views) const
{
    return std::isfinite(date) ? EntriesOnDay(dt::WholeDays(date), views) : TDayEntries();
}

TDayEntries TDateTable::EntriesOnDay(int64_t day, THolidayViews views) const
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

const TDayEntry *TDateTable::DecidingEntry(const TDayEntries &entries)
{
    for (const TDayEntry &e : entries)
        if (RealColour(e.Rule->HView))
            return &e;
    return entries.isEmpty() ? nullptr : &entries.back();
}

void TDateTable::VisitYearEntries(THolidayViews views, const std::function<bool(const TDayEntry &)> &visit) const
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
        const int64_t from = RangeFirst(h, t);
        const int64_t to = RangeLast(h, t);
        if (to < first || from > last)
            continue;
        TDayEntry e;
        EntryOf(i, std::clamp(from, first, last), e);
        visit(e);
    }
}

THolidayView TDateTable::GetHolidayView(TDateTime date) const
{
    // Every painted cell asks: the index keeps each day's deciding group.
    if (!std::isfinite(date))
        return hvNone;
    const TYearIndex &ix = Index();
    const int64_t day = dt::WholeDays(date);
    return day >= ix.FirstDay && day < ix.FirstDay + ix.Days ? THolidayView(ix.View[size_t(day - ix.FirstDay)]) : hvNone;
}

int TDateTable::FindNextMatchingHoliday(TDateTime date, int first, THolidayViews viewFilter) const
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

int TDateTable::GetHolidayIndex(int dateIndex) const
{
    if (dateIndex < 0 || dateIndex >= FDates.size())
        return -1;
    return FDates[dateIndex].Index;
}

int TDateTable::GetHolidayIndex(TDateTime date, THolidayViews viewFilter) const
{
    const TDayEntries entries = EntriesOn(date, viewFilter);
    return entries.isEmpty() ? -1 : entries.front().Index;
}

int TDateTable::FindDayEntry(TDateTime date, THolidayViews viewFilter) const
{
    const TDayEntries entries = EntriesOn(date, viewFilter);
    return entries.isEmpty() ? -1 : entries.front().Row;
}

QString TDateTable::GetHolidayNames(TDateTime date, THolidayTypes types) const
{
    return GetHolidayNames(date, types, AllHolidayViews);
}

QString TDateTable::GetHolidayNames(TDateTime date, THolidayTypes types, THolidayViews viewFilter) const
{
    return NamesOf(EntriesOn(date, viewFilter), types);
}

QString TDateTable::NamesOf(const TDayEntries &entries, THolidayTypes types)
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

TDateTime TDateTable::GetHolidayDate(int index) const
{
    const TYearIndex &ix = Index();
    if (index < 0 || size_t(index) >= ix.FirstRow.size() || ix.FirstRow[size_t(index)] < 0)
        return 0;
    return FDates[ix.FirstRow[size_t(index)]].Date;
}

int TDateTable::GetMoonPhase(TDateTime date) const
{
    int result = -1;
    for (const TDayEntry &e : EntriesOn(date, SetOf(hvMoon)))
        if (const int phase = MoonPhaseOfEntry(*e.Rule); phase >= 0)
            result = phase;
    return result;
}
