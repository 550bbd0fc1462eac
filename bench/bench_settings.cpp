#include "bench/benchrules.h"
#include "calendar/holidaycalendar.h"
#include "core/settings.h"
#include "dialogs/settingsdialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// A calendar of `count` private fixed days, all shown.
THolidayCalendar ManyPrivateRules(int count)
{
    const THolidayList rules = PrivateRules(count, htFix, [](int i) { return holiday_day::Fix(1 + i % 28, 1 + i % 12); });
    THolidayCalendar c(TPosInfo{}, 2026, QString());
    c.AssignHolidayList(rules);
    return c;
}

// Runs act once the dialog is up, inside its modal loop, then cancels it.
void WhileOpen(TTarnevikSettingsDialog &dlg, THolidayCalendar &cal, const std::function<void()> &act)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &dlg || !dlg.isVisible())
            return;
        poll.stop();
        act();
        dlg.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    poll.start();
    TSettings settings;
    settings.Config.Pos = cal.PosInfo();
    dlg.Execute(settings, cal);
}

// Opening the settings with N own rules: the list filled and shown, then Abbrechen.
void BM_OpenSettings(benchmark::State &state)
{
    THolidayCalendar cal = ManyPrivateRules(int(state.range(0)));
    TTarnevikSettingsDialog dlg;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        WhileOpen(dlg, cal, [] {});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_OpenSettings)->Arg(1000)->Arg(19000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Switching the whole group of N rules off and on again with the group's two buttons.
void BM_SwitchGroup(benchmark::State &state)
{
    THolidayCalendar cal = ManyPrivateRules(int(state.range(0)));
    TTarnevikSettingsDialog dlg;
    WhileOpen(dlg, cal, [&] {
        auto *off = dlg.findChild<QPushButton *>(QStringLiteral("bbUncheckGroup"));
        auto *on = dlg.findChild<QPushButton *>(QStringLiteral("bbCheckGroup"));
        for (auto _ : state) {
            off->click();
            on->click();
            QApplication::processEvents();
        }
    });
}
BENCHMARK(BM_SwitchGroup)->Arg(1000)->Arg(19000)->Unit(benchmark::kMillisecond);

}  // namespace
