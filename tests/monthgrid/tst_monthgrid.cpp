#include "controls/monthgrid.h"

#include <QDate>
#include <QImage>
#include <QMap>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

TDateTime Serial(QDate d)
{
    return dt::EncodeDate(d.year(), d.month(), d.day());
}

QDate ToQDate(TDateTime v)
{
    const dt::TYmd d = dt::DecodeDate(v);
    return QDate(d.Year, d.Month, d.Day);
}

void PinToday(QDate today)
{
    const TDateTime now = Serial(today) + 0.5;
    dt::SetClock([now] { return now; });
}

const QColor clCream(255, 251, 240);
const QColor clFixed(198, 235, 255);

// Checks a painted cell: its background at the top-left corner, and enough pixels of the
// text colour to be a glyph rather than a stray edge.
void VerifyCellColours(const TQorCalendar &grid, int col, int row, const QColor &back, const QColor &text)
{
    const QImage image = const_cast<TQorCalendar &>(grid).grab().toImage();
    const QRect cell = grid.CellRect(col, row);
    QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(3, 3)), back);
    int textPixels = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            textPixels += image.pixelColor(x, y) == text;
    QVERIFY2(textPixels >= 6, qPrintable(QStringLiteral("%1 pixels of the text colour").arg(textPixels)));
}

}  // namespace

class TestMonthGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void headerAndWeekColumn_data();
    void headerAndWeekColumn();
    void colours_data();
    void colours();
    void todayShowsOnEveryColour_data();
    void todayShowsOnEveryColour();
    void fixedCells_data();
    void fixedCells();
    void weekNumbersInSmallerFont();
    void copiedCellsLookDrawn_data();
    void copiedCellsLookDrawn();
    void setters_data();
    void setters();
    void monthAndYearSteps_data();
    void monthAndYearSteps();
    void calendarDateRange_data();
    void calendarDateRange();
    void cellSize_data();
    void cellSize();
    void mouseSelection_data();
    void mouseSelection();
    void greyDaysOutsideDateRangeRefused_data();
    void greyDaysOutsideDateRangeRefused();
    void keyboardSelection();
    void doubleClickAndMouseMove();
    void todayMovesWhenTold();

private:
    std::unique_ptr<TQorCalendar> MakeGrid(int year, int month);
    bool FindCell(const TQorCalendar &grid, QDate date, int &col, int &row);
};

void TestMonthGrid::init()
{
    PinToday(QDate(2024, 6, 12));
}

void TestMonthGrid::cleanup()
{
    dt::SetClock({});
}

std::unique_ptr<TQorCalendar> TestMonthGrid::MakeGrid(int year, int month)
{
    // Set up as the main window does: 180 × 145, cream, light blue fixed cells, bold font.
    auto grid = std::make_unique<TQorCalendar>();
    grid->resize(180, 145);
    grid->SetColor(clCream);
    grid->SetFixedColor(clFixed);
    QFont f(QStringLiteral("Sans"));
    f.setPointSize(9);
    f.setBold(true);
    // Solid glyphs let the test find the exact text colour among the pixels.
    f.setStyleStrategy(QFont::NoAntialias);
    grid->setFont(f);
    grid->SetYear(year);
    grid->SetMonth(month);
    return grid;
}

bool TestMonthGrid::FindCell(const TQorCalendar &grid, QDate date, int &col, int &row)
{
    for (row = 1; row < grid.RowCount(); ++row)
        for (col = grid.FixedCols(); col < grid.ColCount(); ++col)
            if (ToQDate(grid.GetCellDate(col, row)) == date)
                return true;
    return false;
}

