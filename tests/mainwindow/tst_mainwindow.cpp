// The main window on the offscreen platform, driven by real mouse and key events.

#include "app/holidaylistbox.h"
#include "app/mainwindow.h"
#include "controls/monthgrid.h"
#include "controls/numedit.h"
#include "platform/inifile.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TWindowFixture {
    QTemporaryDir Dir;
    std::unique_ptr<TfrmTarnevik> Window;

    // Today is pinned; the INI file holds the given content.
    TWindowFixture(int y, int m, int d, const QByteArray &ini)
    {
        dt::SetClock([y, m, d] { return dt::EncodeDate(y, m, d) + 0.5; });
        const QString name = Dir.filePath("tarnevik.ini");
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(ini);
        f.close();
        Window = std::make_unique<TfrmTarnevik>(QStringList{"-ini:" + name});
        Window->ShowForm();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }
    ~TWindowFixture() { dt::SetClock({}); }

    template <class T> T *Child(const QString &name) { return Window->findChild<T *>(name); }
    TQorCalendar *Grid(int n) { return Child<TQorCalendar>(QString("QorCalendar%1").arg(n)); }
    THolidayListBox *List() { return Child<THolidayListBox>("lbxHolidays"); }
    void Click(const QString &button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }
    QString Shown()
    {
        QStringList months;
        for (int i = 1; i <= 6; ++i)
            months << QString("%1/%2").arg(Grid(i)->Month()).arg(Grid(i)->Year());
        return months.join(' ');
    }
    // The cell of a day in a grid, for a click.
    QPoint CellOf(TQorCalendar *grid, int y, int m, int d)
    {
        const TDateTime want = dt::EncodeDate(y, m, d);
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
                if (grid->GetCellDate(c, r) == want)
                    return grid->CellRect(c, r).center();
        return QPoint(-1, -1);
    }
    int ListIndexOf(const QString &text)
    {
        for (int i = 0; i < List()->Count(); ++i)
            if (List()->Item(i).Text == text)
                return i;
        return -1;
    }
    void ClickListItem(int index)
    {
        List()->SetTopIndex(index);
        QTest::mouseClick(List(), Qt::LeftButton, {}, List()->ItemRect(index).center());
    }
};

const QByteArray Berlin = "[Config]\nOptions=16\nLocation=Berlin\nLatitidue=52,52\nLongitude=13,4\nTimeZone=1\nDaylightSaving=1\n";

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void layoutAndCaptions();
    void panelHiddenWithoutOption();
    void navigation_data();
    void navigation();
    void yearEditEnterMovesFocus();
    void yearStaysInRange_data();
    void yearStaysInRange();
    void listClicksSwitchHalfYearAndMark();
    void rangeAndWeeklyEntriesListedOnce();
    void selectingDaysFillsPanel();
    void wheelPagesListOrMovesQuarter();
    void dayNamesFollowTheMouse();
};

void TestMainWindow::layoutAndCaptions()
{
    TWindowFixture f(2024, 5, 15, Berlin);
    QCOMPARE(f.Window->size(), QSize(611, 561));
    QCOMPARE(f.Shown(), QString("4/2024 5/2024 6/2024 7/2024 8/2024 9/2024"));
    QCOMPARE(f.Child<QLabel>("panMonth1")->text(), QString("April"));
    QCOMPARE(f.Child<QLabel>("panMonth6")->text(), QString("September"));
    QCOMPARE(f.Child<QWidget>("QorCalendar5")->geometry(), QRect(192, 256, 180, 145));
    QCOMPARE(f.Child<QWidget>("edJahr")->geometry(), QRect(190, 10, 186, 46));
    QCOMPARE(f.Child<QLineEdit>("edJahr")->text(), QString("2024"));
    QCOMPARE(f.Child<QWidget>("btnExit")->geometry(), QRect(560, 460, 46, 46));
    QCOMPARE(f.Child<QWidget>("lbxHolidays")->geometry(), QRect(12, 405, 454, 101));
    QVERIFY(f.Child<QWidget>("paSunMoon")->isVisible());
    QCOMPARE(f.Child<QPushButton>("btnQPlus")->toolTip(), QString("Drei Monate vor"));
    QCOMPARE(f.Child<QPushButton>("btnTime")->text(), QString("Weltzeit"));
}

