#include "calendar/yearlist.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// A range cut at New Year ends on its own last day, not |Mult| days after the cut.
QString DateText(const TYearListEntry &e)
{
    const TDateTime day = double(e.DaySerial);
    QString text = DayMonthText(day);
    if (e.Mult < -1 || e.Mult >= 2)
        text += u'-' + DayMonthText(e.Weekly ? day + e.Mult : double(e.Last));
    else if (e.Mult == 1 || e.Mult == -1)
        text += u'/' + DayMonthText(day + 1);
    if (e.Weekly)
        text += QStringLiteral(" (") + QString::number(e.Period) + QStringLiteral(" W)");
    return text;
}

}  // namespace

QVector<TYearListEntry> BuildYearEntries(THolidayCalendar &calendar, int year)
{
    // Day by day over every row would cost days x rules; instead each occurrence the calendar
    // finds in the year gives its first day there, and the items are put in the order of that
    // walk: by day, then by row.
    calendar.ChangeYear(year);
    const int64_t first = dt::DaySerial(calendar.Year(), 1, 1);

    struct TItem {
        int64_t Day;
        int64_t Last;
        int Row;
        int Rule;
    };
    std::vector<TItem> items;
    // Ranges and weekly rules: listed once, on the first day any of their rows covers.
    QHash<int, TItem> once;
    calendar.Days().VisitYearEntries(ListedViews, [&](const TDayEntry &e) {
        const int64_t from = std::max(e.First, first);
        const int index = calendar.Days().Dates()[e.Row].Index;
        if (e.Rule->Mult == 0 && e.Rule->HType != htWeek) {
            items.push_back({from, e.Last, e.Row, index});
            return true;
        }
        const auto it = once.constFind(index);
        if (it == once.constEnd() || from < it->Day)
            once.insert(index, {from, e.Last, e.Row, index});
        return false;  // a weekly rule is listed on its first day only
    });
    // By day, then by row: the walk gives the rows in order; with the ranges and weekly rules
    // merged in by row, the items are counted out into the days of the year, so that a list
    // of many entries costs no sort.
    const auto byRow = [](const TItem &a, const TItem &b) { return a.Row < b.Row; };
    const auto walked = std::ptrdiff_t(items.size());
    for (const TItem &item : once)
        items.push_back(item);
    if (!std::is_sorted(items.begin(), items.begin() + walked, byRow))
        std::stable_sort(items.begin(), items.begin() + walked, byRow);
    std::sort(items.begin() + walked, items.end(), byRow);
    std::inplace_merge(items.begin(), items.begin() + walked, items.end(), byRow);
    const int64_t days = dt::DaySerial(calendar.Year() + 1, 1, 1) - first;
    if (std::all_of(items.begin(), items.end(), [&](const TItem &i) { return i.Day >= first && i.Day < first + days; })) {
        std::vector<int> begin(size_t(days) + 1, 0);
        for (const TItem &item : items)
            ++begin[size_t(item.Day - first) + 1];
        for (size_t d = 1; d < begin.size(); ++d)
            begin[d] += begin[d - 1];
        std::vector<TItem> sorted(items.size());
        for (const TItem &item : items)
            sorted[size_t(begin[size_t(item.Day - first)]++)] = item;
        items.swap(sorted);
    } else {
        std::stable_sort(items.begin(), items.end(), [](const TItem &a, const TItem &b) { return a.Day < b.Day; });
    }

    QVector<TYearListEntry> result;
    result.reserve(int(items.size()));
    for (const TItem &item : items) {
        const THoliday &h = *calendar.Days().EntryRule(item.Rule);
        const bool weekly = h.HType == htWeek;
        const int rule = item.Rule < calendar.HolidayCount() ? item.Rule : -1;
        result.push_back(TYearListEntry{rule < 0 ? TDateTable::ShownName(h) : QString(), item.Day, item.Last, rule, h.Mult,
                                        weekly ? int32_t(holiday_day::Period(h.Day)) : 0, weekly});
    }
    return result;
}

QString YearListText(const THolidayList &rules, const TYearListEntry &entry)
{
    const QString name = entry.Rule >= 0 && entry.Rule < rules.size() ? TDateTable::ShownName(rules[entry.Rule]) : entry.Name;
    return name + QStringLiteral(":  ") + DateText(entry);
}

QVector<TYearListItem> BuildYearList(THolidayCalendar &calendar, int year)
{
    const QVector<TYearListEntry> entries = BuildYearEntries(calendar, year);
    QVector<TYearListItem> result;
    result.reserve(entries.size());
    for (const TYearListEntry &e : entries)
        result.push_back(TYearListItem{YearListText(calendar.Holidays(), e), e.DaySerial, e.Rule});
    return result;
}