void TestMonthGrid::layout_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("startOfWeek");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("day");  // day column 0 ... 6
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("shownMonth");

    QTest::newRow("April 2024 row 1 starts 25 March") << 2024 << 4 << 1 << 1 << 0 << QDate(2024, 3, 25) << false;
    QTest::newRow("April 2024 row 1 ends 31 March") << 2024 << 4 << 1 << 1 << 6 << QDate(2024, 3, 31) << false;
    QTest::newRow("April 2024 day 1 opens row 2") << 2024 << 4 << 1 << 2 << 0 << QDate(2024, 4, 1) << true;
    QTest::newRow("April 2024 day 30 in row 6") << 2024 << 4 << 1 << 6 << 1 << QDate(2024, 4, 30) << true;
    QTest::newRow("September 2024 row 1 starts 26 August") << 2024 << 9 << 1 << 1 << 0 << QDate(2024, 8, 26) << false;
    QTest::newRow("September 2024 day 1 in last column") << 2024 << 9 << 1 << 1 << 6 << QDate(2024, 9, 1) << true;
    QTest::newRow("September 2024 ends in row 6") << 2024 << 9 << 1 << 6 << 0 << QDate(2024, 9, 30) << true;
    QTest::newRow("February 2021 row 1 is January") << 2021 << 2 << 1 << 1 << 6 << QDate(2021, 1, 31) << false;
    QTest::newRow("February 2021 day 1 opens row 2") << 2021 << 2 << 1 << 2 << 0 << QDate(2021, 2, 1) << true;
    QTest::newRow("February 2021 day 28 closes row 5") << 2021 << 2 << 1 << 5 << 6 << QDate(2021, 2, 28) << true;
    QTest::newRow("February 2021 row 6 is March") << 2021 << 2 << 1 << 6 << 0 << QDate(2021, 3, 1) << false;
    QTest::newRow("leap February 2024 day 29") << 2024 << 2 << 1 << 5 << 3 << QDate(2024, 2, 29) << true;
    QTest::newRow("Sunday start, September 2024 opens row 2") << 2024 << 9 << 0 << 2 << 0 << QDate(2024, 9, 1) << true;
    QTest::newRow("Sunday start, April 2024 day 1 in column 2") << 2024 << 4 << 0 << 1 << 1 << QDate(2024, 4, 1) << true;
    QTest::newRow("Saturday start, June 2024 opens row 2") << 2024 << 6 << 6 << 2 << 0 << QDate(2024, 6, 1) << true;
}

void TestMonthGrid::layout()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, startOfWeek);
    QFETCH(int, row);
    QFETCH(int, day);
    QFETCH(QDate, date);
    QFETCH(bool, shownMonth);

    for (const bool weekColumn : {true, false}) {
        auto grid = MakeGrid(year, month);
        grid->SetShowWeekOfYear(weekColumn);
        grid->SetStartOfWeek(startOfWeek);
        const int col = grid->FixedCols() + day;
        QCOMPARE(ToQDate(grid->GetCellDate(col, row)), date);
        const int value = grid->GetCellValue(col, row);
        QCOMPARE(value & TQorCalendar::cvDayMask, date.day());
        QCOMPARE(!(value & TQorCalendar::cvOtherMonth), shownMonth);
        // The header names the weekday of the column (1 = Sunday).
        QCOMPARE(grid->GetCellValue(col, 0), date.dayOfWeek() % 7 + 1);
    }
}

void TestMonthGrid::headerAndWeekColumn_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::addColumn<QDate>("date");

    QTest::newRow("week header") << 2024 << 4 << 0 << -1 << QDate();
    QTest::newRow("January 2021 row 1 is week 53") << 2021 << 1 << 1 << 53 << QDate(2020, 12, 27);
    QTest::newRow("January 2021 row 2 is week 1") << 2021 << 1 << 2 << 1 << QDate(2021, 1, 3);
    QTest::newRow("December 2024 row 6 is week 1") << 2024 << 12 << 6 << 1 << QDate(2024, 12, 29);
    QTest::newRow("April 2024 row 1 is week 13") << 2024 << 4 << 1 << 13 << QDate(2024, 3, 24);
}

void TestMonthGrid::headerAndWeekColumn()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(QDate, date);

    auto grid = MakeGrid(year, month);
    QCOMPARE(grid->GetCellValue(0, row), value);
    // The week-number column stands for the day before the row's first day cell.
    if (row > 0)
        QCOMPARE(ToQDate(grid->GetCellDate(0, row)), date);
    else
        QCOMPARE(grid->GetCellDate(0, row), 0.0);
}