void TestMainWindow::panelHiddenWithoutOption()
{
    TWindowFixture f(2024, 1, 1, "");
    QCOMPARE(f.Window->size(), QSize(611, 510));
    QVERIFY(!f.Child<QWidget>("paSunMoon")->isVisible());
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
    QCOMPARE(f.Window->pos(), QPoint(469, 126));
    const QString before = f.Child<QLineEdit>("edSun")->text();
    QTest::mouseClick(f.Grid(1), Qt::LeftButton, {}, f.CellOf(f.Grid(1), 2024, 1, 10));
    QCOMPARE(f.Child<QLineEdit>("edSun")->text(), before);
}

void TestMainWindow::navigation_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("shown");
    QTest::addRow("quarter forward across the year end") << QDate(2024, 10, 2) << QStringList{"btnQPlus"}
        << "1/2025 2/2025 3/2025 4/2025 5/2025 6/2025";
    QTest::addRow("quarter back across the year end") << QDate(2025, 2, 2) << QStringList{"btnQMinus"}
        << "10/2024 11/2024 12/2024 1/2025 2/2025 3/2025";
    QTest::addRow("July: second row in the same year") << QDate(2024, 7, 9) << QStringList{}
        << "7/2024 8/2024 9/2024 10/2024 11/2024 12/2024";
    QTest::addRow("year forward and back") << QDate(2024, 7, 9) << QStringList{"btnYPlus", "btnYPlus", "btnYPMinus"}
        << "7/2025 8/2025 9/2025 10/2025 11/2025 12/2025";
    QTest::addRow("today returns") << QDate(2024, 4, 30) << QStringList{"btnYPlus", "btnQPlus", "btnToday"}
        << "4/2024 5/2024 6/2024 7/2024 8/2024 9/2024";
}

void TestMainWindow::navigation()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, buttons);
    QFETCH(QString, shown);
    TWindowFixture f(today.year(), today.month(), today.day(), "");
    for (const QString &b : buttons)
        f.Click(b);
    QCOMPARE(f.Shown(), shown);
    QCOMPARE(f.Child<QLineEdit>("edJahr")->text(), QString::number(f.Grid(1)->Year()));
}

void TestMainWindow::yearEditEnterMovesFocus()
{
    TWindowFixture f(2024, 8, 1, "");
    auto *ed = f.Child<QLineEdit>("edJahr");
    QTest::mouseClick(ed, Qt::LeftButton);
    QTRY_VERIFY(ed->hasFocus());
    ed->selectAll();
    QTest::keyClicks(ed, "2030");
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(f.Shown(), QString("7/2030 8/2030 9/2030 10/2030 11/2030 12/2030"));
    QTRY_VERIFY(f.Child<QPushButton>("btnQPlus")->hasFocus());
}

void TestMainWindow::yearStaysInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("year");
    QTest::addRow("zero") << "0" << 1;
    QTest::addRow("five digits") << "12345" << 9999;
    QTest::addRow("empty") << "" << 1;
}

void TestMainWindow::yearStaysInRange()
{
    QFETCH(QString, typed);
    QFETCH(int, year);
    TWindowFixture f(2024, 12, 1, "");
    auto *ed = f.Child<QLineEdit>("edJahr");
    QTest::mouseClick(ed, Qt::LeftButton);
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    QTest::keyClicks(ed, typed);
    QTest::keyClick(ed, Qt::Key_Tab);
    QCOMPARE(f.Window->AJahr(), year);
    QCOMPARE(f.Grid(1)->Year(), year);
    // At the last year the second row cannot run into the next.
    if (year == 9999) {
        f.Click("btnQPlus");
        QCOMPARE(f.Grid(6)->Year(), 9999);
        QCOMPARE(f.Grid(6)->Month(), 12);
        f.Click("btnYPlus");
        QCOMPARE(f.Window->AJahr(), 9999);
    } else {
        f.Click("btnQMinus");
        f.Click("btnYPMinus");
        QCOMPARE(f.Window->AJahr(), 1);
    }
}

