#include "astro/sunmoon.h"
#include "astro/yearevents.h"

#include <benchmark/benchmark.h>

namespace {

// zoned: the place's clock from the IANA zone instead of zone 1 with the European rule.
TPosInfo Berlin(bool zoned = false)
{
    TPosInfo p;
    p.Latitude = 52.52;
    p.Longitude = 13.40;
    p.TimeZone = 1;
    p.UseDaylightSaving = true;
    if (zoned)
        p.ZoneId = "Europe/Berlin";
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

// What the calendar asks for when the year changes: seasons and moon phases of two years;
// second argument 1: the place's clock from its zone.
void BM_YearChangeAstronomy(benchmark::State &state)
{
    const TPosInfo pos = Berlin(state.range(1) != 0);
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
BENCHMARK(BM_YearChangeAstronomy)->ArgsProduct({{2024, 1950}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One position of the moon from the series that the rise and set are refined on.
void BM_MoonPositionAccurate(benchmark::State &state)
{
    double jd = 2460482.5;
    for (auto _ : state) {
        astro::TAstroRecord moon;
        astro::ComputeMoonAccurate(moon, jd);
        benchmark::DoNotOptimize(moon.Dec);
        jd += 0.01;
    }
}
BENCHMARK(BM_MoonPositionAccurate)->Unit(benchmark::kNanosecond);

// Berlin at midsummer; Tromsø on a day the moon only peeps over the horizon (2 October 2025)
// and on one it stays up (9 January 2025), where the moon's events are looked for again;
// second argument 1: the offsets looked up in the place's zone, 2: the same on the day the
// clocks go back (31 March 2024 for Berlin), where each event has its own lookup.
void BM_DaySummary(benchmark::State &state)
{
    TPosInfo pos = Berlin(state.range(1) != 0);
    TDateTime date = dt::EncodeDate(2024, state.range(1) == 2 ? 3 : 6, state.range(1) == 2 ? 31 : 21);
    if (state.range(0) > 0) {
        pos.Latitude = 69.65;
        pos.Longitude = 18.96;
        if (state.range(1) != 0)
            pos.ZoneId = "Europe/Oslo";
        date = state.range(0) == 1 ? dt::EncodeDate(2025, 10, 2) : dt::EncodeDate(2025, 1, 9);
    }
    QString sun, moon;
    uint8_t sign = 0;
    astro::TLunarPhase phase = astro::lpNewMoon;
    for (auto _ : state) {
        astro::DaySummary(pos, sun, moon, date, sign, phase);
        benchmark::DoNotOptimize(sun.constData());
        benchmark::DoNotOptimize(moon.constData());
    }
}
BENCHMARK(BM_DaySummary)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({0, 1})->Args({1, 1})->Args({2, 1})->Args({0, 2})->Unit(benchmark::kMicrosecond);

}  // namespace