void TestMonthGrid::colours_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("showCurrent");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("text");

    using G = TQorCalendar;
    const QDate weekday(2024, 4, 10), sunday(2024, 4, 14), june(2024, 6, 12);
    // Red and grey are darkened from the classic 255, 0, 0 and 128, 128, 128 for contrast.
    const QColor red(176, 0, 0), yellow(255, 255, 0), white(255, 255, 255), black(0, 0, 0),
        navy(0, 0, 128), grey(96, 96, 96), orange(255, 208, 135), green(192, 220, 192),
        blue(210, 226, 255), link = QPalette().color(QPalette::Link);

    QTest::newRow("plain weekday") << june << weekday << int(hvNone) << false << true << 0 << clCream << black;
    QTest::newRow("hidden and moon views add nothing") << june << weekday << int(hvHidden) << false << true << 0 << clCream << black;
    QTest::newRow("moon view adds nothing") << june << weekday << int(hvMoon) << false << true << 0 << clCream << black;
    QTest::newRow("plain Sunday") << june << sunday << int(hvNone) << false << true << G::cvSunday << clCream << red;
    QTest::newRow("holiday on a Sunday") << june << sunday << int(hvHoliday) << false << true << G::cvHoliday << orange << red;
    QTest::newRow("private on a Sunday") << june << sunday << int(hvPrivate) << false << true << (G::cvSunday | G::cvPrivate) << green << red;
    QTest::newRow("other on a weekday") << june << weekday << int(hvOther) << false << true << G::cvOther << blue << black;
    QTest::newRow("today") << weekday << weekday << int(hvNone) << false << true << G::cvToday << navy << yellow;
    QTest::newRow("today not shown") << weekday << weekday << int(hvNone) << false << false << 0 << clCream << black;
    QTest::newRow("today on a Sunday") << sunday << sunday << int(hvNone) << false << true << (G::cvSunday | G::cvToday) << red << yellow;
    QTest::newRow("holiday today") << weekday << weekday << int(hvHoliday) << false << true << (G::cvHoliday | G::cvToday) << red << white;
    QTest::newRow("private today") << weekday << weekday << int(hvPrivate) << false << true << (G::cvPrivate | G::cvToday) << green << red;
    QTest::newRow("other today") << weekday << weekday << int(hvOther) << false << true << (G::cvOther | G::cvToday) << blue << red;
    QTest::newRow("holiday today on a Sunday") << sunday << sunday << int(hvHoliday) << false << true << (G::cvHoliday | G::cvToday) << red << white;
    QTest::newRow("private today on a Sunday") << sunday << sunday << int(hvPrivate) << false << true << (G::cvSunday | G::cvPrivate | G::cvToday) << green << red;
    QTest::newRow("other on a Sunday") << june << sunday << int(hvOther) << false << true << (G::cvSunday | G::cvOther) << blue << red;
    QTest::newRow("hidden view today") << weekday << weekday << int(hvHidden) << false << true << G::cvToday << navy << yellow;
    QTest::newRow("marked holiday today") << weekday << weekday << int(hvHoliday) << true << true << (G::cvHoliday | G::cvToday | G::cvMarked) << link << orange;
    QTest::newRow("marked private Sunday") << june << sunday << int(hvPrivate) << true << true << (G::cvSunday | G::cvPrivate | G::cvMarked) << link << orange;
    QTest::newRow("today in the neighbouring month") << QDate(2024, 3, 31) << QDate(2024, 3, 31) << int(hvHoliday) << true << true << G::cvOtherMonth << clCream << grey;
    QTest::newRow("neighbouring month after the end") << june << QDate(2024, 5, 1) << int(hvPrivate) << false << true << G::cvOtherMonth << clCream << grey;
}

void TestMonthGrid::colours()
{
    QFETCH(QDate, today);
    QFETCH(QDate, day);
    QFETCH(int, view);
    QFETCH(bool, marked);
    QFETCH(bool, showCurrent);
    QFETCH(int, flags);
    QFETCH(QColor, back);
    QFETCH(QColor, text);

    PinToday(today);
    auto grid = MakeGrid(2024, 4);
    grid->SetShowCurrentDate(showCurrent);
    const TDateTime coloured = Serial(day);
    grid->SetHolidayView([coloured, view](TDateTime d) { return d == coloured ? THolidayView(view) : hvNone; });
    if (marked)
        grid->SetMarkDate(coloured);

    int col, row;
    QVERIFY(FindCell(*grid, day, col, row));
    const int value = grid->GetCellValue(col, row);
    QCOMPARE(value & TQorCalendar::cvDayMask, day.day());
    QCOMPARE(value & ~TQorCalendar::cvDayMask, flags);
    VerifyCellColours(*grid, col, row, back, text);
}

void TestMonthGrid::todayShowsOnEveryColour_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("marked");
    const QDate weekday(2024, 4, 10), sunday(2024, 4, 14);
    for (const auto &[name, view] : {std::pair{"plain", hvNone}, {"holiday", hvHoliday}, {"private", hvPrivate}, {"other", hvOther}})
        for (const bool marked : {false, true}) {
            QTest::addRow("%s weekday%s", name, marked ? ", marked" : "") << weekday << int(view) << marked;
            QTest::addRow("%s Sunday%s", name, marked ? ", marked" : "") << sunday << int(view) << marked;
        }
}

