// The iCalendar export over many years: its heap must stay flat in the number of years, as
// only events that reach into the next year can come again. "heap_MB" is the largest heap in
// use while the file is written, over what was in use before.

#include "bench/benchrules.h"
#include "cli/ics.h"

#include <benchmark/benchmark.h>

#include <QIODevice>
#include <QTextStream>
#include <QTimeZone>

#include <algorithm>
#include <malloc.h>

namespace {

// Throws the text away and notes the heap in use whenever the stream hands it a block.
class THeapWatch : public QIODevice {
public:
    THeapWatch() : FBase(InUse()) { open(QIODevice::WriteOnly); }
    size_t Peak() const { return FPeak > FBase ? FPeak - FBase : 0; }

    static size_t InUse() { return mallinfo2().uordblks; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        FPeak = std::max(FPeak, InUse());
        return size;
    }

private:
    size_t FBase;
    size_t FPeak = 0;
};

// Rules that each give an event every week.
THolidayCalendar WeeklyRules(int count)
{
    THolidayCalendar calendar(TPosInfo{}, 2000, QString());
    calendar.AssignHolidayList(PrivateRules(count, htWeek, [](int i) { return (1 << 16) | (1 << 8) | (i % 7); }));
    return calendar;
}

void BM_IcsWeeklyRulesOverYears(benchmark::State &state)
{
    const int years = int(state.range(0));
    THolidayCalendar calendar = WeeklyRules(200);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1767225600, QTimeZone::utc());
    size_t peak = 0;
    for (auto _ : state) {
        THeapWatch sink;
        QTextStream out(&sink);
        WriteIcsCalendar(out, calendar, 2000, 2000 + years - 1, stamp);
        out.flush();
        peak = std::max(peak, sink.Peak());
    }
    state.counters["heap_MB"] = double(peak) / (1024 * 1024);
    state.counters["events"] = double(years) * 200 * 52;
}
BENCHMARK(BM_IcsWeeklyRulesOverYears)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
