// The rule file reader on any file, then the date table and every day query over the year
// and the year list. The first two bytes choose the year, the third the options (seasons and
// moon phases, slow to compute, for one value in sixteen each).

#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "calendar/yearlist.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int year = 1 + (data[0] << 8 | data[1]) % 9999;
    const bool seasons = (data[2] & 0x0F) == 1;
    const bool moon = (data[2] & 0x0F) == 2;
    const QString file = fuzz::WriteFile(QStringLiteral("rules.ini"),
                                         QByteArray(reinterpret_cast<const char *>(data) + 3, qsizetype(size - 3)));
    THolidayCalendar c(TPosInfo{}, year, QString());
    rulefile::InitData(c, file, seasons, moon, hvHoliday);
    if (c.Year() != year)
        fuzz::Fail("year");
    const double first = double(dt::DaySerial(year, 1, 1));
    const int days = dt::DaysInYear(year);
    for (int i = -1; i <= days; ++i) {
        const double day = first + i;
        c.Days().GetHolidayView(day);
        c.Days().GetHolidayNames(day, AllHolidayTypes);
        c.Days().GetHolidayNames(day, WeeklyOnly, ListedViews);
        c.Days().GetMoonPhase(day);
        const int row = c.Days().FindNextMatchingHoliday(day, 0, AllHolidayViews);
        if (row >= c.Days().Dates().size())
            fuzz::Fail("row");
        const int index = c.Days().GetHolidayIndex(day, AllHolidayViews);
        if (index >= c.HolidayCount())
            fuzz::Fail("rule index");
        if (index >= 0)
            c.Days().GetHolidayDate(index);
    }
    for (const TYearListItem &item : BuildYearList(c, year))
        if (item.DaySerial < int64_t(first) || item.DaySerial >= int64_t(first) + days)
            fuzz::Fail("year list item outside the year");
    return 0;
}
