#include "astro/yearevents.h"

#include <benchmark/benchmark.h>

namespace {

TPosInfo Berlin()
{
    TPosInfo p;
    p.Latitude = 52.52;
    p.Longitude = 13.40;
    p.TimeZone = 1;
    p.UseDaylightSaving = true;
    return p;
}

void BM_MoonCycles(benchmark::State &state)
{
    const TPosInfo pos = Berlin();
    astro::TMoonCycles cycles;
    for (auto _ : state) {
        astro::ComputeMoonCycles(pos, uint16_t(state.range(0)), cycles);
        benchmark::DoNotOptimize(cycles.data());
    }
}
BENCHMARK(BM_MoonCycles)->Arg(2024)->Arg(1950)->Unit(benchmark::kMicrosecond);

void BM_SeasonStarts(benchmark::State &state)
{
    const TPosInfo pos = Berlin();
    astro::TSeasonDates seasons{};
    for (auto _ : state) {
        astro::ComputeSeasonStarts(pos, uint16_t(state.range(0)), seasons);
        benchmark::DoNotOptimize(seasons.data());
    }
}
BENCHMARK(BM_SeasonStarts)->Arg(2024)->Arg(1950)->Unit(benchmark::kMicrosecond);

// What the calendar asks for when the year changes: seasons and moon phases of two years.
void BM_YearChangeAstronomy(benchmark::State &state)
{
    const TPosInfo pos = Berlin();
    const uint16_t year = uint16_t(state.range(0));
    astro::TMoonCycles cycles;
    astro::TSeasonDates seasons{};
    for (auto _ : state) {
        for (uint16_t y = year; y <= year + 1; ++y) {
            astro::ComputeSeasonStarts(pos, y, seasons);
            astro::ComputeMoonCycles(pos, y, cycles);
            benchmark::DoNotOptimize(cycles.data());
            benchmark::DoNotOptimize(seasons.data());
        }
    }
}
BENCHMARK(BM_YearChangeAstronomy)->Arg(2024)->Arg(1950)->Unit(benchmark::kMicrosecond);

void BM_DaySummary(benchmark::State &state)
{
    const TPosInfo pos = Berlin();
    const TDateTime date = dt::EncodeDate(2024, 6, 21);
    QString sun, moon;
    uint8_t sign = 0;
    astro::TLunarPhase phase = astro::lpNewMoon;
    for (auto _ : state) {
        astro::DaySummary(pos, sun, moon, date, sign, phase);
        benchmark::DoNotOptimize(sun.constData());
        benchmark::DoNotOptimize(moon.constData());
    }
}
BENCHMARK(BM_DaySummary)->Unit(benchmark::kMicrosecond);

}  // namespace
