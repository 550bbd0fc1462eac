#include "platform/datetime.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace dt {

namespace {

// Days from 1970-01-01 to a civil date (H. Hinnant's days_from_civil, written anew).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;                                        // [0, 399]
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;       // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                // [0, 146096]
    return era * 146097 + doe - 719468;
}

constexpr TYmd CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;                                     // [0, 146096]
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);              // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153;                                   // [0, 11]
    const int d = int(doy - (153 * mp + 2) / 5 + 1);                          // [1, 31]
    const int m = int(mp < 10 ? mp + 3 : mp - 9);                             // [1, 12]
    return TYmd{int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

constexpr int64_t EpochDays = DaysFromCivil(1899, 12, 30);
static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(-EpochDays == 25569);

constexpr int64_t MsPerDay = 86400000;

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Total milliseconds, rounded as the decoding does.
int64_t TotalMs(TDateTime value)
{
    return std::llround(value * MSecsPerDay);
}

std::function<TDateTime()> &ClockFunc()
{
    static std::function<TDateTime()> f;
    return f;
}

}  // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

bool IsValidDate(int year, int month, int day)
{
    return year >= MinYear && year <= MaxYear && month >= 1 && month <= 12 && day >= 1
        && day <= DaysInMonth(year, month);
}

int64_t DaySerial(int year, int month, int day)
{
    return DaysFromCivil(year, month, day) - EpochDays;
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (!IsValidDate(year, month, day))
        return false;
    result = double(DaySerial(year, month, day));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw std::invalid_argument("Ungültiges Datum");
    return r;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return false;
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw std::invalid_argument("Ungültige Uhrzeit");
    return r;
}

TYmd DecodeDate(TDateTime value)
{
    if (!std::isfinite(value))
        return TYmd{};
    return CivilFromDays(FloorDiv(TotalMs(value), MsPerDay) + EpochDays);
}

THmsm DecodeTime(TDateTime value)
{
    if (!std::isfinite(value))
        return THmsm{};
    int64_t ms = TotalMs(value) - FloorDiv(TotalMs(value), MsPerDay) * MsPerDay;  // [0, 86399999]
    THmsm r;
    r.MSec = int(ms % 1000);
    ms /= 1000;
    r.Second = int(ms % 60);
    ms /= 60;
    r.Minute = int(ms % 60);
    r.Hour = int(ms / 60);
    return r;
}

int YearOf(TDateTime value) { return DecodeDate(value).Year; }
int MonthOf(TDateTime value) { return DecodeDate(value).Month; }
int DayOf(TDateTime value) { return DecodeDate(value).Day; }

TDateTime DateOf(TDateTime value)
{
    return std::floor(value);
}

int64_t WholeDays(TDateTime value)
{
    return int64_t(std::floor(value));
}

int DayOfWeek(TDateTime value)
{
    // The epoch, 30 December 1899, was a Saturday.
    const int64_t d = WholeDays(value);
    return int(((d - 1) % 7 + 7) % 7) + 1;
}

int IsoWeekday(TDateTime value)
{
    const int64_t d = WholeDays(value);
    return int(((d - 2) % 7 + 7) % 7);
}

int DayOfYear(TDateTime value)
{
    const TYmd ymd = DecodeDate(value);
    return int(WholeDays(value) - DaySerial(ymd.Year, 1, 1)) + 1;
}

int IsoWeekOf(TDateTime value, int *isoYear)
{
    const int64_t thursday = WholeDays(value) - IsoWeekday(value) + 3;
    const int y = CivilFromDays(thursday + EpochDays).Year;
    if (isoYear)
        *isoYear = y;
    return int((thursday - DaySerial(y, 1, 1)) / 7) + 1;
}

int IsoWeeksInYear(int year)
{
    // 28 December always lies in the last ISO week of its year.
    return IsoWeekOf(double(DaySerial(year, 12, 28)));
}

TDateTime MondayOfIsoWeek(int year, int week)
{
    const double jan4 = double(DaySerial(year, 1, 4));
    return jan4 - IsoWeekday(jan4) + (week - 1) * 7.0;
}

TDateTime IncMonth(TDateTime value, int months)
{
    const TYmd ymd = DecodeDate(value);
    const double time = value - std::floor(value);
    int64_t total = int64_t(ymd.Year) * 12 + (ymd.Month - 1) + months;
    total = std::clamp<int64_t>(total, int64_t(MinYear) * 12, int64_t(MaxYear) * 12 + 11);
    const int y = int(total / 12);
    const int m = int(total % 12) + 1;
    const int d = std::min(ymd.Day, DaysInMonth(y, m));
    return double(DaySerial(y, m, d)) + time;
}

TDateTime IncYear(TDateTime value, int years)
{
    return IncMonth(value, years * 12);
}

TDateTime LocalSerial(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return double(DaySerial(d.year(), d.month(), d.day())) + t.msecsSinceStartOfDay() / MSecsPerDay;
}

TDateTime Now()
{
    if (ClockFunc())
        return ClockFunc()();
    return LocalSerial(QDateTime::currentDateTime());
}

QDateTime NowUtc()
{
    if (!ClockFunc())
        return QDateTime::currentDateTimeUtc();
    const TDateTime now = ClockFunc()();
    const TYmd d = DecodeDate(now);
    const THmsm t = DecodeTime(now);
    return QDateTime(QDate(d.Year, d.Month, d.Day), QTime(t.Hour, t.Minute, t.Second, t.MSec), Qt::LocalTime).toUTC();
}

TDateTime Today()
{
    return std::floor(Now());
}

void SetClock(std::function<TDateTime()> clock)
{
    ClockFunc() = std::move(clock);
}

}  // namespace dt
