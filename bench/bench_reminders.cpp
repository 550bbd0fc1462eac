// The daily reminder check over 100,000 rules: what the window does at start, at midnight and
// on waking. Goal: under 50 ms.

#include "calendar/holidaycalendar.h"
#include "core/reminders.h"

#include <benchmark/benchmark.h>

namespace {

// Birthdays and appointments over the whole year: most follow the private group (on the day),
// every tenth has days of its own (1 ... 14), every fiftieth is weekly, every twentieth a
// holiday of its group (off), a few ranges.
THolidayList ManyRules(int count)
{
    THolidayList rules;
    rules.reserve(count);
    for (int i = 0; i < count; ++i) {
        THoliday h;
        h.Name = QStringLiteral("Termin %1").arg(i);
        h.Active = true;
        h.HView = i % 20 == 0 ? hvHoliday : hvPrivate;
        if (i % 50 == 0) {
            h.HType = htWeek;
            h.Day = holiday_day::Week(i % 7, 1 + i % 4, 1 + i % 52);
        } else {
            h.HType = htFix;
            h.Day = holiday_day::Fix(1 + i % 28, 1 + i / 28 % 12);
            h.Mult = i % 97 == 0 ? 3 : 0;
        }
        if (i % 10 == 3)
            h.Remind = 1 + i % 14;
        rules.push_back(h);
    }
    return rules;
}

void DailyCheck(benchmark::State &state, int calendarYear)
{
    THolidayCalendar calendar(TPosInfo{}, calendarYear, QString());
    calendar.AssignHolidayList(ManyRules(int(state.range(0))));
    TReminderSettings settings;
    const int64_t today = dt::DaySerial(2027, 6, 14);
    settings.Shown = today - 1;
    std::size_t due = 0;
    for (auto _ : state) {
        const TReminders r = DueToday(calendar, settings, today);
        due = std::size_t(r.size());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["days_due"] = double(due);
}

// The window shows the half year of today: the calendar holds today's years.
void BM_DailyReminderCheck(benchmark::State &state)
{
    DailyCheck(state, 2027);
}
BENCHMARK(BM_DailyReminderCheck)->Arg(100000)->Unit(benchmark::kMillisecond);

// The user has turned to another year: the check computes today's years in a copy.
void BM_DailyReminderCheckOtherYear(benchmark::State &state)
{
    DailyCheck(state, 2031);
}
BENCHMARK(BM_DailyReminderCheckOtherYear)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