void TestMonthGrid::todayShowsOnEveryColour()
{
    // The same day drawn once as today and once with today elsewhere: today's cell must look
    // different whatever colours the day has (a private Sunday is red on green either way).
    QFETCH(QDate, day);
    QFETCH(int, view);
    QFETCH(bool, marked);
    QImage cells[2];
    for (const bool isToday : {false, true}) {
        PinToday(isToday ? day : QDate(2024, 6, 12));
        auto grid = MakeGrid(2024, 4);
        const TDateTime coloured = Serial(day);
        grid->SetHolidayView([coloured, view](TDateTime d) { return d == coloured ? THolidayView(view) : hvNone; });
        if (marked)
            grid->SetMarkDate(coloured);
        int col, row;
        QVERIFY(FindCell(*grid, day, col, row));
        cells[isToday] = grid->grab().toImage().copy(grid->CellRect(col, row));
    }
    // The edge of the cell: the day's background when not today, a frame all round in a
    // colour unlike the background when today.
    const QImage &plain = cells[0], &today = cells[1];
    const QColor frame = today.pixelColor(0, 0);
    QVERIFY(frame != today.pixelColor(3, 3));
    QCOMPARE(plain.size(), today.size());
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            if (x != 0 && y != 0 && x != plain.width() - 1 && y != plain.height() - 1)
                continue;
            QCOMPARE(plain.pixelColor(x, y), plain.pixelColor(3, 3));
            QCOMPARE(today.pixelColor(x, y), frame);
        }
}

void TestMonthGrid::copiedCellsLookDrawn_data()
{
    QTest::addColumn<bool>("weekNumbers");
    QTest::addColumn<int>("gridLines");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("newSize");  // points of the font after the first painting; 0: kept
    QTest::addRow("plain") << true << 0 << 1 << 0;
    QTest::addRow("without week numbers") << false << 0 << 1 << 0;
    QTest::addRow("grid lines") << true << 1 << 1 << 0;
    QTest::addRow("pixel ratio 2") << true << 0 << 2 << 0;
    QTest::addRow("font changed") << true << 0 << 1 << 8;
    QTest::addRow("captions wider than their cells") << true << 0 << 1 << 13;
}

void TestMonthGrid::copiedCellsLookDrawn()
{
    // On an image of the backing store's format the cells are copied from pictures made once;
    // on another format they are drawn. Both, the first painting and the next, look the same.
    QFETCH(bool, weekNumbers);
    QFETCH(int, gridLines);
    QFETCH(int, ratio);
    QFETCH(int, newSize);
    auto grid = MakeGrid(2024, 4);
    QFont f(QStringLiteral("Sans"));
    f.setPointSize(9);
    f.setBold(true);
    grid->setFont(f);
    grid->SetShowWeekOfYear(weekNumbers);
    grid->SetGridLineWidth(gridLines);
    grid->SetMarkDate(Serial(QDate(2024, 4, 20)));
    grid->SetHolidayView([](TDateTime d) {
        const int day = ToQDate(d).day();
        return day % 7 == 1 ? hvHoliday : day % 7 == 2 ? hvPrivate : day % 7 == 3 ? hvOther : hvNone;
    });
    const auto paint = [&](QImage::Format format) {
        QImage image(grid->size() * ratio, format);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        grid->render(&image);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    paint(QImage::Format_RGB32);
    if (newSize > 0) {
        f.setPointSize(newSize);
        grid->setFont(f);
    }
    const QImage drawn = paint(QImage::Format_ARGB32);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (int round = 0; round < 2; ++round) {
            const QImage copied = paint(format);
            QCOMPARE(copied.size(), drawn.size());
            QVERIFY2(copied == drawn, qPrintable(QStringLiteral("format %1, painting %2").arg(int(format)).arg(round + 1)));
        }
}

void TestMonthGrid::fixedCells_data()
{
    QTest::addColumn<bool>("weekColumn");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("text");

    const QColor black(0, 0, 0), grey(96, 96, 96);
    QTest::newRow("weekday name") << true << 1 << 0 << clFixed << black;
    QTest::newRow("Sunday name stays black") << true << 7 << 0 << clFixed << black;
    QTest::newRow("week-number header") << true << 0 << 0 << clFixed << grey;
    QTest::newRow("week number on the control colour") << true << 0 << 3 << clCream << grey;
    QTest::newRow("first name without week column") << false << 0 << 0 << clFixed << black;
}

void TestMonthGrid::fixedCells()
{
    QFETCH(bool, weekColumn);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QColor, back);
    QFETCH(QColor, text);

    auto grid = MakeGrid(2024, 4);
    grid->SetShowWeekOfYear(weekColumn);
    VerifyCellColours(*grid, col, row, back, text);
}

