#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "core/localityfile.h"
#include "platform/inifile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Resident memory of this process, in MB, from the kernel's own count.
double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// Closing the window with the shipped rules and N own ones: every rule section erased and
// written again, then the file replaced. Goal: linear, 100,000 rules in at most 1 s.
void BM_SaveManyRules(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tarnevik.ini"));
    THolidayCalendar calendar(TPosInfo{}, 2024, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    THolidayList rules = calendar.Holidays();
    for (int i = 0; i < state.range(0); ++i)
        rules.push_back(THoliday{QStringLiteral("Termin %1").arg(i), true, hvPrivate, htFix, 1 + i % 28 + 256 * (1 + i % 12), 0, 0});
    calendar.AssignHolidayList(rules);
    rulefile::InitData(calendar, ini, false, false, hvHoliday);
    QString error;
    rulefile::SaveData(calendar, &error);  // the file the next saves find and rewrite
    for (auto _ : state) {
        if (!rulefile::SaveData(calendar, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rules"] = double(rules.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveManyRules)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// An INI file of N empty sections, the smallest a section can be: time linear in N, memory a
// small multiple of the file (counter "MB" against "fileMB").
void BM_LoadManySections(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("sections.ini"));
    QByteArray bytes;
    for (int i = 0; i < state.range(0); ++i)
        bytes += "[s" + QByteArray::number(i) + "]\n";
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        state.SkipWithError("no file");
        return;
    }
    f.close();
    double grown = 0;
    for (auto _ : state) {
        const double before = ResidentMb();
        const TIniFile ini(name);
        grown = std::max(grown, ResidentMb() - before);
        benchmark::DoNotOptimize(ini.SectionExists(QStringLiteral("s1")));
    }
    state.counters["fileMB"] = double(bytes.size()) / (1024 * 1024);
    state.counters["MB"] = grown;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadManySections)->RangeMultiplier(4)->Range(25000, 1600000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

const QString PlaceFile = QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/D-Orte.dat");

// "Ort auswählen" the first time in a run: the shipped list read and sorted.
void BM_PlaceListFirstOpening(benchmark::State &state)
{
    for (auto _ : state) {
        TLocalityList list;
        benchmark::DoNotOptimize(list.LoadData(PlaceFile).NamesMet);
    }
}
BENCHMARK(BM_PlaceListFirstOpening)->Unit(benchmark::kMillisecond);

// Every later opening while the file is unchanged. Goal: at most 30 ms.
void BM_PlaceListLaterOpening(benchmark::State &state)
{
    TLocalityList list;
    list.LoadData(PlaceFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.LoadData(PlaceFile).NamesMet);
    state.counters["places"] = double(list.Count());
}
BENCHMARK(BM_PlaceListLaterOpening)->Unit(benchmark::kMicrosecond);

}  // namespace
