#include "calendar/holidaycalendar.h"

#include "calendar/rulefile.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <algorithm>
#include <utility>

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
    : FDays(FHolidays)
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
    ComputeDates(other.Year());
}

void THolidayCalendar::AssignHolidayList(const THolidayList &list)
{
    FHolidays = list;
    ComputeDates(Year());
}

void THolidayCalendar::AssignHolidayList(THolidayList &&list)
{
    FHolidays = std::move(list);
    ComputeDates(Year());
}

void THolidayCalendar::AppendHolidays(THolidayList &&rules)
{
    FHolidays.append(std::move(rules));
    ComputeDates(Year());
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
    FDays.RulesChanged();
}

THoliday THolidayCalendar::Holiday(int n) const
{
    return n >= 0 && n < FHolidays.size() ? FHolidays[n] : THoliday{};
}

void THolidayCalendar::SetHoliday(int n, const THoliday &holiday)
{
    if (n >= 0 && n < FHolidays.size()) {
        FHolidays[n] = holiday;
        FDays.RulesChanged();
    }
}

void THolidayCalendar::Update()
{
    ComputeDates(Year());
}

void THolidayCalendar::ChangeYear(int year)
{
    if (std::clamp(year, dt::MinYear, dt::MaxYear) != FDays.Year())
        ComputeDates(year, true);
}

void THolidayCalendar::ComputeDates(int year, bool sameRules)
{
    // An automatic kind read from a file or handed in is no rule of the user's.
    if (FHolidays.removeIf([](const THoliday &h) { return h.HType == htAuto; }) > 0 || !sameRules)
        FDays.RulesChanged();
    FDays.Compute(FPosInfo, year, FShowSeasons, FShowMoonCycles);
}