void TestMonthGrid::weekNumbersInSmallerFont()
{
    // Row 1 of April 2024: week 13 beside the grey 25 March, both grey text.
    auto grid = MakeGrid(2024, 4);
    const QImage image = grid->grab().toImage();
    const auto textHeight = [&](int col) {
        const QRect cell = grid->CellRect(col, 1);
        int top = cell.bottom(), bottom = cell.top();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) == QColor(96, 96, 96)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    const int week = textHeight(0), day = textHeight(1);
    QVERIFY2(week > 0 && week < day, qPrintable(QStringLiteral("week %1, day %2 pixels high").arg(week).arg(day)));
}

void TestMonthGrid::setters_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("changes");

    QTest::newRow("Day 31 in a 30-day month ignored") << QDate(2024, 4, 15) << "Day" << 31 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Day 0 ignored") << QDate(2024, 4, 15) << "Day" << 0 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Day 30 in a 30-day month") << QDate(2024, 4, 15) << "Day" << 30 << QDate(2024, 4, 30) << 30 << 1;
    QTest::newRow("Month 2 from day 31 clamps the date only") << QDate(2024, 1, 31) << "Month" << 2 << QDate(2024, 2, 29) << 31 << 1;
    QTest::newRow("Month 2 in a common year") << QDate(2023, 3, 31) << "Month" << 2 << QDate(2023, 2, 28) << 31 << 1;
    QTest::newRow("Month unchanged ignored") << QDate(2024, 4, 15) << "Month" << 4 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Month 13 ignored") << QDate(2024, 4, 15) << "Month" << 13 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Month 0 ignored") << QDate(2024, 4, 15) << "Month" << 0 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Year from 29 February clamps") << QDate(2024, 2, 29) << "Year" << 2023 << QDate(2023, 2, 28) << 29 << 1;
    QTest::newRow("Year unchanged ignored") << QDate(2024, 4, 15) << "Year" << 2024 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Year 0 ignored") << QDate(2024, 4, 15) << "Year" << 0 << QDate(2024, 4, 15) << 15 << 0;
    QTest::newRow("Year 10000 ignored") << QDate(2024, 4, 15) << "Year" << 10000 << QDate(2024, 4, 15) << 15 << 0;
}

void TestMonthGrid::setters()
{
    QFETCH(QDate, start);
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(QDate, date);
    QFETCH(int, day);
    QFETCH(int, changes);

    auto grid = MakeGrid(2000, 1);
    grid->SetCalendarDate(Serial(start));
    QSignalSpy changed(grid.get(), &TQorCalendar::OnChange);
    if (property == u"Day")
        grid->SetDay(value);
    else if (property == u"Month")
        grid->SetMonth(value);
    else
        grid->SetYear(value);
    QCOMPARE(ToQDate(grid->CalendarDate()), date);
    QCOMPARE(grid->Day(), day);
    QCOMPARE(grid->Month(), date.month());
    QCOMPARE(grid->Year(), date.year());
    QCOMPARE(changed.count(), changes);
    // The shown month is the date's: its last day is the last non-grey cell.
    int col, row;
    QVERIFY(FindCell(*grid, date.addDays(date.daysInMonth() - date.day()), col, row));
    QVERIFY(!(grid->GetCellValue(col, row) & TQorCalendar::cvOtherMonth));
    QVERIFY(FindCell(*grid, date.addDays(date.daysInMonth() - date.day() + 1), col, row));
    QVERIFY(grid->GetCellValue(col, row) & TQorCalendar::cvOtherMonth);
}

