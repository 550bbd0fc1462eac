#include "calendar/yearlist.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

QString DateText(const THoliday &h, TDateTime day)
{
    QString text = DayMonthText(day);
    if (h.Mult < -1 || h.Mult >= 2)
        text += u'-' + DayMonthText(day + std::abs(double(h.Mult)));
    else if (h.Mult == 1 || h.Mult == -1)
        text += u'/' + DayMonthText(day + 1);
    if (h.HType == htWeek)
        text += QStringLiteral(" (") + QString::number(holiday_day::Period(h.Day)) + QStringLiteral(" W)");
    return text;
}

}  // namespace

QVector<TYearListItem> BuildYearList(THolidayCalendar &calendar, int year)
{
    // Day by day over every row would cost days x rules; instead each row gives the days of the
    // year it covers, and the items are put in the order of that walk: by day, then by row.
    calendar.ChangeYear(year);
    const int y = calendar.Year();
    const int64_t first = dt::DaySerial(y, 1, 1);
    const int64_t last = first + dt::DaysInYear(y) - 1;
    const QVector<THolidayRef> &rows = calendar.Dates();
    const THolidayList &rules = calendar.Holidays();

    struct TItem {
        int64_t Day;
        int Row;
        int Rule;
    };
    std::vector<TItem> items;
    // Ranges and weekly rules: listed once, on the first day any of their rows covers.
    QHash<int, TItem> once;
    for (int row = 0; row < rows.size(); ++row) {
        const int index = rows[row].Index;
        const THoliday &h = rules[index];
        if (!h.Active || !InSet(ListedViews, h.HView))
            continue;
        const int64_t t = dt::WholeDays(rows[row].Date);
        int64_t from = t;
        int64_t to = t;
        if (h.HType == htWeek) {
            // A weekly row covers days of its own year only, from its date on.
            if (dt::YearOf(rows[row].Date) != y || holiday_day::Period(h.Day) == 0 || h.Mult < 0)
                continue;
        } else if (h.Mult > 0) {
            to = t + h.Mult;
        } else if (h.Mult < 0) {
            from = t + h.Mult;
        }
        from = std::max(from, first);
        if (from > std::min(to, last))
            continue;
        if (h.Mult == 0 && h.HType != htWeek) {
            items.push_back({from, row, index});
            continue;
        }
        const auto it = once.constFind(index);
        if (it == once.constEnd() || from < it->Day)
            once.insert(index, {from, row, index});
    }
    for (const TItem &item : once)
        items.push_back(item);
    std::sort(items.begin(), items.end(),
              [](const TItem &a, const TItem &b) { return a.Day != b.Day ? a.Day < b.Day : a.Row < b.Row; });

    QVector<TYearListItem> result;
    result.reserve(int(items.size()));
    for (const TItem &item : items) {
        const THoliday &h = rules[item.Rule];
        result.push_back(TYearListItem{h.Name + QStringLiteral(":  ") + DateText(h, double(item.Day)), item.Day});
    }
    return result;
}
