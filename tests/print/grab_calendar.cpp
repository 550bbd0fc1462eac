// Pictures of every page of the four layouts for a visual check; not a test.
// grab_calendar OUTDIR [YEAR] [DPI] [STATE]; DPI 0: preview pictures of 620 pixels on the long side;
// STATE switches on that federal state's holidays, as "--land" does

#include "calendar/federalstates.h"
#include "calendar/holidaycalendar.h"
#include "print/calendarpage.h"
#include "print/calendarprint.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int year = argc > 2 ? atoi(argv[2]) : 2027;
    const int dpi = argc > 3 ? atoi(argv[3]) : 100;
    QDir().mkpath(out);
    THolidayCalendar calendar(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, year,
                              QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    calendar.SetOptions(true, true);
    if (argc > 4) {
        THolidayList rules = calendar.Holidays();
        ApplyFederalState(rules, QString::fromLocal8Bit(argv[4]));
        calendar.AssignHolidayList(rules);
    }
    calendar.Update();
    const TPaper paper = TPaper::Default();
    for (int layout = 0; layout < LayoutCount; ++layout) {
        TCalendarSettings s;
        s.Layout = layout;
        s.ShowWeeks = true;
        s.ShowHidden = layout == 3;
        const TFPoint size = paper.PrintableSize(layout);
        for (int page = 1; page <= PageCount(layout); ++page) {
            const TFRect rand = CurrentRand(s, size);
            const double w = size.X - rand.Left - rand.Right, h = size.Y - rand.Top - rand.Bottom;
            const QSize preview = w > h ? QSize(620, qRound(620 * h / w)) : QSize(qRound(620 * w / h), 620);
            QImage image = dpi > 0 ? QImage(qRound(size.X / 2.54 * dpi), qRound(size.Y / 2.54 * dpi), QImage::Format_RGB32)
                                   : QImage(preview, QImage::Format_RGB32);
            if (dpi > 0) {
                image.setDotsPerMeterX(qRound(dpi / 0.0254));
                image.setDotsPerMeterY(qRound(dpi / 0.0254));
            }
            image.fill(Qt::lightGray);
            QPainter painter(&image);
            TPlot plot(&painter);
            plot.SetPlotField(size, rand);
            if (dpi > 0)
                plot.SetPrintWindow(shMargin);
            else
                plot.SetScreenWindow(shNoMargin, QPoint(preview.width(), preview.height()));
            DrawPage(plot, page, year, calendar, s);
            painter.end();
            image.save(QStringLiteral("%1/layout%2-page%3.png").arg(out).arg(layout).arg(page, 2, 10, QChar(u'0')));
        }
    }
    return 0;
}