void TestMonthGrid::monthAndYearSteps_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QDate>("date");

    QTest::newRow("next month from 31 January") << QDate(2024, 1, 31) << "NextMonth" << QDate(2024, 2, 29);
    QTest::newRow("previous month from 31 March") << QDate(2023, 3, 31) << "PrevMonth" << QDate(2023, 2, 28);
    QTest::newRow("next month over New Year") << QDate(2024, 12, 15) << "NextMonth" << QDate(2025, 1, 15);
    QTest::newRow("previous month over New Year") << QDate(2025, 1, 31) << "PrevMonth" << QDate(2024, 12, 31);
    QTest::newRow("previous year from 29 February") << QDate(2024, 2, 29) << "PrevYear" << QDate(2023, 2, 28);
    QTest::newRow("next year from 29 February") << QDate(2024, 2, 29) << "NextYear" << QDate(2025, 2, 28);
    QTest::newRow("next year on an ordinary day") << QDate(2024, 7, 31) << "NextYear" << QDate(2025, 7, 31);
    QTest::newRow("next month from December 9999 stays") << QDate(9999, 12, 15) << "NextMonth" << QDate(9999, 12, 15);
    QTest::newRow("previous month from January 1 stays") << QDate(1, 1, 15) << "PrevMonth" << QDate(1, 1, 15);
    QTest::newRow("next year from 9999 stays") << QDate(9999, 6, 30) << "NextYear" << QDate(9999, 6, 30);
    QTest::newRow("previous year from 1 stays") << QDate(1, 6, 30) << "PrevYear" << QDate(1, 6, 30);
}

void TestMonthGrid::monthAndYearSteps()
{
    QFETCH(QDate, start);
    QFETCH(QString, step);
    QFETCH(QDate, date);

    auto grid = MakeGrid(2000, 1);
    grid->SetCalendarDate(Serial(start));
    if (step == u"NextMonth")
        grid->NextMonth();
    else if (step == u"PrevMonth")
        grid->PrevMonth();
    else if (step == u"NextYear")
        grid->NextYear();
    else
        grid->PrevYear();
    QCOMPARE(ToQDate(grid->CalendarDate()), date);
    // Day, Month and Year follow, so the day setter works within the new month.
    QCOMPARE(grid->Month(), date.month());
    QCOMPARE(grid->Year(), date.year());
    QCOMPARE(grid->DaysThisMonth(), date.daysInMonth());
    grid->SetDay(date.daysInMonth());
    QCOMPARE(ToQDate(grid->CalendarDate()), QDate(date.year(), date.month(), date.daysInMonth()));
}

void TestMonthGrid::calendarDateRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDate>("date");  // invalid: refused

    QTest::newRow("last day of 9999") << Serial(QDate(9999, 12, 31)) << QDate(9999, 12, 31);
    QTest::newRow("first day of year 1") << Serial(QDate(1, 1, 1)) << QDate(1, 1, 1);
    QTest::newRow("day after 9999 refused") << Serial(QDate(9999, 12, 31)) + 1 << QDate();
    QTest::newRow("day before year 1 refused") << Serial(QDate(1, 1, 1)) - 1 << QDate();
    QTest::newRow("not a number refused") << std::nan("") << QDate();
    QTest::newRow("far future refused") << 1e12 << QDate();
}

void TestMonthGrid::calendarDateRange()
{
    QFETCH(double, value);
    QFETCH(QDate, date);

    const QDate start(2024, 4, 15);
    auto grid = MakeGrid(2000, 1);
    grid->SetCalendarDate(Serial(start));
    QSignalSpy changed(grid.get(), &TQorCalendar::OnChange);
    grid->SetCalendarDate(value);
    const QDate shown = date.isValid() ? date : start;
    QCOMPARE(ToQDate(grid->CalendarDate()), shown);
    QCOMPARE(grid->Day(), shown.day());
    QCOMPARE(grid->Month(), shown.month());
    QCOMPARE(grid->Year(), shown.year());
    QCOMPARE(changed.count(), date.isValid() ? 1 : 0);
    int col, row;
    QVERIFY(FindCell(*grid, shown, col, row));
    QCOMPARE(grid->GetCellValue(col, row) & TQorCalendar::cvDayMask, shown.day());
    // The edge months lay out and paint their neighbouring days without a fault.
    QVERIFY(!grid->grab().isNull());
}

void TestMonthGrid::cellSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("weekColumn");
    QTest::addColumn<bool>("border");
    QTest::addColumn<int>("gridLine");
    QTest::addColumn<int>("colWidth");
    QTest::addColumn<int>("rowHeight");

    QTest::newRow("main window grid") << QSize(180, 145) << true << true << 0 << 22 << 20;
    QTest::newRow("without week column") << QSize(180, 145) << false << true << 0 << 25 << 20;
    QTest::newRow("without border") << QSize(180, 145) << true << false << 0 << 23 << 21;
    QTest::newRow("grid lines of 2") << QSize(180, 145) << true << true << 2 << 20 << 19;
    QTest::newRow("larger grid") << QSize(300, 200) << true << true << 0 << 37 << 28;
}