void TestMainWindow::listClicksSwitchHalfYearAndMark()
{
    TWindowFixture f(2024, 8, 20, "[Holidays]\nCount=3\n"
                                  "[Holiday000]\nName=Frühling\nActive=1\nView=2\nType=0\nMult=0\nDay=788\n"
                                  "[Holiday001]\nName=Oktoberfest\nActive=1\nView=3\nType=0\nMult=0\nDay=2565\n"
                                  "[Holiday002]\nName=Versteckt\nActive=1\nView=4\nType=0\nMult=0\nDay=2566\n");
    QCOMPARE(f.List()->Count(), 2);
    const int october = f.ListIndexOf("Oktoberfest:  5.10.");
    const int march = f.ListIndexOf(QString::fromUtf8("Frühling:  20.3."));
    QVERIFY(october >= 0 && march >= 0);

    f.ClickListItem(october);
    QCOMPARE(f.Shown(), QString("7/2024 8/2024 9/2024 10/2024 11/2024 12/2024"));
    QCOMPARE(f.Grid(4)->MarkDate(), dt::EncodeDate(2024, 10, 5));
    QCOMPARE(f.Grid(1)->MarkDate(), dt::EncodeDate(2024, 10, 5));

    f.ClickListItem(march);
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
    QCOMPARE(f.Grid(3)->MarkDate(), dt::EncodeDate(2024, 3, 20));
    QCOMPARE(f.List()->ItemIndex(), march);

    f.ClickListItem(march);  // again: the mark goes
    QCOMPARE(f.Grid(3)->MarkDate(), 0.0);
    QCOMPARE(f.List()->ItemIndex(), -1);

    // Below the last item: back to today.
    QTest::mouseClick(f.List(), Qt::LeftButton, {}, QPoint(400, 90));
    QCOMPARE(f.Shown(), QString("7/2024 8/2024 9/2024 10/2024 11/2024 12/2024"));
}

void TestMainWindow::rangeAndWeeklyEntriesListedOnce()
{
    TWindowFixture f(2024, 11, 20, "[Holidays]\nCount=2\n"
                                   "[Holiday000]\nName=Ferien\nActive=1\nView=3\nType=0\nMult=2\nDay=3096\n"
                                   "[Holiday001]\nName=Chor\nActive=1\nView=3\nType=4\nMult=0\nDay=66050\n");
    QStringList texts;
    for (int i = 0; i < f.List()->Count(); ++i)
        texts << f.List()->Item(i).Text;
    QCOMPARE(texts, QStringList({"Chor:  3.1. (2 W)", "Ferien:  24.12.-26.12."}));
    // Every second Wednesday is coloured, the range all three days.
    QCOMPARE(f.Window->HolidayCalendar().GetHolidayView(dt::EncodeDate(2024, 1, 17)), hvPrivate);
    QCOMPARE(f.Window->HolidayCalendar().GetHolidayView(dt::EncodeDate(2024, 12, 26)), hvPrivate);
}

