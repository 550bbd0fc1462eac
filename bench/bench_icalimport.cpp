// The iCalendar import with many events, and the calendar a year's view asks afterwards.
// Goals: 10,000 events read and taken in well under a second; a year's view (the table
// rebuilt, every day's colour and the year list) with 10,000 imported entries in well under
// a second too.

#include "calendar/icalimport.h"
#include "calendar/yearlist.h"

#include <benchmark/benchmark.h>

namespace {

// n events of 2026: all-day ones, timed ones in a zone, ranges, some recurring weekly.
QByteArray ManyEvents(int n)
{
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//DE\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray day = QByteArray::number(20260101 + (i % 12) * 100 + i % 28);
        ics += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) + "@example.org\r\nDTSTAMP:20260101T000000Z\r\n";
        switch (i % 4) {
        case 0:
            ics += "DTSTART;VALUE=DATE:" + day + "\r\n";
            break;
        case 1:
            ics += "DTSTART;TZID=Europe/Berlin:" + day + "T100000\r\nDTEND;TZID=Europe/Berlin:" + day + "T113000\r\n";
            break;
        case 2:
            ics += "DTSTART;VALUE=DATE:" + day + "\r\nDURATION:P3D\r\n";
            break;
        default:
            ics += "DTSTART;VALUE=DATE:" + day + "\r\nRRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=4\r\n";
            break;
        }
        ics += "SUMMARY:Termin " + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

TIcsOptions Berlin()
{
    TIcsOptions o;
    o.Zone = QTimeZone("Europe/Berlin");
    return o;
}

void BM_ImportIcsEvents(benchmark::State &state)
{
    const QByteArray ics = ManyEvents(int(state.range(0)));
    int rules = 0;
    for (auto _ : state) {
        THolidayCalendar calendar(TPosInfo{}, 2026, QString());
        const TIcsRead read = ReadIcsData(ics, Berlin());
        if (!read.Error.isEmpty())
            state.SkipWithError(qPrintable(read.Error));
        ApplyIcsImport(calendar, read);
        rules = calendar.HolidayCount();
    }
    state.counters["rules"] = rules;
}
BENCHMARK(BM_ImportIcsEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_YearViewWithImportedEntries(benchmark::State &state)
{
    THolidayCalendar calendar(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    ApplyIcsImport(calendar, ReadIcsData(ManyEvents(int(state.range(0))), Berlin()));
    const int64_t first = dt::DaySerial(2026, 1, 1);
    for (auto _ : state) {
        calendar.ChangeYear(2025);
        calendar.ChangeYear(2026);
        int coloured = 0;
        for (int64_t d = first; d < first + 365; ++d)
            coloured += calendar.Days().GetHolidayView(double(d)) != hvNone;
        benchmark::DoNotOptimize(coloured);
        benchmark::DoNotOptimize(BuildYearList(calendar, 2026).size());
    }
    state.counters["rules"] = calendar.HolidayCount();
}
BENCHMARK(BM_YearViewWithImportedEntries)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
