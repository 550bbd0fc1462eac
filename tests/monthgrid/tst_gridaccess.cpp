// The month grid for those who cannot see it well: the contrast of its colours in the light
// and in a dark palette, and what a screen reader reads of it.

#include "controls/accessible.h"
#include "controls/clock.h"
#include "controls/monthgrid.h"

#include <QAccessible>
#include <QApplication>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

namespace {

TDateTime Serial(int y, int m, int d)
{
    return dt::EncodeDate(y, m, d);
}

void PinToday(int y, int m, int d)
{
    const TDateTime now = Serial(y, m, d) + 0.5;
    dt::SetClock([now] { return now; });
}

// A dark palette as Fusion users set one up.
QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

}  // namespace

class TestGridAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void contrastRatio_data();
    void contrastRatio();
    void cellContrast_data();
    void cellContrast();
    void tableShape();
    void cellNames_data();
    void cellNames();
    void keysMoveFocusAndSelection();
    void clockReadsItsTime();

private:
    // December 2026 as the main window sets it up, 24 December named, today the 21st.
    std::unique_ptr<TQorCalendar> MakeDecember();
};

void TestGridAccess::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestGridAccess::cleanup()
{
    dt::SetClock({});
}

std::unique_ptr<TQorCalendar> TestGridAccess::MakeDecember()
{
    PinToday(2026, 12, 21);
    auto grid = std::make_unique<TQorCalendar>();
    grid->resize(180, 145);
    grid->SetColor(QColor(255, 251, 240));
    grid->SetFixedColor(QColor(198, 235, 255));
    grid->SetCalendarDate(Serial(2026, 12, 1));
    grid->SetDayNames([](TDateTime d) {
        return dt::WholeDays(d) == dt::DaySerial(2026, 12, 24) ? QStringLiteral("Heiligabend") : QString();
    });
    return grid;
}

void TestGridAccess::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The guidelines' own examples.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(120, 30, 200) << QColor(120, 30, 200) << 1.0;
    QTest::newRow("pure red on white") << QColor(255, 0, 0) << QColor(Qt::white) << 3.998;
    QTest::newRow("grey 118 on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.542;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(255, 0, 0) << 3.998;
}

void TestGridAccess::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
}

void TestGridAccess::cellContrast_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("ownColours");  // the grid's colours, or the palette's
    QTest::addColumn<int>("day");           // of December 2026; 0: a fixed cell
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("col");  // for the fixed cells
    QTest::addColumn<bool>("reddish");
    QTest::addColumn<QColor>("gridColour");  // the month's colour the user chose, if not the usual
    QTest::addColumn<bool>("darkened");      // grey text made darker, still grey, not black

    const struct {
        const char *Name;
        int Day, View;
        bool Marked;
        int Col;
        bool Reddish;
        QColor GridColour = QColor();
        bool Darkened = false;
    } cases[] = {
        {"weekday", 22, hvNone, false, 0, false},
        {"Saturday", 26, hvNone, false, 0, false},
        {"Sunday", 27, hvNone, false, 0, true},
        {"holiday", 25, hvHoliday, false, 0, true},
        {"holiday today", 21, hvHoliday, false, 0, false},
        {"Sunday today", 20, hvNone, false, 0, false},
        {"today", 21, hvNone, false, 0, false},
        {"private", 22, hvPrivate, false, 0, false},
        {"private today", 21, hvPrivate, false, 0, true},
        {"private Sunday", 27, hvPrivate, false, 0, true},
        {"other", 23, hvOther, false, 0, false},
        {"other today", 21, hvOther, false, 0, true},
        {"selection", 24, hvNone, true, 0, false},
        {"selected holiday", 25, hvHoliday, true, 0, false},
        {"neighbouring month", -1, hvNone, false, 0, false},
        // Grey on the private entries' green is 4.3 : 1; the nearest darker grey reads.
        {"week number on the private entries' green", 0, hvNone, false, 0, false, QColor(192, 220, 192), true},
        {"week number", 0, hvNone, false, 0, false},
        {"weekday name", 0, hvNone, false, 3, false},
    };
    for (bool dark : {false, true})
        for (bool own : {true, false})
            for (const auto &c : cases) {
                if (own || !c.GridColour.isValid())
                    QTest::addRow("%s, %s, %s", c.Name, dark ? "dark" : "light", own ? "window's colours" : "palette")
                        << dark << own << c.Day << c.View << c.Marked << c.Col << c.Reddish << c.GridColour << c.Darkened;
            }
}

