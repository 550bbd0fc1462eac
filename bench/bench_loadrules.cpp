#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "calendar/yearlist.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A program INI file of `count` weekly rules, as a user's generated file might hold them.
QString WriteManyRules(const QTemporaryDir &dir, int count)
{
    const QString name = dir.filePath(QStringLiteral("many.ini"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QStringLiteral("[Holidays]\nCount=%1\n").arg(count).toUtf8());
    for (int i = 0; i < count; ++i)
        f.write(QStringLiteral("[%1]\nName=Termin %2\nActive=1\nView=3\nType=4\nMult=0\nDay=%3\n")
                    .arg(rulefile::SectionName(i))
                    .arg(i)
                    .arg(holiday_day::Week(i % 7, 1 + i % 4, 1 + i % 50))
                    .toUtf8());
    return name;
}

// What `tarnevik-cli termine` does with a program INI file of 100,000 rules: read them, build
// the table of two years and list one of them. Goal: under 2 s and under 1 GB.
void BM_LoadManyRules(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ini = WriteManyRules(dir, int(state.range(0)));
    for (auto _ : state) {
        THolidayCalendar calendar(TPosInfo{}, 2024, QString());
        rulefile::InitData(calendar, ini, false, false, hvHoliday);
        const QVector<TYearListItem> items = BuildYearList(calendar, 2024);
        benchmark::DoNotOptimize(items.data());
        state.counters["items"] = double(items.size());
    }
}
BENCHMARK(BM_LoadManyRules)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