void TestMainWindow::selectingDaysFillsPanel()
{
    TWindowFixture f(2024, 6, 3, Berlin + "[Holidays]\nCount=1\n"
                                          "[Holiday000]\nName=Sommerfest\nActive=1\nView=3\nType=0\nMult=0\nDay=1557\n");
    auto *gb = f.Child<QGroupBox>("gbDay");
    QCOMPARE(gb->title(), QString("Angaben für Berlin am 03.06.2024"));

    QTest::mouseClick(f.Grid(3), Qt::LeftButton, {}, f.CellOf(f.Grid(3), 2024, 6, 21));
    QCOMPARE(f.Window->ShowDate(), dt::EncodeDate(2024, 6, 21));
    QCOMPARE(gb->title(), QString("Angaben für Berlin am 21.06.2024"));
    QCOMPARE(f.Child<QLineEdit>("edSun")->text(), QString("A: 04:43 - H: 13:08 - U: 21:33"));
    QCOMPARE(f.List()->Item(f.List()->ItemIndex()).Text, QString("Sommerfest:  21.6."));
    QVERIFY(!f.Child<QLabel>("imgMoonPhase")->pixmap().isNull());
    QCOMPARE(f.Child<QLabel>("imgSunSign")->toolTip(), QString("Krebs"));  // the sun passed 90 degrees

    // A grey day of the neighbouring month: its data, and no list selection.
    const QPoint july = f.CellOf(f.Grid(3), 2024, 7, 1);
    QVERIFY(july.x() >= 0);
    QTest::mouseClick(f.Grid(3), Qt::LeftButton, {}, july);
    QCOMPARE(gb->title(), QString("Angaben für Berlin am 01.07.2024"));
    QCOMPARE(f.List()->ItemIndex(), -1);
    QVERIFY(f.Child<QLineEdit>("edMoon")->text().contains("A: "));
}

void TestMainWindow::wheelPagesListOrMovesQuarter()
{
    QByteArray many = "[Holidays]\nCount=40\n";
    for (int i = 0; i < 40; ++i)
        many += QString("[Holiday%1]\nName=T%2\nActive=1\nView=3\nType=0\nMult=0\nDay=%3\n")
                    .arg(i, 3, 10, QChar('0')).arg(i).arg(((i / 4) + 1) * 256 + (i % 4) + 1).toUtf8();
    TWindowFixture f(2024, 1, 5, many);
    // Sent events do not travel up to the parents as real ones do, so the window gets the
    // wheel where it would end up, with the position over the target.
    auto wheel = [&](QWidget *target, int delta) {
        const QPoint global = target->mapToGlobal(target->rect().center());
        QWheelEvent e(f.Window->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.Window.get(), &e);
    };
    const int rows = f.List()->Rows();
    QCOMPARE(f.List()->TopIndex(), 0);
    wheel(f.List(), -120);
    QCOMPARE(f.List()->TopIndex(), rows);
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
    wheel(f.List(), 120);
    QCOMPARE(f.List()->TopIndex(), 0);
    wheel(f.Grid(2), -120);
    QCOMPARE(f.Shown(), QString("4/2024 5/2024 6/2024 7/2024 8/2024 9/2024"));
    // The list follows the shown quarter: its first column holds April's entries.
    QVERIFY(f.List()->Item(f.List()->TopIndex()).Object <= int64_t(dt::EncodeDate(2024, 4, 1)) + 1);
    wheel(f.Grid(2), 120);
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
}

void TestMainWindow::dayNamesFollowTheMouse()
{
    TWindowFixture f(2024, 12, 1, "[Holidays]\nCount=2\n"
                                  "[Holiday000]\nName=Heiligabend\nActive=1\nView=2\nType=0\nMult=0\nDay=3096\n"
                                  "[Holiday001]\nName=Bescherung\nActive=1\nView=3\nType=0\nMult=0\nDay=3096\n");
    auto *hint = f.Child<QLabel>("HintWin");
    TQorCalendar *december = f.Grid(3);
    const QPoint eve = f.CellOf(december, 2024, 12, 24);
    QTest::mouseMove(december, eve);
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString("Heiligabend, Bescherung"));
    QCOMPARE(hint->pos(), december->mapToGlobal(eve) - QPoint(0, 20));
    QTest::mouseMove(december, f.CellOf(december, 2024, 12, 23));
    QTRY_VERIFY(!hint->isVisible());
    // A grey day of the next month shows nothing even when it has names.
    f.Window->HolidayCalendar().AssignHolidayList({THoliday{"Neujahr", true, hvHoliday, htFix, 257, 0, 0}});
    QTest::mouseMove(december, f.CellOf(december, 2025, 1, 1));
    QTest::qWait(50);
    QVERIFY(!hint->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