void TestGridAccess::cellContrast()
{
    QFETCH(bool, dark);
    QFETCH(bool, ownColours);
    QFETCH(int, day);
    QFETCH(int, view);
    QFETCH(bool, marked);
    QFETCH(int, col);
    QFETCH(bool, reddish);
    QFETCH(QColor, gridColour);
    QFETCH(bool, darkened);

    PinToday(2026, 12, 21);
    TQorCalendar grid;
    if (dark)
        grid.setPalette(DarkPalette());
    grid.resize(180, 145);
    if (ownColours) {
        grid.SetColor(gridColour.isValid() ? gridColour : QColor(255, 251, 240));
        grid.SetFixedColor(QColor(198, 235, 255));
    } else {
        grid.SetColor(grid.palette().color(QPalette::Base));
        grid.SetFixedColor(grid.palette().color(QPalette::Button));
    }
    grid.SetCalendarDate(Serial(2026, 12, 1));
    const TDateTime date = day > 0 ? Serial(2026, 12, day) : Serial(2026, 11, 30);
    grid.SetHolidayView([date, view](TDateTime d) { return d == date ? THolidayView(view) : hvNone; });
    if (marked)
        grid.SetMarkDate(date);

    int c = col, r = 0;
    if (day != 0) {
        // 1 December 2026 is a Tuesday: the first row starts with Monday 30 November.
        const int n = int(dt::WholeDays(date) - dt::WholeDays(Serial(2026, 11, 30)));
        c = grid.FixedCols() + n % 7;
        r = 1 + n / 7;
        QCOMPARE(dt::WholeDays(grid.GetCellDate(c, r)), dt::WholeDays(date));
    } else if (col == 0) {
        r = 2;
    }
    const TCellColours colours = grid.CellColours(c, r);
    const double ratio = ContrastRatio(colours.Text, colours.Back);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                                          .arg(colours.Text.name(), colours.Back.name())
                                          .arg(ratio, 0, 'f', 2)));
    if (reddish)
        QVERIFY2(colours.Text.red() > colours.Text.green() + 40, qPrintable(colours.Text.name()));
    if (darkened) {
        const QColor t = colours.Text;
        QVERIFY2(t.red() == t.green() && t.green() == t.blue() && t.red() > 64 && t.red() < 96, qPrintable(t.name()));
    }
}

void TestGridAccess::tableShape()
{
    auto grid = MakeDecember();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Dezember 2026"));
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(iface->childCount(), 42);
    QCOMPARE(table->columnDescription(0), QStringLiteral("Montag"));
    QCOMPARE(table->columnDescription(6), QStringLiteral("Sonntag"));
    QCOMPARE(table->rowDescription(0), QStringLiteral("Kalenderwoche 49"));
    // Each cell names its week as its row header, the one object of the row.
    for (int row = 0; row < 6; ++row) {
        const QList<QAccessibleInterface *> first = table->cellAt(row, 0)->tableCellInterface()->rowHeaderCells();
        const QList<QAccessibleInterface *> last = table->cellAt(row, 6)->tableCellInterface()->rowHeaderCells();
        QCOMPARE(first.size(), 1);
        QCOMPARE(last, first);
        QCOMPARE(first[0]->role(), QAccessible::RowHeader);
        QCOMPARE(first[0]->text(QAccessible::Name), table->rowDescription(row));
        QCOMPARE(first[0]->parent(), iface);
    }
    QCOMPARE(table->rowDescription(5), QStringLiteral("Kalenderwoche 1"));
    // Without the week column the rows keep their week numbers.
    grid->SetShowWeekOfYear(false);
    QCOMPARE(table->rowDescription(4), QStringLiteral("Kalenderwoche 53"));
    grid->SetShowWeekOfYear(true);
    // Each cell knows its place, and the table finds it again.
    QAccessibleInterface *cell = table->cellAt(3, 3);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 3);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 3);
    QCOMPARE(iface->indexOfChild(cell), 24);
    QCOMPARE(cell->parent(), iface);
    QCOMPARE(table->cellAt(6, 0), nullptr);
    const QRect r = cell->rect();
    QCOMPARE(iface->childAt(r.center().x(), r.center().y()), cell);
}

