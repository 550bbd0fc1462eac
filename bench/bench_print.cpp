#include "calendar/holidaycalendar.h"
#include "print/calendarpage.h"
#include "print/calendarprint.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

THolidayCalendar &Calendar()
{
    static THolidayCalendar calendar = [] {
        THolidayCalendar c(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, 2027,
                           QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
        c.SetOptions(true, true);
        c.Update();
        return c;
    }();
    return calendar;
}

// One preview page: the plot field on the pixels a preview of 859 × 596 leaves for it.
void DrawPreviewPage(benchmark::State &state, int layout, int page, QSize size)
{
    TCalendarSettings s;
    s.Layout = layout;
    s.ShowWeeks = true;
    s.ShowHidden = true;
    const TFPoint paper = DefaultPaperSize(IsPortraitLayout(layout));
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        TPlot plot(&painter);
        plot.SetPlotField(paper, CurrentRand(s, paper));
        plot.SetScreenWindow(shNoMargin, QPoint(size.width(), size.height()));
        DrawPage(plot, page, 2027, Calendar(), s);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DrawPageLayout0(benchmark::State &state)
{
    DrawPreviewPage(state, 0, 1, QSize(620, 423));
}
BENCHMARK(BM_DrawPageLayout0)->Unit(benchmark::kMillisecond);

void BM_DrawPageLayout3(benchmark::State &state)
{
    DrawPreviewPage(state, 3, 3, QSize(372, 540));
}
BENCHMARK(BM_DrawPageLayout3)->Unit(benchmark::kMillisecond);

// All twelve pages of the one-month layout into a PDF in memory.
void BM_PdfYearLayout3(benchmark::State &state)
{
    TCalendarSettings s;
    s.Layout = 3;
    s.ShowWeeks = true;
    s.ShowHidden = true;
    const TPaper paper = TPaper::Default();
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteCalendarPdf(buffer, 2027, Calendar(), s, paper);
        bytes = buffer.size();
        benchmark::DoNotOptimize(buffer.data().constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PdfYearLayout3)->Unit(benchmark::kMillisecond);

}  // namespace