void TestMonthGrid::cellSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, weekColumn);
    QFETCH(bool, border);
    QFETCH(int, gridLine);
    QFETCH(int, colWidth);
    QFETCH(int, rowHeight);

    auto grid = MakeGrid(2024, 4);
    grid->SetShowWeekOfYear(weekColumn);
    grid->SetBorderStyle(border ? bsSingle : bsNone);
    grid->SetGridLineWidth(gridLine);
    grid->resize(size);
    QCOMPARE(grid->ColCount(), weekColumn ? 8 : 7);
    QCOMPARE(grid->DefaultColWidth(), colWidth);
    QCOMPARE(grid->DefaultRowHeight(), rowHeight);
}

void TestMonthGrid::mouseSelection_data()
{
    QTest::addColumn<QDate>("target");  // invalid: the header cell of column 3
    QTest::addColumn<bool>("weekColumnCell");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QDate>("date");

    const QDate start(2024, 4, 15);
    QTest::newRow("day of the month") << QDate(2024, 4, 23) << false << false << true << QDate(2024, 4, 23);
    QTest::newRow("first day in row 2") << QDate(2024, 4, 1) << false << false << true << QDate(2024, 4, 1);
    QTest::newRow("grey day of March") << QDate(2024, 3, 28) << false << false << true << start;
    QTest::newRow("grey day of May") << QDate(2024, 5, 3) << false << false << true << start;
    QTest::newRow("read-only grid") << QDate(2024, 4, 23) << false << true << false << start;
    QTest::newRow("header row") << QDate() << false << false << false << start;
    QTest::newRow("week-number column") << QDate(2024, 4, 22) << true << false << false << start;
}

void TestMonthGrid::mouseSelection()
{
    QFETCH(QDate, target);
    QFETCH(bool, weekColumnCell);
    QFETCH(bool, readOnly);
    QFETCH(bool, selected);
    QFETCH(QDate, date);

    auto grid = MakeGrid(2024, 4);
    grid->SetDay(15);
    grid->SetReadOnly(readOnly);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));

    int col = 3, row = 0;
    if (target.isValid())
        QVERIFY(FindCell(*grid, target, col, row));
    if (weekColumnCell)
        col = 0;
    QSignalSpy selectSpy(grid.get(), &TQorCalendar::OnSelectCell);
    QSignalSpy changeSpy(grid.get(), &TQorCalendar::OnChange);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->CellRect(col, row).center());

    QCOMPARE(selectSpy.count(), selected ? 1 : 0);
    if (selected) {
        QCOMPARE(selectSpy.at(0).at(0).toInt(), col);
        QCOMPARE(selectSpy.at(0).at(1).toInt(), row);
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(ToQDate(grid->GetCellDate(col, row)), target);
    }
    QCOMPARE(ToQDate(grid->CalendarDate()), date);
    QCOMPARE(grid->Day(), date.day());
    QCOMPARE(changeSpy.count(), date != QDate(2024, 4, 15) ? 1 : 0);
    QCOMPARE(grid->UseCurrentDate(), false);
}

void TestMonthGrid::greyDaysOutsideDateRangeRefused_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::newRow("January of year 1") << 1 << 1;
    QTest::newRow("December 9999") << 9999 << 12;
}

void TestMonthGrid::greyDaysOutsideDateRangeRefused()
{
    QFETCH(int, year);
    QFETCH(int, month);
    auto grid = MakeGrid(year, month);
    grid->SetDay(15);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    const TDateTime first = dt::EncodeDate(1, 1, 1), last = dt::EncodeDate(9999, 12, 31);
    QSignalSpy selectSpy(grid.get(), &TQorCalendar::OnSelectCell);
    int outside = 0, inside = 0;
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col) {
            const TDateTime d = grid->GetCellDate(col, row);
            const bool out = d < first || d > last;
            (out ? outside : inside)++;
            const int before = selectSpy.count();
            QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
            QCOMPARE(selectSpy.count() - before, out ? 0 : 1);
            QCOMPARE(grid->Year(), year);
        }
    QVERIFY(outside > 0);
    QVERIFY(inside > 28);
}

