#include "calendar/yearlist.h"

#include <QSet>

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
    calendar.ChangeYear(year);
    QVector<TYearListItem> items;
    QSet<int> listedOnce;
    const int y = calendar.Year();
    const double first = double(dt::DaySerial(y, 1, 1));
    const int days = dt::DaysInYear(y);
    for (int i = 0; i < days; ++i) {
        const double day = first + i;
        for (int row = calendar.FindNextMatchingHoliday(day, 0, AllHolidayViews); row >= 0;
             row = calendar.FindNextMatchingHoliday(day, row + 1, AllHolidayViews)) {
            const int index = calendar.GetHolidayIndex(row);
            const THoliday h = calendar.Holiday(index);
            if (!h.Active || !InSet(ListedViews, h.HView))
                continue;
            if (h.Mult != 0 || h.HType == htWeek) {
                if (listedOnce.contains(index))
                    continue;
                listedOnce.insert(index);
            }
            items.push_back(TYearListItem{h.Name + QStringLiteral(":  ") + DateText(h, day), int64_t(day)});
        }
    }
    return items;
}
