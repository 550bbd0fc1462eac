#include "calendar/holidaycalendar.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

const TPosInfo Berlin{QStringLiteral("Berlin"), 52.52, 13.40, 1, true};

// A year change with seasons and moon phases on: both years are computed anew.
void BM_ComputeDatesAllOptions(benchmark::State &state)
{
    THolidayCalendar calendar(Berlin, 2024, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    calendar.SetOptions(true, true);
    int year = 2024;
    for (auto _ : state) {
        year = year == 2024 ? 2025 : 2024;
        calendar.ChangeYear(year);
        benchmark::DoNotOptimize(calendar.Days().Dates().data());
    }
}
BENCHMARK(BM_ComputeDatesAllOptions)->Unit(benchmark::kMillisecond);

// What painting six month grids asks of the calendar.
void BM_GetHolidayViewHalfYear(benchmark::State &state)
{
    THolidayCalendar calendar(Berlin, 2024, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    calendar.SetOptions(true, true);
    calendar.Update();
    const double first = double(dt::DaySerial(2024, 7, 1));
    for (auto _ : state) {
        int sum = 0;
        for (int d = 0; d < 6 * 42; ++d)
            sum += calendar.Days().GetHolidayView(first + d);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GetHolidayViewHalfYear)->Unit(benchmark::kMicrosecond);

}  // namespace