void TestMonthGrid::keyboardSelection()
{
    auto grid = MakeGrid(2024, 4);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    int col, row;
    QVERIFY(FindCell(*grid, QDate(2024, 4, 10), col, row));
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    QSignalSpy selectSpy(grid.get(), &TQorCalendar::OnSelectCell);

    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(ToQDate(grid->CalendarDate()), QDate(2024, 4, 17));
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(ToQDate(grid->CalendarDate()), QDate(2024, 4, 18));
    QCOMPARE(selectSpy.count(), 2);
    // The keys stay inside the day cells: no move into the week-number column; left from the
    // first column walks on to the day before, at the end of the row above.
    QTest::keyClick(grid.get(), Qt::Key_Home);
    QCOMPARE(grid->Col(), grid->FixedCols());
    QCOMPARE(ToQDate(grid->CalendarDate()), QDate(2024, 4, 15));
    QTest::keyClick(grid.get(), Qt::Key_Left);
    QCOMPARE(grid->Col(), grid->ColCount() - 1);
    QCOMPARE(ToQDate(grid->CalendarDate()), QDate(2024, 4, 14));
    // Without an owner to take it, a day of the next month is the grid's grey cell.
    QVERIFY(FindCell(*grid, QDate(2024, 4, 30), col, row));
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(ToQDate(grid->GetCellDate(grid->Col(), grid->Row())), QDate(2024, 5, 1));
    QCOMPARE(grid->Month(), 4);
    // An owner that takes the step gets the day and the grid stays as it was.
    QList<TDateTime> steps;
    grid->SetStepOut([&](TDateTime d) { steps << d; return true; });
    QTest::keyClick(grid.get(), Qt::Key_Left);  // back into April
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(steps, QList<TDateTime>{dt::EncodeDate(2024, 5, 7)});
    QCOMPARE(ToQDate(grid->GetCellDate(grid->Col(), grid->Row())), QDate(2024, 4, 30));
}

void TestMonthGrid::doubleClickAndMouseMove()
{
    auto grid = MakeGrid(2024, 4);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QSignalSpy dblSpy(grid.get(), &TQorCalendar::OnDblClick);
    QSignalSpy moveSpy(grid.get(), &TQorCalendar::OnMouseMove);
    const QPoint pos = grid->CellRect(4, 3).center();
    QTest::mouseDClick(grid.get(), Qt::LeftButton, {}, pos);
    QCOMPARE(dblSpy.count(), 1);

    QTest::mouseMove(grid.get(), pos + QPoint(3, 2));
    QVERIFY(!moveSpy.isEmpty());
    QCOMPARE(moveSpy.last().at(1).toInt(), pos.x() + 3);
    QCOMPARE(moveSpy.last().at(2).toInt(), pos.y() + 2);
    int col, row;
    QVERIFY(grid->MouseToCell(pos.x() + 3, pos.y() + 2, col, row));
    QCOMPARE(col, 4);
    QCOMPARE(row, 3);
    QVERIFY(!grid->MouseToCell(1, 1, col, row));  // on the border
}

void TestMonthGrid::todayMovesWhenTold()
{
    // The mark of today follows the owner's one source of the date: not the clock at a
    // repaint, and at once when it is told the day changed.
    auto grid = MakeGrid(2024, 6);
    int c12 = 0, r12 = 0, c13 = 0, r13 = 0;
    QVERIFY(FindCell(*grid, QDate(2024, 6, 12), c12, r12));
    QVERIFY(FindCell(*grid, QDate(2024, 6, 13), c13, r13));
    QCOMPARE(grid->Today(), Serial(QDate(2024, 6, 12)));
    QVERIFY(grid->GetCellValue(c12, r12) & TQorCalendar::cvToday);
    PinToday(QDate(2024, 6, 13));
    grid->repaint();
    QVERIFY(grid->GetCellValue(c12, r12) & TQorCalendar::cvToday);
    QVERIFY(!(grid->GetCellValue(c13, r13) & TQorCalendar::cvToday));
    grid->SetToday(Serial(QDate(2024, 6, 13)) + 0.0001);
    QCOMPARE(grid->Today(), Serial(QDate(2024, 6, 13)));
    QVERIFY(!(grid->GetCellValue(c12, r12) & TQorCalendar::cvToday));
    QVERIFY(grid->GetCellValue(c13, r13) & TQorCalendar::cvToday);
}

QTEST_MAIN(TestMonthGrid)
#include "tst_monthgrid.moc"