void TestGridAccess::cellNames_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("name");
    QTest::newRow("neighbouring month before") << 0 << 0 << false << "Montag, 30. November 2026, gehört zum Vormonat";
    QTest::newRow("first of the month") << 0 << 1 << false << "Dienstag, 1. Dezember 2026";
    QTest::newRow("entry of the day") << 3 << 3 << false << "Donnerstag, 24. Dezember 2026, Heiligabend";
    QTest::newRow("today") << 3 << 0 << false << "Montag, 21. Dezember 2026, heute";
    QTest::newRow("marked entry") << 3 << 3 << true << "Donnerstag, 24. Dezember 2026, Heiligabend, markiert";
    QTest::newRow("neighbouring month after") << 5 << 6 << false << "Sonntag, 10. Januar 2027, gehört zum Folgemonat";
}

void TestGridAccess::cellNames()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, mark);
    QFETCH(QString, name);
    auto grid = MakeDecember();
    if (mark)
        grid->SetMarkDate(Serial(2026, 12, 24));
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(grid.get())->tableInterface()->cellAt(row, column);
    QCOMPARE(cell->text(QAccessible::Name), name);
    QCOMPARE(cell->role(), QAccessible::Cell);
}

void TestGridAccess::keysMoveFocusAndSelection()
{
    auto grid = MakeDecember();
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());

    QVERIFY(grid->SelectDate(Serial(2026, 12, 24)));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid.get());
    // Selected is the cell's state; its name stays the same, so a reader says it once.
    QCOMPARE(table->focusChild()->text(QAccessible::Name), QStringLiteral("Donnerstag, 24. Dezember 2026, Heiligabend"));
    QVERIFY(table->focusChild()->state().selected);
    // The events themselves need a running screen reader bridge: the AT-SPI test sees them.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    const QString christmas = QStringLiteral("Freitag, 25. Dezember 2026");
    QCOMPARE(table->focusChild()->text(QAccessible::Name), christmas);
    QVERIFY(table->focusChild()->state().focused);
    QVERIFY(table->focusChild()->state().selected);
    QCOMPARE(table->tableInterface()->selectedCellCount(), 1);
    // The day left behind no longer says it is selected.
    QCOMPARE(table->tableInterface()->cellAt(3, 3)->text(QAccessible::Name),
             QStringLiteral("Donnerstag, 24. Dezember 2026, Heiligabend"));
    QVERIFY(!table->tableInterface()->cellAt(3, 3)->state().selected);
}

void TestGridAccess::clockReadsItsTime()
{
    PinToday(2026, 12, 21);
    TClock clock;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&clock);
    QCOMPARE(iface->role(), QAccessible::Clock);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Uhr"));
    int h = 0, m = 0, s = 0;
    clock.ClkTime(h, m, s);
    QCOMPARE(iface->text(QAccessible::Value),
             QStringLiteral("%1:%2 Uhr").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("12:00 Uhr"));
}

QTEST_MAIN(TestGridAccess)
#include "tst_gridaccess.moc"
