// What a navigation step costs: the calendar's day look-ups, the six grids painting, and a
// PageDown in the real window. Each prints its ratio against a floor measured in the same run
// ("xFloor"), so that a loaded machine moves both alike.

#include "app/mainwindow.h"
#include "bench/benchrules.h"
#include "calendar/holidaycalendar.h"
#include "calendar/rulefile.h"
#include "controls/monthgrid.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#ifdef TARNEVIK_BENCH_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include <chrono>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

// Seconds per call of step, over enough calls to take about a tenth of a second.
template <class F> double SecondsPer(F step)
{
    int n = 1;
    for (;;) {
        const auto start = TClock::now();
        for (int i = 0; i < n; ++i)
            step(i);
        const double s = std::chrono::duration<double>(TClock::now() - start).count();
        if (s > 0.1 || n >= 1 << 20)
            return s / n;
        n *= 4;
    }
}

// count active rules on fixed days of January to May, away from the half year painted.
THolidayList RulesInSpring(int count)
{
    return PrivateRules(count, htFix, [](int i) { return holiday_day::Fix(1 + i % 28, 1 + i % 5); });
}

// Six grids of July to December as the window lays them out, painted into one picture.
struct TSixGrids {
    QWidget Parent;
    TQorCalendar *Grids[6];
    QImage Image{QSize(3 * 190, 2 * 150), QImage::Format_RGB32};

    explicit TSixGrids(const TDateQuery &query)
    {
        for (int i = 0; i < 6; ++i) {
            Grids[i] = new TQorCalendar(&Parent);
            Grids[i]->setGeometry(i % 3 * 190, i / 3 * 150, 186, 146);
            Grids[i]->SetYear(2024);
            Grids[i]->SetMonth(7 + i);
            Grids[i]->SetHolidayView(query);
        }
        Parent.resize(Image.size());
    }
    void Paint()
    {
        QPainter p(&Image);
        Parent.render(&p);
    }
};

void BM_PaintSixGrids(benchmark::State &state)
{
    THolidayCalendar calendar(TPosInfo{}, 2024, QString());
    calendar.AssignHolidayList(RulesInSpring(int(state.range(0))));
    TSixGrids grids([&](TDateTime d) { return calendar.Days().GetHolidayView(d); });
    TSixGrids bare([](TDateTime) { return hvNone; });
    const double floor = SecondsPer([&](int) { bare.Paint(); });
    const auto start = TClock::now();
    int64_t n = 0;
    for (auto _ : state) {
        grids.Paint();
        ++n;
    }
    const double own = std::chrono::duration<double>(TClock::now() - start).count() / double(std::max<int64_t>(n, 1));
    state.counters["xFloor"] = own / floor;
}
BENCHMARK(BM_PaintSixGrids)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The 252 look-ups of six grids alone, without painting.
void BM_LookUpSixGrids(benchmark::State &state)
{
    THolidayCalendar calendar(TPosInfo{}, 2024, QString());
    calendar.AssignHolidayList(RulesInSpring(int(state.range(0))));
    const double first = double(dt::DaySerial(2024, 7, 1));
    for (auto _ : state) {
        int sum = 0;
        for (int d = 0; d < 6 * 42; ++d)
            sum += calendar.Days().GetHolidayView(first + d);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LookUpSixGrids)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A rule change: the table of both years and the index of their days, built anew.
void BM_BuildYearIndex(benchmark::State &state)
{
    THolidayCalendar calendar(TPosInfo{}, 2024, QString());
    calendar.AssignHolidayList(RulesInSpring(int(state.range(0))));
    const double day = double(dt::DaySerial(2024, 3, 1));
    for (auto _ : state) {
        calendar.Update();
        benchmark::DoNotOptimize(calendar.Days().GetHolidayView(day));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildYearIndex)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A program INI file with the shipped rules' file name beside it and count rules of its own.
QString WriteIni(const QTemporaryDir &dir, int count)
{
    const QString name = dir.filePath(QStringLiteral("tarnevik.ini"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return name;
    f.write("[Config]\nOptions=16\n");
    if (count > 0) {
        f.write(QStringLiteral("[Holidays]\nCount=%1\n").arg(count).toUtf8());
        int k = 0;
        for (const THoliday &h : RulesInSpring(count))
            f.write(QStringLiteral("[%1]\nName=%2\nActive=1\nView=3\nType=0\nMult=0\nDay=%3\n")
                        .arg(rulefile::SectionName(k++), h.Name)
                        .arg(h.Day)
                        .toUtf8());
    }
    return name;
}

// Until the window has painted what the step changed: posted events, zero timers and what
// they post in turn. On X11 a round trip to the server follows, so that the pictures sent
// have been taken in too.
void Settle()
{
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            break;
    }
#ifdef TARNEVIK_BENCH_XCB
    static xcb_connection_t *const c = [] {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return QGuiApplication::platformName() == u"xcb" && x11 ? x11->connection() : nullptr;
    }();
    if (c)
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
#endif
}

// The floor: a bare window of the same size repainting all of itself.
class TBareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
    }
};

// Apart, so that a profiler can count one step alone (callgrind --toggle-collect).
[[gnu::noinline]] void PageDownOnce(QWidget *window)
{
    QTest::keyClick(window, Qt::Key_PageDown);
    Settle();
}

// One PageDown in the real window, until it settles; the argument is the number of the
// user's own rules besides the shipped ones. The walk goes forward, a year every fourth step,
// and after a century jumps far away, so that no step shows a half year shown shortly
// before and nothing kept from an earlier step can make it look fast. Run it on xcb under Xvfb
// too (QT_QPA_PLATFORM=xcb): there floor and step include sending the picture to the server.
void BM_PageDownStep(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ini = WriteIni(dir, int(state.range(0)));
    auto window = std::make_unique<TfrmTarnevik>(QStringList{QStringLiteral("-ini:") + ini});
    window->ShowForm();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        state.SkipWithError("the window was not shown");
        return;
    }
    window->activateWindow();
    Settle();
    TBareWindow bare;
    bare.setFixedSize(window->size());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        state.SkipWithError("the bare window was not shown");
        return;
    }
    const double floor = SecondsPer([&](int) {
        bare.update();
        Settle();
    });
    bare.hide();
    window->activateWindow();
    Settle();
    constexpr int century = 400;  // steps
    int start = 1200;
    window->ShowHalfYear(1, start);
    Settle();
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        if (n > 0 && n % century == 0) {
            start = 1200 + int(n / century * 1700 % 7000);
            window->ShowHalfYear(1, start);
            Settle();
        }
        const auto from = TClock::now();
        PageDownOnce(window.get());
        seconds += std::chrono::duration<double>(TClock::now() - from).count();
        ++n;
    }
    const double own = seconds / double(std::max<int64_t>(n, 1));
    state.counters["own_us"] = own * 1e6;
    state.counters["floor_us"] = floor * 1e6;
    state.counters["xFloor"] = own / floor;
}
BENCHMARK(BM_PageDownStep)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
