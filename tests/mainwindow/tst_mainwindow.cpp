// The main window on the offscreen platform, driven by real mouse and key events.

#include "app/autostart.h"
#include "app/daywatcher.h"
#include "app/holidaylistbox.h"
#include "app/mainwindow.h"
#include "calendar/federalstates.h"
#include "calendar/rulefile.h"
#include "core/options.h"
#include "controls/monthgrid.h"
#include "astro/yearevents.h"
#include "controls/numedit.h"
#include "dialogs/editholidaydialog.h"
#include "dialogs/settingsdialog.h"
#include "platform/germanlocale.h"
#include "platform/inifile.h"
#include "print/printpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QScopeGuard>
#include <QtTest>

#include "../common/control.h"
#include "../common/modal.h"
#include "../common/queries.h"
#include "../common/programs.h"

#include <numeric>
#include <sys/stat.h>

namespace {

struct TWindowFixture {
    QTemporaryDir Dir;
    std::unique_ptr<TfrmTarnevik> Window;

    // Today is pinned; the INI file holds the given content.
    TWindowFixture(int y, int m, int d, const QByteArray &ini, const QStringList &args = {})
        : TWindowFixture(y, m, d, ini, args, QString())
    {
    }
    // With an INI name of its own, which the fixture does not write.
    TWindowFixture(int y, int m, int d, const QByteArray &ini, const QStringList &args, QString iniName)
    {
        dt::SetClock([y, m, d] { return dt::EncodeDate(y, m, d) + 0.5; });
        if (iniName.isEmpty()) {
            iniName = Dir.filePath("tarnevik.ini");
            QFile f(iniName);
            f.open(QIODevice::WriteOnly);
            f.write(ini);
            f.close();
        }
        Window = std::make_unique<TfrmTarnevik>(QStringList{"-ini:" + iniName} + args);
        Window->ShowForm();
        if (Window->isVisible())
            QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }
    ~TWindowFixture() { dt::SetClock({}); }

    template <class T> T *Child(const QString &name) { return Window->findChild<T *>(name); }
    TQorCalendar *Grid(int n) { return Child<TQorCalendar>(QString("QorCalendar%1").arg(n)); }
    THolidayListBox *List() { return Child<THolidayListBox>("lbxHolidays"); }
    void Click(const QString &button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }
    // Clicks into the year edit, selects its text and types over it.
    QLineEdit *TypeYear(const QString &keys)
    {
        auto *ed = Child<QLineEdit>("edJahr");
        QTest::mouseClick(ed, Qt::LeftButton);
        if (!QTest::qWaitFor([ed] { return ed->hasFocus(); }))
            qWarning("the year edit did not get the focus");
        ed->selectAll();
        QTest::keyClicks(ed, keys);
        return ed;
    }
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
    // The cell value of a day of the grid's own month; -1 when the grid does not show it.
    int CellValue(TQorCalendar *grid, int y, int m, int d)
    {
        const TDateTime want = dt::EncodeDate(y, m, d);
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
                if (grid->GetCellDate(c, r) == want && !(grid->GetCellValue(c, r) & TQorCalendar::cvOtherMonth))
                    return grid->GetCellValue(c, r);
        return -1;
    }
    // Window shortcuts reach only the active window.
    void Activate()
    {
        Window->activateWindow();
        if (!QTest::qWaitForWindowActive(Window.get()))
            qWarning("the window did not become active");
    }
    QWidget *Focus() { return QApplication::focusWidget(); }
    void ClickDay(TQorCalendar *grid, int y, int m, int d) { QTest::mouseClick(grid, Qt::LeftButton, {}, CellOf(grid, y, m, d)); }
    QString Day() { return loc::FormatShortDate(Window->ShowDate()); }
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

// Closes every modal dialog as soon as it opens and notes its class.
struct TModalCloser {
    QTimer Timer;
    QStringList Seen;
    TModalCloser()
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                Seen << d->metaObject()->className();
                d->reject();
            }
        });
        Timer.start(10);
    }
};

const QByteArray Berlin = "[Config]\nOptions=16\nLocation=Berlin\nLatitidue=52,52\nLongitude=13,4\nTimeZone=1\nDaylightSaving=1\n";

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void newerShippedHolidaysToldOnce();
    void navigationPaintsEachWidgetOnce_data();
    void navigationPaintsEachWidgetOnce();
    void initTestCase();
    void settingsOkAppliesPlaceStateAndPanel();
    void settingsCancelChangesNothing();
    void ctrlClickEditsTheRule();
    void ctrlClickFindsNameWithColon();
    void layoutAndCaptions();
    void controlGeometry_data();
    void controlGeometry();
    void hintsAndTexts_data();
    void hintsAndTexts();
    void dayPanelCaption_data();
    void dayPanelCaption();
    void startWithAuto_data();
    void startWithAuto();
    void dayChangeMovesTodayAndReminds_data();
    void dayChangeMovesTodayAndReminds();
    void exitButtonHidesIntoTray();
    void trayIconClicks();
    void closingWritesSettingsAndAutostart_data();
    void closingWritesSettingsAndAutostart();
    void failedWriteOnClosingAsks_data();
    void failedWriteOnClosingAsks();
    void settingsAndPreviewWrittenOnceAtClose();
    void failedWriteShowsTheErrorBox_data();
    void failedWriteShowsTheErrorBox();
    void iniFileThatIsNoRegularFileIsNotReplaced_data();
    void iniFileThatIsNoRegularFileIsNotReplaced();
    void wheelOverListScrollBarPagesOnce();
    void panelHiddenWithoutOption();
    void storedPositionOutOfReach_data();
    void storedPositionOutOfReach();
    void navigation_data();
    void navigation();
    void yearEditEnterMovesFocus();
    void yearTypedThenButtonClicked();
    void yearStaysInRange_data();
    void yearStaysInRange();
    void listClicksSwitchHalfYearAndMark();
    void rangeAndWeeklyEntriesListedOnce();
    void selectingDaysFillsPanel();
    void wheelPagesListOrMovesQuarter();
    void dayNamesFollowTheMouse();
    void listClickAfterSelectionCleared();
    void dayClickSelectsOnlyItsOwnEntry();
    void rangeAcrossNewYearInBothViews();
    void occurrenceQueryAsTheWindowShows_data();
    void occurrenceQueryAsTheWindowShows();
    void stateHolidayListedWholeWithoutCodes();
    void qtTextsAreGerman();
    void cutEntriesShowTheirTextAsTip();
    void listMakesTextsOnlyForShownEntries();
    void listTextsLookDrawn_data();
    void listTextsLookDrawn();
    void cutEntriesKeepTheirDates_data();
    void cutEntriesKeepTheirDates();
    void moonPictureWithoutKeyColour();
    void placementInSmallWorkArea_data();
    void placementInSmallWorkArea();
    void arrowsWalkAcrossGrids();
    void focusFrameInTextColour();
    void focusFrameLeavesWithTheView();
    void listKeysActAsClicks();
    void shortcutsDoWhatTheButtonsDo_data();
    void shortcutsDoWhatTheButtonsDo();
    void gridKeyTakesTheKeyboardIn_data();
    void gridKeyTakesTheKeyboardIn();
    void yearEditKeepsItsKeys();
    void tabOrder();
    void aboutBoxCreditsSources();
    void dateCalculationMarksResult();
    void relativeIniNameMeansCurrentFolder();
    void dataFolderIsTheUsersOwn_data();
    void dataFolderIsTheUsersOwn();

private:
    QTemporaryDir FConfig;
};

void TestMainWindow::initTestCase()
{
    // Closing writes the autostart entry; it must land here, not in the user's folder.
    QVERIFY(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
    // The offscreen platform has no notification area; the tray cases pretend one.
    TestQueries().OnTrayAvailable = [] { return true; };
    // No notification service of the desktop the tests run in: the reminders take the fallback.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FConfig.filePath("no-bus").toUtf8());
}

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
    QCOMPARE(f.Child<QPushButton>("btnQPlus")->toolTip(), QString("Drei Monate vor (Bild ab)"));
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
    QLineEdit *ed = f.TypeYear("2030");
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(f.Shown(), QString("7/2030 8/2030 9/2030 10/2030 11/2030 12/2030"));
    QTRY_VERIFY(f.Child<QPushButton>("btnQPlus")->hasFocus());
}

void TestMainWindow::yearTypedThenButtonClicked()
{
    // Leaving the edit by a click on a button takes the typed year first.
    TWindowFixture f(2024, 8, 1, "");
    QLineEdit *ed = f.TypeYear("2030");
    QVERIFY(ed->hasFocus());
    f.Click("btnYPlus");
    QCOMPARE(f.Shown(), QString("7/2031 8/2031 9/2031 10/2031 11/2031 12/2031"));
    QCOMPARE(ed->text(), QString("2031"));
}

void TestMainWindow::yearStaysInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("key");
    QTest::addRow("zero") << "0" << 1 << int(Qt::Key_Tab);
    QTest::addRow("minus five, Enter") << "-5" << 1 << int(Qt::Key_Return);
    QTest::addRow("five digits") << "12345" << 9999 << int(Qt::Key_Tab);
    // An emptied edit keeps the shown year, and shows it again.
    QTest::addRow("empty") << "" << 2024 << int(Qt::Key_Tab);
    QTest::addRow("empty, Enter") << "" << 2024 << int(Qt::Key_Return);
    QTest::addRow("lone minus, Enter") << "-" << 2024 << int(Qt::Key_Return);
}

void TestMainWindow::yearStaysInRange()
{
    QFETCH(QString, typed);
    QFETCH(int, year);
    QFETCH(int, key);
    TWindowFixture f(2024, 12, 1, "");
    auto *ed = f.Child<QLineEdit>("edJahr");
    QTest::mouseClick(ed, Qt::LeftButton);
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    QTest::keyClicks(ed, typed);
    QTest::keyClick(ed, Qt::Key(key));
    QCOMPARE(f.Window->ShownYear(), year);
    QCOMPARE(f.Grid(1)->Year(), year);
    QCOMPARE(ed->text(), QString::number(year));
    if (year == 2024)
        return;
    // At the last year the second row cannot run into the next.
    if (year == 9999) {
        f.Click("btnQPlus");
        QCOMPARE(f.Grid(6)->Year(), 9999);
        QCOMPARE(f.Grid(6)->Month(), 12);
        f.Click("btnYPlus");
        QCOMPARE(f.Window->ShownYear(), 9999);
    } else {
        f.Click("btnQMinus");
        f.Click("btnYPMinus");
        QCOMPARE(f.Window->ShownYear(), 1);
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
    QCOMPARE(f.Window->HolidayCalendar().Days().GetHolidayView(dt::EncodeDate(2024, 1, 17)), hvPrivate);
    QCOMPARE(f.Window->HolidayCalendar().Days().GetHolidayView(dt::EncodeDate(2024, 12, 26)), hvPrivate);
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

    // The first day of the date values (serial 0) is a day like any other.
    QTest::keyClick(f.TypeYear("1899"), Qt::Key_Return);
    f.Click("btnQPlus");
    TQorCalendar *december = f.Grid(6);
    QCOMPARE(december->Month(), 12);
    QTest::mouseClick(december, Qt::LeftButton, {}, f.CellOf(december, 1899, 12, 30));
    QCOMPARE(gb->title(), QString("Angaben für Berlin am 30.12.1899"));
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
    // A fine-grained wheel sends parts of a notch: eight eighths make one step, not eight.
    for (int i = 0; i < 7; ++i)
        wheel(f.Grid(2), -15);
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
    wheel(f.Grid(2), -15);
    QCOMPARE(f.Shown(), QString("4/2024 5/2024 6/2024 7/2024 8/2024 9/2024"));
    // A turn back starts a new count.
    for (int i = 0; i < 4; ++i)
        wheel(f.Grid(2), -15);
    for (int i = 0; i < 4; ++i)
        wheel(f.Grid(2), 15);
    QCOMPARE(f.Shown(), QString("4/2024 5/2024 6/2024 7/2024 8/2024 9/2024"));
    const int top = f.List()->TopIndex();
    for (int i = 0; i < 4; ++i)
        wheel(f.List(), -30);
    QCOMPARE(f.List()->TopIndex(), top + rows);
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
    QTest::mouseMove(december, eve);
    QTRY_VERIFY(hint->isVisible());
    // Paged on under a resting mouse, the hint speaks for the day now under it: one without names.
    f.Window->ShowHalfYear(1, 2025);
    QVERIFY(december->Month() != 12);
    QVERIFY(!hint->isVisible());
    f.Window->ShowHalfYear(10, 2024);
    QTest::mouseMove(december, f.CellOf(december, 2024, 12, 23));
    QTest::mouseMove(december, eve);
    QTRY_VERIFY(hint->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(december, &leave);
    QVERIFY(!hint->isVisible());
    // A grey day of the next month shows nothing even when it has names.
    f.Window->HolidayCalendar().AssignHolidayList({THoliday{"Neujahr", true, hvHoliday, htFix, 257, 0, 0}});
    QTest::mouseMove(december, f.CellOf(december, 2025, 1, 1));
    // A hint comes at once where it comes at all; a second's watch sees a late one too.
    QVERIFY2(!QTest::qWaitFor([hint] { return hint->isVisible(); }, 1000), "a hint on a grey day");
}

void TestMainWindow::listClickAfterSelectionCleared()
{
    TWindowFixture f(2026, 12, 1, "");
    const int eve = f.ListIndexOf("Heiligabend:  24.12.");
    QVERIFY(eve >= 0);
    f.ClickListItem(eve);
    QCOMPARE(f.Grid(3)->MarkDate(), dt::EncodeDate(2026, 12, 24));
    // A plain day clears the selection; the entry is no longer "the same again".
    f.ClickDay(f.Grid(3), 2026, 12, 2);
    QCOMPARE(f.List()->ItemIndex(), -1);
    f.ClickListItem(eve);
    QCOMPARE(f.List()->ItemIndex(), eve);
    QCOMPARE(f.Grid(3)->MarkDate(), dt::EncodeDate(2026, 12, 24));
    // Clicked once more while selected, it lets go.
    f.ClickListItem(eve);
    QCOMPARE(f.List()->ItemIndex(), -1);
    QCOMPARE(f.Grid(3)->MarkDate(), 0.0);
}

void TestMainWindow::dayClickSelectsOnlyItsOwnEntry()
{
    {
        // October to March: the list shows 2026, whose Karfreitag is another day.
        TWindowFixture f(2026, 11, 15, "");
        f.ClickDay(f.Grid(6), 2027, 3, 26);
        QCOMPARE(f.Window->ShowDate(), dt::EncodeDate(2027, 3, 26));
        QCOMPARE(f.List()->ItemIndex(), -1);
        // A day of the listed year selects its entry.
        f.ClickDay(f.Grid(3), 2026, 12, 25);
        QCOMPARE(f.List()->Item(f.List()->ItemIndex()).Text, QString("1. Weihnachtstag:  25.12."));
    }
    {
        // Thirty January entries fill the visible columns; June's lies further on.
        QByteArray ini = "[Holidays]\nCount=31\n";
        for (int i = 0; i < 30; ++i)
            ini += QString("[Holiday%1]\nName=T%2\nActive=1\nView=3\nType=0\nMult=0\nDay=%3\n")
                       .arg(i, 3, 10, QChar('0')).arg(i).arg(256 + i + 1).toUtf8();
        ini += "[Holiday030]\nName=Ziel\nActive=1\nView=3\nType=0\nMult=0\nDay=1556\n";
        TWindowFixture f(2026, 2, 10, ini);
        const int goal = f.ListIndexOf("Ziel:  20.6.");
        QCOMPARE(goal, 30);
        QVERIFY2(f.List()->ItemRect(goal).isEmpty(), "the entry must start out of view");
        f.ClickDay(f.Grid(6), 2026, 6, 20);
        QCOMPARE(f.List()->ItemIndex(), goal);
        QVERIFY(!f.List()->ItemRect(goal).isEmpty());
    }
}

void TestMainWindow::rangeAcrossNewYearInBothViews()
{
    // Urlaub from 30 December with 4 following days.
    TWindowFixture f(2026, 11, 1, "[Holidays]\nCount=2\n"
                                  "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n"
                                  "[Holiday001]\nName=Urlaub\nActive=1\nView=3\nType=0\nMult=4\nDay=3102\n");
    const auto check = [&](TQorCalendar *january) {
        QCOMPARE(january->Month(), 1);
        QVERIFY(f.CellValue(january, 2027, 1, 1) & TQorCalendar::cvHoliday);
        QVERIFY(!(f.CellValue(january, 2027, 1, 1) & TQorCalendar::cvPrivate));
        QVERIFY(f.CellValue(january, 2027, 1, 2) & TQorCalendar::cvPrivate);
        QVERIFY(f.CellValue(january, 2027, 1, 3) & TQorCalendar::cvPrivate);
        QVERIFY(!(f.CellValue(january, 2027, 1, 4) & TQorCalendar::cvPrivate));
    };
    QCOMPARE(f.Shown(), QString("10/2026 11/2026 12/2026 1/2027 2/2027 3/2027"));
    check(f.Grid(4));
    f.Click("btnQPlus");
    QCOMPARE(f.Shown(), QString("1/2027 2/2027 3/2027 4/2027 5/2027 6/2027"));
    check(f.Grid(1));
    // The range of the year before has no entry in this year's list.
    f.ClickDay(f.Grid(1), 2027, 1, 2);
    QCOMPARE(f.List()->ItemIndex(), -1);
}

void TestMainWindow::occurrenceQueryAsTheWindowShows_data()
{
    // The calendar's answer for a day (entries in order, each with its days and where it comes
    // from) and what the window shows for it: the cell's colour, the hint and the list's
    // selection. Moon phase and equinox dates of 2026 (Berlin) from the published ephemeris:
    // full moon 3 January, first quarter 26 January, equinox 20 March.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("selected");
    QTest::addRow("holiday with the ranges of both years")
        << QDate(2026, 1, 1) << int(hvHoliday)
        << "Neujahr 1.1.2026-1.1.2026 own|Jahreswechsel 30.12.2025-2.1.2026 own|Urlaub 28.12.2025-6.1.2026 before"
        << "Neujahr, Jahreswechsel, Urlaub" << "Neujahr:  1.1.";
    QTest::addRow("range of the year before on a full moon")
        << QDate(2026, 1, 3) << int(hvPrivate) << "Urlaub 28.12.2025-6.1.2026 before|#4 3.1.2026-3.1.2026 own"
        << "Urlaub" << "";
    QTest::addRow("weekly rule with a following day")
        << QDate(2026, 1, 14) << int(hvPrivate) << "Chor 13.1.2026-14.1.2026 own" << "Chor" << "Chor:  6.1./7.1. (1 W)";
    QTest::addRow("negative range")
        << QDate(2026, 3, 9) << int(hvOther) << "Vorbereitung 7.3.2026-10.3.2026 own" << "Vorbereitung"
        << "Vorbereitung:  7.3.-10.3.";
    QTest::addRow("season")
        << QDate(2026, 3, 20) << int(hvOther) << QString::fromUtf8("Frühlingsanfang 20.3.2026-20.3.2026 own")
        << QString::fromUtf8("Frühlingsanfang") << QString::fromUtf8("Frühlingsanfang:  20.3.");
    QTest::addRow("moon phase on a plain day") << QDate(2026, 1, 26) << int(hvMoon) << "#2 26.1.2026-26.1.2026 own" << "" << "";
    QTest::addRow("entry of the next year")
        << QDate(2026, 12, 31) << int(hvPrivate)
        << "Urlaub 28.12.2026-6.1.2027 own|Jahreswechsel 30.12.2026-2.1.2027 next" << "Urlaub, Jahreswechsel"
        << "Urlaub:  28.12.-6.1.";
}

void TestMainWindow::occurrenceQueryAsTheWindowShows()
{
    QFETCH(QDate, day);
    QFETCH(int, view);
    QFETCH(QString, entries);
    QFETCH(QString, hint);
    QFETCH(QString, selected);
    // Seasons, moon phases and the day panel on.
    TWindowFixture f(2026, 1, 15, "[Config]\nOptions=28\nLocation=Berlin\nLatitidue=52,52\nLongitude=13,4\nTimeZone=1\n"
                                  "DaylightSaving=1\n[Holidays]\nCount=5\nDataVersion=1\n"
                                  "[Holiday000]\nName=Neujahr\nActive=1\nView=1\nType=0\nMult=0\nDay=257\n"
                                  "[Holiday001]\nName=Urlaub\nActive=1\nView=3\nType=0\nMult=9\nDay=3100\n"
                                  "[Holiday002]\nName=Vorbereitung\nActive=1\nView=2\nType=0\nMult=-3\nDay=778\n"
                                  "[Holiday003]\nName=Chor\nActive=1\nView=3\nType=4\nMult=1\nDay=65793\n"
                                  "[Holiday004]\nName=Jahreswechsel\nActive=1\nView=2\nType=0\nMult=-3\nDay=258\n");
    const TDateTime date = dt::EncodeDate(day.year(), day.month(), day.day());
    TQorCalendar *grid = nullptr;
    for (int turn = 0; turn < 4 && !grid; ++turn) {
        for (int i = 1; i <= 6; ++i)
            if (f.Grid(i)->Year() == day.year() && f.Grid(i)->Month() == day.month())
                grid = f.Grid(i);
        if (!grid)
            f.Click("btnQPlus");
    }
    QVERIFY(grid);

    // The query.
    const THolidayCalendar &cal = f.Window->HolidayCalendar();
    const TDayEntries found = cal.Days().EntriesOn(date, AllHolidayViews);
    static const char *const Sources[] = {"own", "next", "before"};
    const auto text = [](int64_t d) { return loc::FormatDateTime(QStringLiteral("d.m.yyyy"), double(d)); };
    QStringList got;
    for (const TDayEntry &e : found)
        got << QStringLiteral("%1 %2-%3 %4").arg(TDateTable::ShownName(*e.Rule), text(e.First), text(e.Last),
                                                  QLatin1String(Sources[e.Source]));
    QCOMPARE(got.join(u'|'), entries);
    const TDayEntry *deciding = TDateTable::DecidingEntry(found);
    QVERIFY(deciding);
    QCOMPARE(deciding->Rule->HView, view);

    // The cell's colour.
    const int value = f.CellValue(grid, day.year(), day.month(), day.day());
    const int colours = TQorCalendar::cvHoliday | TQorCalendar::cvPrivate | TQorCalendar::cvOther;
    const int want = view == hvHoliday ? TQorCalendar::cvHoliday
        : view == hvPrivate            ? TQorCalendar::cvPrivate
        : view == hvOther              ? TQorCalendar::cvOther
                                       : 0;
    QCOMPARE(value & colours, want);

    // The hint's names.
    auto *hintWin = f.Child<QLabel>("HintWin");
    QTest::mouseMove(grid, f.CellOf(grid, day.year(), day.month(), day.day()));
    if (hint.isEmpty()) {
        QTRY_VERIFY(!hintWin->isVisible());
    } else {
        QTRY_VERIFY(hintWin->isVisible());
        QCOMPARE(hintWin->text(), hint);
    }

    // The list's selection.
    f.ClickDay(grid, day.year(), day.month(), day.day());
    const int item = f.List()->ItemIndex();
    QCOMPARE(item >= 0 ? f.List()->Item(item).Text : QString(), selected);
}

void TestMainWindow::stateHolidayListedWholeWithoutCodes()
{
    // The list, the hint and the cell's name show the holiday without its state codes, so the
    // entry and its date fit the column.
    TWindowFixture f(2026, 5, 15, "[Holidays]\nCount=1\nDataVersion=1\n"
                                  "[Holiday000]\nName=Fronleichnam (BW, BY, HE, NW, RP, SL)\nActive=1\nView=1\nType=1\n"
                                  "Mult=0\nDay=60\n");
    const int item = f.ListIndexOf("Fronleichnam:  4.6.");
    QVERIFY(item >= 0);
    const QPoint at = f.List()->ItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, at, f.List()->mapToGlobal(at));
    QApplication::sendEvent(f.List(), &help);
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));  // a tip stands for a cut entry
    TQorCalendar *june = f.Grid(3);
    QCOMPARE(june->Month(), 6);
    auto *hint = f.Child<QLabel>("HintWin");
    QTest::mouseMove(june, f.CellOf(june, 2026, 6, 4));
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString("Fronleichnam"));
    // Ctrl and a click on the entry opens the editor on the rule, named in full.
    QString edited;
    const auto modal = WhenModal<TEditHolidayDialog>([&](TEditHolidayDialog *dlg) {
        edited = Control<QComboBox>(*dlg, "cbxHolidays")->currentText();
        Control<QPushButton>(*dlg, "CancelBtn")->click();
    });
    f.List()->SetTopIndex(item);
    QTest::mouseClick(f.List(), Qt::LeftButton, Qt::ControlModifier, f.List()->ItemRect(item).center());
    QVERIFY(modal.Ran());
    QCOMPARE(edited, QString("Fronleichnam (BW, BY, HE, NW, RP, SL)"));
}

void TestMainWindow::qtTextsAreGerman()
{
    QTranslator *translator = InstallQtGermanTranslation(qApp);
    QVERIFY2(translator, "qtbase_de.qm is missing (scripts/install-deps.sh installs qt6-translations-l10n)");
    TWindowFixture f(2024, 5, 15, Berlin);
    std::unique_ptr<QMenu> year(f.Child<QLineEdit>("edJahr")->createStandardContextMenu());
    QVERIFY(year->actions().first()->text().startsWith(QString::fromUtf8("&Rückgängig")));
    std::unique_ptr<QMenu> sun(f.Child<QLineEdit>("edSun")->createStandardContextMenu());
    QStringList texts;
    for (const QAction *a : sun->actions())
        texts << a->text().section(u'\t', 0, 0);
    QVERIFY2(texts.contains("&Kopieren") && texts.contains(QString::fromUtf8("Alles auswählen")), qPrintable(texts.join('|')));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

void TestMainWindow::cutEntriesShowTheirTextAsTip()
{
    TWindowFixture f(2024, 5, 15, "[Holidays]\nCount=2\n"
                                  "[Holiday000]\nName=Jahreshauptversammlung des Vereins\nActive=1\nView=3\nType=0\nMult=0\nDay=1290\n"
                                  "[Holiday001]\nName=Kurz\nActive=1\nView=3\nType=0\nMult=0\nDay=1291\n");
    const auto tipAt = [&](int index) {
        const QPoint at = f.List()->ItemRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, f.List()->mapToGlobal(at));
        QApplication::sendEvent(f.List(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(f.ListIndexOf("Jahreshauptversammlung des Vereins:  10.5.")),
             QString("Jahreshauptversammlung des Vereins:  10.5."));
    QTRY_COMPARE(tipAt(f.ListIndexOf("Kurz:  11.5.")), QString());
}

void TestMainWindow::listMakesTextsOnlyForShownEntries()
{
    // A year of many entries shows a few dozen: only their texts are made, each once.
    THolidayListBox list;
    list.resize(600, 200);
    QVector<int64_t> days(100000);
    std::iota(days.begin(), days.end(), int64_t(45000));
    QSet<int> asked;
    int calls = 0;
    list.SetItems(days, [&](int i) {
        ++calls;
        asked.insert(i);
        return QString("Termin %1:  1.1.").arg(i);
    });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.repaint();
    const int shown = list.Rows() * list.Columns();
    QVERIFY(shown > 3 && shown < 200);
    QCOMPARE(calls, shown);
    const int top = 50000 / list.Rows() * list.Rows();
    list.SetTopIndex(top);
    list.repaint();
    list.repaint();
    QCOMPARE(calls, 2 * shown);
    QVERIFY(asked.contains(top) && asked.contains(top + shown - 1) && !asked.contains(shown));
    // Read out of view, as a screen reader or the keys do, it is made then.
    QCOMPARE(list.Item(99999).Text, QString("Termin 99999:  1.1."));
    QCOMPARE(list.Object(99999), int64_t(45000 + 99999));
    QCOMPARE(calls, 2 * shown + 1);
    // Paged through a few thousand, the list keeps no more of them than a few thousand: the
    // first page, long out of view, is made anew.
    for (int at = 0; at < 6000; at += shown) {
        list.SetTopIndex(at);
        list.repaint();
    }
    const int paged = calls;
    list.SetTopIndex(0);
    list.repaint();
    QCOMPARE(calls, paged + shown);
}

void TestMainWindow::listTextsLookDrawn_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("itemHeight");
    QTest::addColumn<bool>("bold");
    QTest::addRow("9 points") << 9 << 14 << false;
    QTest::addRow("8 points, tall rows") << 8 << 17 << false;
    QTest::addRow("11 points bold") << 11 << 18 << true;
    QTest::addRow("13 points, rows lower than the text") << 13 << 12 << false;
    QTest::addRow("10 points, no rows") << 10 << 15 << false;
}

void TestMainWindow::listTextsLookDrawn()
{
    // Each entry laid out once and copied looks as QPainter::drawText draws it in its cell:
    // plain, selected, and shortened where the column is too narrow.
    QFETCH(int, points);
    QFETCH(int, itemHeight);
    QFETCH(bool, bold);
    THolidayListBox list;
    QFont f(QStringLiteral("Sans"), points);
    f.setBold(bold);
    list.setFont(f);
    list.SetItemHeight(itemHeight);
    list.resize(480, 120);
    const QStringList texts = {"Neujahr:  1.1.", "Jahreshauptversammlung des Vereins:  10.5.", "Tag der Deutschen Einheit:  3.10.",
                               "Äpfel, Birnen & Quitten:  21.9.-23.9.", "Sport:  8.1. (2 W)", "Fastnacht:  9.2."};
    QVector<int64_t> days(texts.size(), 45000);
    list.SetItems(days, [&](int i) { return texts[i]; });
    list.SetItemIndex(2);
    const QImage shown = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The same cells drawn in the same order, each text where drawText puts it.
    QImage drawn = shown;
    QPainter p(&drawn);
    p.fillRect(list.contentsRect(), list.palette().base());
    p.setClipRect(list.contentsRect());
    p.setFont(f);
    int cut = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const QRect r = list.ItemRect(i);
        QVERIFY(!r.isEmpty());
        cut += list.ShownText(i) != texts[i];
        const bool selected = i == list.ItemIndex();
        if (selected)
            p.fillRect(r, list.palette().highlight());
        p.setPen(selected ? list.palette().highlightedText().color() : list.palette().text().color());
        p.drawText(r.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, list.ShownText(i));
    }
    p.end();
    QVERIFY(shown == drawn);
    QVERIFY(cut > 0);
}

void TestMainWindow::cutEntriesKeepTheirDates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mult");  // following days
    QTest::addColumn<bool>("cut");
    QTest::addRow("short name") << "Kurz" << 0 << false;
    QTest::addRow("long name") << "Jahreshauptversammlung des Vereins" << 0 << true;
    QTest::addRow("name with a colon") << "Beginn der Sommerzeit: Uhren vorstellen" << 0 << true;
    QTest::addRow("long name, range") << "Sommerferien der Musikschule" << 20 << true;
    QTest::addRow("imported cantonal") << "Eidgenössischer Dank-, Buss- und Bettag (ohne VD)" << 1 << true;
}

void TestMainWindow::cutEntriesKeepTheirDates()
{
    QFETCH(QString, name);
    QFETCH(int, mult);
    QFETCH(bool, cut);
    const QByteArray rules = QStringLiteral("[Holidays]\nCount=1\n[Holiday000]\nName=%1\nActive=1\nView=3\nType=0\n"
                                                 "Mult=%2\nDay=1290\n").arg(name).arg(mult).toUtf8();
    TWindowFixture f(2024, 5, 15, rules.constData());
    int item = -1;
    for (int i = 0; i < f.List()->Count(); ++i)
        if (f.List()->Item(i).Text.startsWith(name + ":  10.5."))
            item = i;
    QVERIFY(item >= 0);
    const QString full = f.List()->Item(item).Text;
    const QString date = full.mid(name.size());
    const QString shown = f.List()->ShownText(item);
    QCOMPARE(shown != full, cut);
    // The whole date after a shortened name, the shortened name the name's beginning, all of
    // it within the column.
    QVERIFY2(shown.endsWith(date), qPrintable(shown));
    const QString kept = shown.left(shown.size() - date.size());
    QVERIFY2(cut ? kept.endsWith(QChar(0x2026)) && name.startsWith(kept.chopped(1)) && kept.size() > 1 : kept == name,
             qPrintable(shown));
    QVERIFY(f.List()->fontMetrics().horizontalAdvance(shown) <= f.List()->ItemRect(item).width() - 3);
}

void TestMainWindow::moonPictureWithoutKeyColour()
{
    TWindowFixture f(2024, 5, 15, Berlin);
    const QImage moon = f.Child<QLabel>("imgMoonPhase")->pixmap().toImage();
    QVERIFY(!moon.isNull());
    QCOMPARE(moon.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(moon.pixelColor(moon.width() / 2, moon.height() / 2).alpha(), 255);
}

void TestMainWindow::placementInSmallWorkArea_data()
{
    // Screens of data/screens.json, side by side: "Design" from 0, "Scaled" (1280 × 1024 at
    // 150 %) from 1280, "Small" from 2133.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QPoint>("stored");
    QTest::addRow("default place on the design screen") << 0 << QPoint(469, 126);
    QTest::addRow("default place at 150 percent") << 1 << QPoint(1280 + 469, 126);
    QTest::addRow("fits where it is at 150 percent") << 1 << QPoint(1280 + 100, 20);
    QTest::addRow("screen smaller than the window") << 2 << QPoint(2133 + 200, 100);
}

void TestMainWindow::placementInSmallWorkArea()
{
    QFETCH(int, screen);
    QFETCH(QPoint, stored);
    QVERIFY(QGuiApplication::screens().size() >= 3);
    const QRect work = QGuiApplication::screens()[screen]->availableGeometry();
    TWindowFixture f(2024, 5, 15, QString("[Config]\nOptions=16\nLeft=%1\nTop=%2\n").arg(stored.x()).arg(stored.y()).toUtf8());
    const QRect frame = f.Window->frameGeometry();
    const bool fits = work.contains(QRect(stored, frame.size()));
    if (fits) {
        QCOMPARE(frame.topLeft(), stored);
        return;
    }
    // Moved up and left only, as far as needed and the work area allows; the title bar first.
    QVERIFY(frame.left() <= stored.x() && frame.top() <= stored.y());
    QVERIFY(frame.left() >= work.left() && frame.top() >= work.top());
    if (frame.width() <= work.width())
        QVERIFY2(frame.right() <= work.right() && frame.right() >= work.right() - 40, qPrintable(QString::number(frame.right())));
    else
        QCOMPARE(frame.left(), work.left());
    if (frame.height() <= work.height())
        QVERIFY2(frame.bottom() <= work.bottom() && frame.bottom() >= work.bottom() - 40, qPrintable(QString::number(frame.bottom())));
    else
        QCOMPARE(frame.top(), work.top());
}

void TestMainWindow::arrowsWalkAcrossGrids()
{
    TWindowFixture f(2026, 3, 31, Berlin);
    auto *gb = f.Child<QGroupBox>("gbDay");
    f.ClickDay(f.Grid(3), 2026, 3, 31);
    QCOMPARE(f.Focus(), f.Grid(3));
    QTest::keyClick(f.Grid(3), Qt::Key_Right);
    QCOMPARE(f.Focus(), f.Grid(4));
    QCOMPARE(gb->title(), QString("Angaben für Berlin am 01.04.2026"));
    QCOMPARE(f.Grid(4)->GetCellDate(f.Grid(4)->Col(), f.Grid(4)->Row()), dt::EncodeDate(2026, 4, 1));
    QTest::keyClick(f.Focus(), Qt::Key_Left);
    QCOMPARE(f.Focus(), f.Grid(3));
    QCOMPARE(f.Day(), QString("31.03.2026"));
    // A week down from 28 March is 4 April, in April's grid.
    QTest::keyClick(f.Focus(), Qt::Key_Up);
    QTest::keyClick(f.Focus(), Qt::Key_Left);
    QTest::keyClick(f.Focus(), Qt::Key_Left);
    QTest::keyClick(f.Focus(), Qt::Key_Left);
    QCOMPARE(f.Day(), QString("21.03.2026"));
    QTest::keyClick(f.Focus(), Qt::Key_Down);
    QTest::keyClick(f.Focus(), Qt::Key_Down);
    QCOMPARE(f.Focus(), f.Grid(4));
    QCOMPARE(f.Day(), QString("04.04.2026"));
    // Each step acts as a click: a day with an entry selects it (Karfreitag, 3 April).
    QTest::keyClick(f.Focus(), Qt::Key_Left);
    QCOMPARE(f.List()->Item(f.List()->ItemIndex()).Text, QString("Karfreitag:  3.4."));
    QCOMPARE(f.Shown(), QString("1/2026 2/2026 3/2026 4/2026 5/2026 6/2026"));

    // The grey day after 30 June turns the view a quarter on, where 1 July has its own grid.
    f.ClickDay(f.Grid(6), 2026, 6, 30);
    QTest::keyClick(f.Grid(6), Qt::Key_Right);
    QCOMPARE(f.Shown(), QString("4/2026 5/2026 6/2026 7/2026 8/2026 9/2026"));
    QCOMPARE(f.Focus(), f.Grid(4));
    QCOMPARE(f.Day(), QString("01.07.2026"));
    QCOMPARE(f.List()->ItemIndex(), -1);
    // And back: a week up from 3 April turns it a quarter back.
    f.ClickDay(f.Grid(1), 2026, 4, 3);
    QTest::keyClick(f.Grid(1), Qt::Key_Up);
    QCOMPARE(f.Shown(), QString("1/2026 2/2026 3/2026 4/2026 5/2026 6/2026"));
    QCOMPARE(f.Focus(), f.Grid(3));
    QCOMPARE(f.Day(), QString("27.03.2026"));
}

void TestMainWindow::focusFrameInTextColour()
{
    TWindowFixture f(2026, 3, 10, Berlin);
    TQorCalendar *march = f.Grid(3);
    f.ClickDay(march, 2026, 3, 10);  // today: yellow on navy
    QVERIFY(march->hasFocus());
    const QRect cell = march->CellRect(march->Col(), march->Row());
    const auto frameColours = [&] {
        const QImage shot = march->grab().toImage();
        QSet<QRgb> seen;
        // Inside today's own frame, which takes the two outer pixels.
        for (int x = cell.left() + 2; x <= cell.left() + 4; ++x)
            seen << shot.pixel(x, cell.center().y());
        return seen;
    };
    QVERIFY(frameColours().contains(qRgb(255, 255, 0)));
    f.Child<QPushButton>("btnToday")->setFocus();
    QVERIFY(!frameColours().contains(qRgb(255, 255, 0)));
}

void TestMainWindow::focusFrameLeavesWithTheView()
{
    TWindowFixture f(2026, 3, 10, Berlin);
    f.Activate();
    TQorCalendar *grid = f.Grid(3);
    f.ClickDay(grid, 2026, 3, 10);
    QVERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_PageDown);
    QCOMPARE(f.Shown(), QString("4/2026 5/2026 6/2026 7/2026 8/2026 9/2026"));
    QVERIFY(grid->hasFocus());
    // No cell of the new month is framed: the picture is the same as without the focus.
    const QImage focused = grid->grab().toImage();
    QCOMPARE(grid->Col(), -1);
    f.Child<QPushButton>("btnToday")->setFocus();
    QCOMPARE(grid->grab().toImage(), focused);
    // The keys go on from the month's first day.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->GetCellDate(grid->Col(), grid->Row()), dt::EncodeDate(2026, 6, 1));
}

void TestMainWindow::listKeysActAsClicks()
{
    TWindowFixture f(2024, 8, 20, "[Holidays]\nCount=3\n"
                                  "[Holiday000]\nName=Frühling\nActive=1\nView=2\nType=0\nMult=0\nDay=788\n"
                                  "[Holiday001]\nName=Sommerfest\nActive=1\nView=3\nType=0\nMult=0\nDay=1557\n"
                                  "[Holiday002]\nName=Oktoberfest\nActive=1\nView=3\nType=0\nMult=0\nDay=2565\n");
    f.Activate();
    THolidayListBox *list = f.List();
    f.ClickListItem(0);
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
    QCOMPARE(f.Focus(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->ItemIndex(), 1);
    QCOMPARE(f.Grid(6)->MarkDate(), dt::EncodeDate(2024, 6, 21));
    // The next entry lies outside the half year: the view turns to its quarter.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->ItemIndex(), 2);
    QCOMPARE(f.Grid(1)->MarkDate(), dt::EncodeDate(2024, 10, 5));
    QCOMPARE(f.Shown(), QString("10/2024 11/2024 12/2024 1/2025 2/2025 3/2025"));
    // At the end a key changes nothing; it is no second click on the entry.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->ItemIndex(), 2);
    QCOMPARE(f.Grid(1)->MarkDate(), dt::EncodeDate(2024, 10, 5));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->ItemIndex(), 0);
    QCOMPARE(f.Shown(), QString("1/2024 2/2024 3/2024 4/2024 5/2024 6/2024"));
    // Paging keys belong to the list while it has the focus, not to the window.
    QTest::keyClick(list, Qt::Key_PageDown);
    QCOMPARE(list->ItemIndex(), 2);
    QCOMPARE(f.Shown(), QString("10/2024 11/2024 12/2024 1/2025 2/2025 3/2025"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->ItemIndex(), 1);
    QCOMPARE(f.Shown(), QString("4/2024 5/2024 6/2024 7/2024 8/2024 9/2024"));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->ItemIndex(), 2);
    QTest::keyClick(list, Qt::Key_Left);  // one column back: clamped to the first entry
    QCOMPARE(list->ItemIndex(), 0);
    QCOMPARE(f.Grid(3)->MarkDate(), dt::EncodeDate(2024, 3, 20));
    // Enter stands for a Ctrl+click on the selected entry (the holiday editor's way in); the
    // entry stays selected and marked.
    TModalCloser closer;
    QSignalSpy downs(list, &THolidayListBox::MouseDown);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(downs.count(), 1);
    QCOMPARE(downs.first().at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ControlModifier));
    QCOMPARE(closer.Seen, QStringList{"TEditHolidayDialog"});
    QCOMPARE(list->ItemIndex(), 0);
    QCOMPARE(f.Grid(3)->MarkDate(), dt::EncodeDate(2024, 3, 20));
    // Ctrl+click below the entries: back to today, and no rule to edit.
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, QPoint(400, 90));
    QCOMPARE(closer.Seen.size(), 1);
    QCOMPARE(f.Shown(), QString("7/2024 8/2024 9/2024 10/2024 11/2024 12/2024"));
}

void TestMainWindow::shortcutsDoWhatTheButtonsDo_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button");
    QTest::addRow("PageUp") << int(Qt::Key_PageUp) << 0 << "btnQMinus";
    QTest::addRow("PageDown") << int(Qt::Key_PageDown) << 0 << "btnQPlus";
    QTest::addRow("Ctrl+PageUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << "btnYPMinus";
    QTest::addRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << "btnYPlus";
    QTest::addRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << "btnToday";
    QTest::addRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << "btnPrint";
    QTest::addRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << "bbSettings";
    QTest::addRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "btnExit";
}

void TestMainWindow::gridKeyTakesTheKeyboardIn_data()
{
    QTest::addColumn<int>("quarters");  // half years turned on with Bild ab before the key
    QTest::addColumn<int>("grid");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("next");
    QTest::addRow("chosen day in view") << 0 << 2 << "20.05.2024" << "21.05.2024";
    QTest::addRow("chosen day out of view") << 2 << 1 << "01.10.2024" << "02.10.2024";
}

void TestMainWindow::gridKeyTakesTheKeyboardIn()
{
    // The grids have no tab stop: from a button, Strg+M leads to the chosen day's cell, or to
    // the first day shown when that day is not in view; the arrows then walk on from there.
    QFETCH(int, quarters);
    QFETCH(int, grid);
    QFETCH(QString, day);
    QFETCH(QString, next);
    TWindowFixture f(2024, 5, 15, Berlin);
    f.Activate();
    f.ClickDay(f.Grid(2), 2024, 5, 20);
    f.Child<QPushButton>("btnPrint")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < quarters; ++i)
        QTest::keyClick(f.Focus(), Qt::Key_PageDown);
    QTest::keyClick(f.Focus(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(f.Focus(), f.Grid(grid));
    TQorCalendar *g = f.Grid(grid);
    QCOMPARE(loc::FormatShortDate(g->GetCellDate(g->Col(), g->Row())), day);
    QTest::keyClick(f.Focus(), Qt::Key_Right);
    QCOMPARE(f.Focus(), f.Grid(grid));
    QCOMPARE(loc::FormatShortDate(g->GetCellDate(g->Col(), g->Row())), next);
}

void TestMainWindow::shortcutsDoWhatTheButtonsDo()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, button);
    // From a grid with the focus, away from today's half year.
    const auto start = [](TWindowFixture &f) {
        f.Activate();
        f.Click("btnYPlus");
        f.ClickDay(f.Grid(2), 2025, 5, 20);
        QCOMPARE(f.Focus(), f.Grid(2));
    };
    // The print preview and the settings open as dialogs; each is closed at once.
    TModalCloser closeClicked;
    TWindowFixture clicked(2024, 5, 15, Berlin);
    start(clicked);
    clicked.Child<QPushButton>(button)->click();
    const QStringList clickedDialogs = closeClicked.Seen;
    closeClicked.Timer.stop();
    TModalCloser closeKeyed;
    TWindowFixture keyed(2024, 5, 15, Berlin);
    start(keyed);
    QSignalSpy keyedSpy(keyed.Child<QPushButton>(button), &QPushButton::clicked);
    QTest::keyClick(keyed.Focus(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(keyedSpy.count(), 1);
    QCOMPARE(closeKeyed.Seen, clickedDialogs);
    QCOMPARE(keyed.Shown(), clicked.Shown());
    QCOMPARE(keyed.Window->ShowDate(), clicked.Window->ShowDate());
    QCOMPARE(keyed.Window->isVisible(), clicked.Window->isVisible());
    if (button == "btnToday") {
        // Today's key leads on to today's cell, where the arrows go on.
        TQorCalendar *may = keyed.Grid(2);
        QCOMPARE(keyed.Focus(), may);
        QCOMPARE(may->GetCellDate(may->Col(), may->Row()), dt::EncodeDate(2024, 5, 15));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(keyed.Focus(), Qt::Key_Right);
        QCOMPARE(keyed.Day(), QString("18.05.2024"));
    }
}

namespace {

// Counts the paint events each widget gets.
class TPaintCounter : public QObject {
public:
    QHash<QWidget *, int> Count;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++Count[static_cast<QWidget *>(watched)];
        return false;
    }
    QString Report() const
    {
        QStringList lines;
        for (auto it = Count.begin(); it != Count.end(); ++it)
            lines << QString("%1 (%2): %3").arg(it.key()->objectName(), it.key()->metaObject()->className()).arg(it.value());
        lines.sort();
        return lines.join(", ");
    }
};

}  // namespace

void TestMainWindow::navigationPaintsEachWidgetOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addRow("PageDown within the year") << int(Qt::Key_PageDown) << 0;
    QTest::addRow("PageUp into the year before") << int(Qt::Key_PageUp) << 0;
    QTest::addRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier);
}

void TestMainWindow::navigationPaintsEachWidgetOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TWindowFixture f(2024, 2, 15, Berlin);
    f.Activate();
    QTest::qWait(50);
    TPaintCounter counter;
    qApp->installEventFilter(&counter);
    QTest::keyClick(f.Window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::qWait(50);
    qApp->removeEventFilter(&counter);
    for (int i = 1; i <= 6; ++i)
        QVERIFY2(counter.Count.value(f.Grid(i)) == 1, qPrintable(counter.Report()));
    QVERIFY2(counter.Count.value(f.List()) == 1, qPrintable(counter.Report()));
    for (auto it = counter.Count.begin(); it != counter.Count.end(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(counter.Report()));
    // The day shown below stays: its panel is not painted again, nor are the buttons.
    for (const char *name : {"gbDay", "imgMoonPhase", "imgSunSign", "btnQPlus", "btnToday"})
        QVERIFY2(!counter.Count.contains(f.Child<QWidget>(name)), qPrintable(counter.Report()));
}

void TestMainWindow::yearEditKeepsItsKeys()
{
    TWindowFixture f(2024, 8, 1, "");
    f.Activate();
    QLineEdit *ed = f.TypeYear("2030");
    // Ctrl+Home is an editing key of the edit: the half year stays, the typed year too.
    QTest::keyClick(ed, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(ed->hasFocus());
    QCOMPARE(ed->text(), QString("2030"));
    QCOMPARE(f.Shown(), QString("7/2024 8/2024 9/2024 10/2024 11/2024 12/2024"));
    // The edit has no use for PageDown: the typed year is taken, then three months on.
    QTest::keyClick(ed, Qt::Key_PageDown);
    QCOMPARE(f.Shown(), QString("10/2030 11/2030 12/2030 1/2031 2/2031 3/2031"));
}

void TestMainWindow::tabOrder()
{
    TWindowFixture f(2024, 5, 15, Berlin);
    f.Activate();
    f.Child<QPushButton>("btnYPMinus")->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(f.Focus(), Qt::Key_Tab);
        walked << f.Focus()->objectName();
    }
    QCOMPARE(walked, QStringList({"btnQMinus", "btnToday", "btnQPlus", "btnYPlus", "btnPrint", "btnCalc", "bbSettings",
                                  "lbxHolidays", "btnTime", "btnInfo", "btnExit", "btnYPMinus"}));
}

void TestMainWindow::storedPositionOutOfReach_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("kept");
    QTest::addRow("on the screen") << 100 << 50 << true;
    QTest::addRow("half off to the left") << -300 << 50 << true;
    QTest::addRow("another monitor's place") << 5000 << 50 << false;
    QTest::addRow("only a corner on the screen") << -560 << 50 << false;
    QTest::addRow("title bar above the screen") << 100 << -15 << false;
}

void TestMainWindow::storedPositionOutOfReach()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, kept);
    TWindowFixture f(2024, 5, 15, QString("[Config]\nLeft=%1\nTop=%2\n").arg(left).arg(top).toUtf8());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centred = screen.center() - QPoint(611, 561) / 2;
    QCOMPARE(f.Window->pos(), kept ? QPoint(left, top) : centred);
}

void TestMainWindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // empty size: only the position is given
    QTest::addRow("paMain") << "paMain" << QRect(0, 0, 611, 510);
    QTest::addRow("edJahr") << "edJahr" << QRect(190, 10, 186, 46);
    QTest::addRow("udJahr") << "udJahr" << QRect(376, 10, 16, 46);
    const int lefts[3] = {12, 192, 372};
    for (int i = 0; i < 6; ++i) {
        const int left = lefts[i % 3];
        const int top = i < 3 ? 66 : 236;
        const QString caption = QString("panMonth%1").arg(i + 1);
        const QString grid = QString("QorCalendar%1").arg(i + 1);
        QTest::addRow("%s", qPrintable(caption)) << caption << QRect(left, top, 180, 21);
        QTest::addRow("%s", qPrintable(grid)) << grid << QRect(left, top + 20, 180, 145);
    }
    QTest::addRow("btnYPMinus") << "btnYPMinus" << QRect(565, 65, 36, 36);
    QTest::addRow("btnQMinus") << "btnQMinus" << QRect(565, 100, 36, 36);
    QTest::addRow("btnToday") << "btnToday" << QRect(565, 135, 36, 36);
    QTest::addRow("btnQPlus") << "btnQPlus" << QRect(565, 170, 36, 36);
    QTest::addRow("btnYPlus") << "btnYPlus" << QRect(565, 205, 36, 36);
    QTest::addRow("btnPrint") << "btnPrint" << QRect(560, 255, 45, 45);
    QTest::addRow("btnCalc") << "btnCalc" << QRect(560, 305, 45, 45);
    QTest::addRow("bbSettings") << "bbSettings" << QRect(560, 360, 46, 46);
    QTest::addRow("btnInfo") << "btnInfo" << QRect(560, 410, 46, 46);
    QTest::addRow("btnExit") << "btnExit" << QRect(560, 460, 46, 46);
    QTest::addRow("lbxHolidays") << "lbxHolidays" << QRect(12, 405, 454, 101);
    QTest::addRow("paClock") << "paClock" << QRect(470, 405, 80, 81);
    QTest::addRow("Clock inside the panel bevel") << "Clock" << QRect(2, 2, 76, 77);
    QTest::addRow("btnTime") << "btnTime" << QRect(470, 486, 81, 20);
    QTest::addRow("paSunMoon: bottom 51 pixels") << "paSunMoon" << QRect(0, 510, 611, 51);
    QTest::addRow("gbDay fills the panel") << "gbDay" << QRect(0, 0, 611, 51);
    QTest::addRow("laSun") << "laSun" << QRect(32, 23, 0, 0);
    QTest::addRow("edSun") << "edSun" << QRect(75, 20, 156, 21);
    QTest::addRow("laMoon") << "laMoon" << QRect(256, 23, 0, 0);
    QTest::addRow("edMoon") << "edMoon" << QRect(290, 20, 156, 21);
    QTest::addRow("imgMoonPhase") << "imgMoonPhase" << QRect(455, 19, 22, 22);
    QTest::addRow("laSunSign") << "laSunSign" << QRect(510, 23, 0, 0);
    QTest::addRow("imgSunSign") << "imgSunSign" << QRect(565, 14, 32, 32);
}

void TestMainWindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TWindowFixture f(2024, 5, 15, Berlin);
    auto *w = f.Child<QWidget>(name);
    QVERIFY(w);
    if (geometry.size().isEmpty())
        QCOMPARE(w->pos(), geometry.topLeft());
    else
        QCOMPARE(w->geometry(), geometry);
}

void TestMainWindow::hintsAndTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("value");
    // The hint names the button's key after its text.
    const QStringList hints = {"btnYPMinus", "Ein Jahr zurück (Strg+Bild auf)", "btnQMinus", "Drei Monate zurück (Bild auf)",
                               "btnToday", "heutiger Tag (Strg+Pos1)", "btnQPlus", "Drei Monate vor (Bild ab)",
                               "btnYPlus", "Ein Jahr vor (Strg+Bild ab)", "btnPrint", "Kalender drucken (Strg+P)",
                               "btnCalc", "Zeitabstände berechnen", "bbSettings", "Programmeinstellungen (Strg+E)",
                               "btnInfo", "Über das Programm", "btnExit", "Programm beenden (Strg+Q)"};
    for (int i = 0; i < hints.size(); i += 2)
        QTest::addRow("hint of %s", qPrintable(hints[i])) << hints[i] << QByteArray("toolTip") << hints[i + 1];
    QTest::addRow("btnTime caption") << "btnTime" << QByteArray("text") << "Weltzeit";
    QTest::addRow("laSun caption") << "laSun" << QByteArray("text") << "Sonne:";
    QTest::addRow("laMoon caption") << "laMoon" << QByteArray("text") << "Mond:";
    QTest::addRow("laSunSign caption") << "laSunSign" << QByteArray("text") << "Sternbild:";
}

void TestMainWindow::hintsAndTexts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, value);
    TWindowFixture f(2024, 5, 15, Berlin);
    auto *w = f.Child<QWidget>(name);
    QVERIFY(w);
    QCOMPARE(w->property(property.constData()).toString(), value);
}

void TestMainWindow::dayPanelCaption_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("caption");
    QTest::addRow("named place") << Berlin << "Angaben für Berlin am 03.06.2024";
    QTest::addRow("no name: the default position") << QByteArray("[Config]\nOptions=16\n")
                                                   << "Ort: 50:00,0/15:00,0 am 03.06.2024";
    QTest::addRow("no name: south and west")
        << QByteArray("[Config]\nOptions=16\nLatitidue=-33,5\nLongitude=-70,25\nTimeZone=-4\n")
        << "Ort: -33:30,0/-70:15,0 am 03.06.2024";
}

void TestMainWindow::dayPanelCaption()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, caption);
    TWindowFixture f(2024, 6, 3, ini);
    QCOMPARE(f.Child<QGroupBox>("gbDay")->title(), caption);
}

void TestMainWindow::startWithAuto_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("inSystray");
    QTest::addColumn<bool>("trayExists");
    QTest::addRow("auto without the tray option: shown") << 0 << QStringList{"/auto"} << false << true;
    QTest::addRow("tray option without auto: shown") << 2 << QStringList{} << false << true;
    QTest::addRow("auto with the tray option: icon only") << 2 << QStringList{"-a"} << true << true;
    QTest::addRow("auto with the tray option, no tray: shown") << 2 << QStringList{"-a"} << false << false;
}

void TestMainWindow::startWithAuto()
{
    QFETCH(int, options);
    QFETCH(QStringList, args);
    QFETCH(bool, inSystray);
    QFETCH(bool, trayExists);
    TestQueries().OnTrayAvailable = [trayExists] { return trayExists; };
    TWindowFixture f(2024, 5, 15, "[Config]\nOptions=" + QByteArray::number(options) + "\n", args);
    TestQueries().OnTrayAvailable = [] { return true; };
    QCOMPARE(f.Window->InSystray(), inSystray);
    QCOMPARE(f.Window->isVisible(), !inSystray);
    auto *icon = f.Window->findChild<QSystemTrayIcon *>();
    QCOMPARE(icon && icon->isVisible(), inSystray);
    if (inSystray)
        QCOMPARE(icon->toolTip(), QString("Tarnevik (Vers. 4.5.3)\nHeute: keine Termine\nMorgen: keine Termine"));
    // Hidden or not, the half year of today is ready.
    QCOMPARE(f.Shown(), QString("4/2024 5/2024 6/2024 7/2024 8/2024 9/2024"));
}

void TestMainWindow::dayChangeMovesTodayAndReminds_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addRow("in the tray: its tooltip and message") << true;
    QTest::addRow("window: a box") << false;
}

void TestMainWindow::dayChangeMovesTodayAndReminds()
{
    // One look at the clock after midnight moves every grid's today, the tooltip's days and
    // hands out the new day's reminder, once.
    QFETCH(bool, tray);
    TWindowFixture f(2024, 5, 15,
                     "[Config]\nOptions=" + QByteArray(tray ? "2" : "0")
                         + "\n[Holidays]\nCount=1\n[Holiday000]\nName=Geburtstag Anna\nActive=1\nView=3\nType=0\n"
                           "Mult=0\nDay=1296\n",
                     {"/auto"});
    const auto box = [] {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == "mbReminder")
                return qobject_cast<QMessageBox *>(w);
        return static_cast<QMessageBox *>(nullptr);
    };
    const auto todays = [&] {
        QSet<double> days;
        for (int i = 1; i <= 6; ++i)
            days.insert(f.Grid(i)->Today());
        return days;
    };
    auto *icon = f.Window->findChild<QSystemTrayIcon *>();
    QCOMPARE(icon != nullptr, tray);
    if (tray)
        QCOMPARE(icon->toolTip(), QString("Tarnevik (Vers. 4.5.3)\nHeute: keine Termine\nMorgen: Geburtstag Anna"));
    QCOMPARE(todays(), QSet<double>{dt::EncodeDate(2024, 5, 15)});
    QVERIFY(!box());

    f.Window->DayWatcher()->Check();  // the same day: nothing
    QVERIFY(!box());
    dt::SetClock([] { return dt::EncodeDate(2024, 5, 16) + 1.0 / 86400; });
    f.Window->DayWatcher()->Check();
    QCOMPARE(todays(), QSet<double>{dt::EncodeDate(2024, 5, 16)});
    if (tray) {
        QCOMPARE(icon->toolTip(), QString("Tarnevik (Vers. 4.5.3)\nHeute: Geburtstag Anna\nMorgen: keine Termine"));
        QVERIFY(!box());
    } else {
        QVERIFY(box());
        QCOMPARE(box()->text(), QString("Heute: Geburtstag Anna"));
        QVERIFY(box()->isVisible());
        QVERIFY(!box()->isModal());
    }
    QFile ini(f.Window->IniName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("[Reminders]\nHoliday=-1\nOther=-1\nPrivate=0\nHidden=-1\nShown=2024-05-16\n"));

    // Looked at again the same day, nothing comes twice.
    f.Window->DayWatcher()->Check();
    f.Window->CheckReminders();
    if (!tray)
        QCOMPARE(box()->text(), QString("Heute: Geburtstag Anna"));
}

void TestMainWindow::exitButtonHidesIntoTray()
{
    TWindowFixture f(2024, 5, 15, "[Config]\nOptions=2\n");
    QVERIFY(!f.Window->InSystray());
    f.Click("btnExit");
    QVERIFY(!f.Window->isVisible());
    QVERIFY(f.Window->InSystray());
    auto *icon = f.Window->findChild<QSystemTrayIcon *>();
    QVERIFY(icon && icon->isVisible());
    // The settings are written at once, so a later forced end keeps them.
    const TIniFile ini(f.Dir.filePath("tarnevik.ini"));
    QVERIFY(ini.ValueExists("Config", "Top"));
    QVERIFY(ini.ValueExists("Config", "Latitidue"));
    QCOMPARE(ini.ReadInteger("Config", "Options", 0), 2);
    // A second press while in the tray adds no second icon.
    f.Window->Activate();
    f.Click("btnExit");
    QCOMPARE(f.Window->findChildren<QSystemTrayIcon *>().size(), 1);
}

void TestMainWindow::trayIconClicks()
{
    TWindowFixture f(2024, 5, 15, "[Config]\nOptions=2\n", {"/auto"});
    auto *icon = f.Window->findChild<QSystemTrayIcon *>();
    auto *menu = f.Child<QMenu>("PopupMenu");
    QVERIFY(icon && menu);
    QStringList items;
    for (const QAction *a : menu->actions())
        items << (a->isSeparator() ? QString("-") : a->objectName() + ' ' + a->text());
    QCOMPARE(items, QStringList({"TarnevikItem &Tarnevik", "-", "CloseItem &Beenden", "Abbrechen1 &Abbrechen"}));
    const auto pick = [menu](const char *name) {
        auto *a = menu->findChild<QAction *>(name);
        QVERIFY(a);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    };

    // Hidden: the right button opens the menu; "&Abbrechen" only closes it.
    emit icon->activated(QSystemTrayIcon::Context);
    QTRY_VERIFY(menu->isVisible());
    pick("Abbrechen1");
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(!f.Window->isVisible());
    QVERIFY(icon->isVisible());

    emit icon->activated(QSystemTrayIcon::Context);
    QTRY_VERIFY(menu->isVisible());
    pick("TarnevikItem");
    QTRY_VERIFY(f.Window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));

    // Visible: the right button brings the window to the front, no menu.
    emit icon->activated(QSystemTrayIcon::Context);
    QVERIFY(!menu->isVisible());
    QTRY_VERIFY(f.Window->isActiveWindow());

    // Hidden: the left button shows it; the icon stays.
    f.Window->hide();
    emit icon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(f.Window->isVisible());
    QVERIFY(!menu->isVisible());
    QVERIFY(icon->isVisible());
    QVERIFY(f.Window->InSystray());
}

void TestMainWindow::closingWritesSettingsAndAutostart_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("fromTrayMenu");
    QTest::addColumn<bool>("staleEntry");
    QTest::addColumn<bool>("entryAfter");
    QTest::addRow("autostart on: entry written") << 1 << false << false << true;
    QTest::addRow("autostart on: old entry replaced") << 1 << false << true << true;
    QTest::addRow("autostart off: entry removed") << 0 << false << true << false;
    QTest::addRow("from the tray menu, never shown") << 3 << true << false << true;
}

void TestMainWindow::closingWritesSettingsAndAutostart()
{
    QFETCH(int, options);
    QFETCH(bool, fromTrayMenu);
    QFETCH(bool, staleEntry);
    QFETCH(bool, entryAfter);
    const QString folder = FConfig.filePath("autostart");
    const QString exe = QCoreApplication::applicationFilePath();
    const QString entry = folder + '/' + QFileInfo(exe).fileName() + ".desktop";
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(entry);
    if (staleEntry) {
        QFile stale(entry);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("[Desktop Entry]\nExec=/alt/tarnevik /auto\n");
    }
    TWindowFixture f(2024, 5, 15, "[Config]\nOptions=" + QByteArray::number(options) + "\n",
                     fromTrayMenu ? QStringList{"/auto"} : QStringList{});
    if (fromTrayMenu) {
        QVERIFY(!f.Window->isVisible());
        auto *icon = f.Window->findChild<QSystemTrayIcon *>();
        auto *menu = f.Child<QMenu>("PopupMenu");
        QVERIFY(icon && menu);
        emit icon->activated(QSystemTrayIcon::Context);
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->findChild<QAction *>("CloseItem")).center());
        QVERIFY(!icon->isVisible());
    } else {
        f.Window->move(200, 150);
        QVERIFY(f.Window->close());
        QVERIFY(!f.Window->isVisible());
    }
    const QString ini = ReadText(f.Window->IniName());
    // Keys already in the file keep their place; the others follow in their fixed order.
    QVERIFY2(ini.startsWith("[Config]\nOptions=" + QString::number(options) + "\nTop="), qPrintable(ini));
    if (!fromTrayMenu)
        QVERIFY2(ini.contains("\nTop=150\nLeft=200\nDataPath="), qPrintable(ini));
    QVERIFY(ini.contains("\n[Holidays]\nCount="));
    QCOMPARE(QFile::exists(entry), entryAfter);
    if (entryAfter) {
        const QString text = ReadText(entry);
        QVERIFY2(text.contains("\nExec=" + DesktopExecArgument(exe) + " /auto\n"), qPrintable(text));
        QVERIFY(text.contains("\nComment=Tarnevik (Vers. 4.5.3)\n"));
    }
    QFile::remove(entry);
}

void TestMainWindow::failedWriteOnClosingAsks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closed");
    QTest::addRow("quit anyway") << int(QMessageBox::Yes) << true;
    QTest::addRow("stay open") << int(QMessageBox::No) << false;
}

void TestMainWindow::failedWriteOnClosingAsks()
{
    QFETCH(int, button);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    // A file where the folder should be: the INI file cannot be written.
    QFile blocker(dir.filePath("Ordner"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString ini = dir.filePath("Ordner/tarnevik.ini");
    TWindowFixture f(2024, 5, 15, {}, {}, ini);
    QString asked;
    const auto modal = WhenModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        QTest::mouseClick(box->button(QMessageBox::StandardButton(button)), Qt::LeftButton);
    });
    f.Window->close();
    QVERIFY(modal.Ran());
    QVERIFY2(asked.contains(ini) && asked.endsWith("Trotzdem beenden?"), qPrintable(asked));
    QCOMPARE(f.Window->isVisible(), !closed);
    QVERIFY(!QFile::exists(ini));
}

// The settings dialog and the preview hand their choices back to the window; the INI file is
// written once, at close, through the one writer.
void TestMainWindow::settingsAndPreviewWrittenOnceAtClose()
{
    TWindowFixture f(2026, 5, 15, Berlin);
    const QString ini = f.Window->IniName();
    const QByteArray before = ReadText(ini).toUtf8();
    int writes = 0;
    const TSettingsFile::TCommit oldCommit = TSettingsFile::Commit;
    TSettingsFile::Commit = [&](TIniFile &file, QString &error) {
        ++writes;
        return oldCommit(file, error);
    };
    const auto settings = WhenModal<TTarnevikSettingsDialog>([](TTarnevikSettingsDialog *dlg) {
        dlg->findChild<QCheckBox *>("cbSeasons")->setChecked(true);
        dlg->findChild<QPushButton *>("OKBtn")->click();
    });
    f.Click("bbSettings");
    QVERIFY(settings.Ran());
    QVERIFY(HasOption(f.Window->Options(), toSeasons));
    const auto preview = WhenModal<TPrintPreviewDialog>([](TPrintPreviewDialog *d) {
        d->findChild<QRadioButton *>("rgLayout2")->click();
        d->findChild<QCheckBox *>("cbShowWeeks")->setChecked(true);
        d->findChild<QPushButton *>("btnClose")->click();
    });
    f.Click("btnPrint");
    QVERIFY(preview.Ran());
    QCOMPARE(f.Window->Settings().Print.Layout, 2);
    QCOMPARE(writes, 0);
    QCOMPARE(ReadText(ini).toUtf8(), before);

    QVERIFY(f.Window->close());
    TSettingsFile::Commit = oldCommit;
    QCOMPARE(writes, 1);
    const TIniFile file(ini);
    QVERIFY(HasOption(TTarnevikOptions(file.ReadInteger("Config", "Options", 0)), toSeasons));
    QCOMPARE(file.ReadInteger("Printer", "Layout", -1), 2);
    QVERIFY(file.ReadBool("Printer", "ShowWeeks", false));
    const THolidayList &rules = f.Window->HolidayCalendar().Holidays();
    const auto stored = std::count_if(rules.begin(), rules.end(), [](const THoliday &h) { return h.HType != htAuto; });
    QCOMPARE(file.ReadInteger("Holidays", "Count", 0), int(stored));
}

void TestMainWindow::failedWriteShowsTheErrorBox_data()
{
    QTest::addColumn<bool>("intoTray");
    QTest::addColumn<QString>("ending");
    QTest::addRow("closing") << false << QString("Trotzdem beenden?");
    QTest::addRow("hiding into the tray") << true << QString("Datenträger voll");
}

// A write that fails is never dropped: the German box names the file and the reason.
void TestMainWindow::failedWriteShowsTheErrorBox()
{
    QFETCH(bool, intoTray);
    QFETCH(QString, ending);
    TWindowFixture f(2024, 5, 15, intoTray ? "[Config]\nOptions=2\n" : "[Config]\n");
    const TSettingsFile::TCommit oldCommit = TSettingsFile::Commit;
    int writes = 0;
    TSettingsFile::Commit = [&](TIniFile &, QString &error) {
        ++writes;
        error = "Datenträger voll";
        return false;
    };
    QString shown;
    const auto box = WhenModal<QMessageBox>([&](QMessageBox *b) {
        shown = b->text();
        b->button(intoTray ? QMessageBox::Ok : QMessageBox::No)->click();
    });
    f.Click("btnExit");
    TSettingsFile::Commit = oldCommit;
    QVERIFY(box.Ran());
    QCOMPARE(writes, 1);
    QVERIFY2(shown.contains(f.Window->IniName()) && shown.contains("Datenträger voll") && shown.endsWith(ending),
             qPrintable(shown));
    QVERIFY(shown.contains("konnten nicht in die Datei"));
}

void TestMainWindow::iniFileThatIsNoRegularFileIsNotReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // %1: the file
    QTest::addRow("FIFO") << "fifo" << QString::fromUtf8("„%1“ ist keine gewöhnliche Datei");
    // There, but not readable: never taken for an empty file and replaced.
    QTest::addRow("link to itself")
        << "loop" << QString::fromUtf8("„%1“ kann nicht gelesen werden: Zu viele symbolische Verknüpfungen.");
    QTest::addRow("broken UTF-16")
        << "utf16" << QString::fromUtf8("„%1“ ist kein vollständiger UTF-16- oder UTF-32-Text");
}

void TestMainWindow::iniFileThatIsNoRegularFileIsNotReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString ini = dir.filePath("tarnevik.ini");
    const QByteArray broken("\xFF\xFE[\0C\0]\0\n\0\x00\xD8", 12);
    if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    } else if (kind == "utf16") {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
    } else {
        QVERIFY(QFile::link(ini, ini));
    }
    // The options were not read, so the autostart entry they govern stays as it is.
    const QString folder = FConfig.filePath("autostart");
    const QString entry = folder + '/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".desktop";
    QVERIFY(QDir().mkpath(folder));
    const QByteArray entryText = "[Desktop Entry]\nType=Application\nName=Tarnevik\nExec=/opt/tarnevik /auto\n";
    {
        QFile e(entry);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write(entryText);
    }
    const auto removeEntry = qScopeGuard([&] { QFile::remove(entry); });
    QStringList shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    answer.start(10);
    {
        TWindowFixture f(2024, 5, 15, {}, {}, ini);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(message.arg(ini)), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QString::fromUtf8("nicht gespeichert")), qPrintable(shown[0]));
        f.Window->close();
        QVERIFY(!f.Window->isVisible());
    }
    QCOMPARE(shown.size(), 1);  // nothing asked on closing
    QCOMPARE(ReadText(entry).toUtf8(), entryText);
    if (kind == "utf16") {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), broken);
        return;
    }
    QVERIFY(QFileInfo(ini).isSymLink() == (kind == "loop") && !QFileInfo(ini).isFile());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList({"tarnevik.ini"}));
}

void TestMainWindow::wheelOverListScrollBarPagesOnce()
{
    QByteArray many = "[Holidays]\nCount=40\n";
    for (int i = 0; i < 40; ++i)
        many += QString("[Holiday%1]\nName=T%2\nActive=1\nView=3\nType=0\nMult=0\nDay=%3\n")
                    .arg(i, 3, 10, QChar('0')).arg(i).arg(((i / 4) + 1) * 256 + (i % 4) + 1).toUtf8();
    TWindowFixture f(2024, 1, 5, many);
    auto *bar = f.List()->findChild<QScrollBar *>();
    QVERIFY(bar && bar->isVisible());
    const QPoint global = bar->mapToGlobal(bar->rect().center());
    // The bar leaves the wheel to the window, which pages by one column.
    QWheelEvent atBar(bar->rect().center(), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &atBar);
    QVERIFY(!atBar.isAccepted());
    QCOMPARE(f.List()->TopIndex(), 0);
    QWheelEvent atWindow(f.Window->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.Window.get(), &atWindow);
    QCOMPARE(f.List()->TopIndex(), f.List()->Rows());
}

// ---------------------------------------------------------------- settings and editor

void TestMainWindow::settingsOkAppliesPlaceStateAndPanel()
{
    TWindowFixture f(2026, 5, 15, Berlin);
    TestQueries().OnLocality = [](QWidget *, QString &name, double &lat, double &lon, QByteArray &) {
        name = "Flensburg";
        lat = 54.784;
        lon = 9.44;
        return true;
    };
    f.Click("btnQPlus");  // the view moves on; OK shows the quarter of the shown day again
    const auto modal = WhenModal<TTarnevikSettingsDialog>([](TTarnevikSettingsDialog *dlg) {
        const int bayern = Control<QComboBox>(*dlg, "cxFederalState")->findText("Bayern");
        Control<QComboBox>(*dlg, "cxFederalState")->setCurrentIndex(bayern);
        Control<QComboBox>(*dlg, "cxFederalState")->activated(bayern);
        Control<QTabWidget>(*dlg, "pcPages")->setCurrentIndex(1);
        Control<QPushButton>(*dlg, "bbSelectPos")->click();
        Control<QPushButton>(*dlg, "OKBtn")->click();
    });
    f.Click("bbSettings");
    QVERIFY(modal.Ran());
    TestQueries().OnLocality = nullptr;

    QCOMPARE(f.Shown(), QString("4/2026 5/2026 6/2026 7/2026 8/2026 9/2026"));
    QCOMPARE(f.Child<QGroupBox>("gbDay")->title(), QString("Angaben für Flensburg am 15.05.2026"));
    QString sun, moon;
    uint8_t sign = 0;
    astro::TLunarPhase phase = astro::lpNewMoon;
    astro::DaySummary(f.Window->HolidayCalendar().PosInfo(), sun, moon, dt::EncodeDate(2026, 5, 15), sign, phase);
    QCOMPARE(f.Window->HolidayCalendar().PosInfo().Latitude, 54.784);
    QVERIFY(f.Window->HolidayCalendar().PosInfo().UseDaylightSaving);  // as stored before
    QCOMPARE(f.Child<QLineEdit>("edSun")->text(), sun);
    QCOMPARE(f.Child<QLineEdit>("edMoon")->text(), moon);
    QVERIFY(f.ListIndexOf("Fronleichnam:  4.6.") >= 0);
    QCOMPARE(f.Grid(3)->Month(), 6);
    QCOMPARE(f.Window->HolidayCalendar().Days().GetHolidayView(dt::EncodeDate(2026, 11, 1)), hvHoliday);  // Allerheiligen

    // Switching the panel off shrinks the window at once.
    const auto modal2 = WhenModal<TTarnevikSettingsDialog>([](TTarnevikSettingsDialog *dlg) {
        Control<QCheckBox>(*dlg, "cbSunMoon")->setChecked(false);
        Control<QPushButton>(*dlg, "OKBtn")->click();
    });
    f.Click("bbSettings");
    QVERIFY(modal2.Ran());
    QVERIFY(!f.Child<QWidget>("paSunMoon")->isVisible());
    QVERIFY(f.Window->height() < TfrmTarnevik::DesignHeight);
    QVERIFY(!HasOption(f.Window->Options(), toSunMoon));
}

void TestMainWindow::settingsCancelChangesNothing()
{
    TWindowFixture f(2026, 5, 15, Berlin);
    const THolidayList before = f.Window->HolidayCalendar().Holidays();
    const int listed = f.List()->Count();
    const auto modal = WhenModal<TTarnevikSettingsDialog>([](TTarnevikSettingsDialog *dlg) {
        Control<QPushButton>(*dlg, "bbUncheckGroup")->click();
        Control<QRadioButton>(*dlg, "rbHol")->click();
        Control<QPushButton>(*dlg, "bbUncheckGroup")->click();
        Control<QCheckBox>(*dlg, "cbSunMoon")->setChecked(false);
        Control<QPushButton>(*dlg, "CancelBtn")->click();
    });
    f.Click("bbSettings");
    QVERIFY(modal.Ran());
    QCOMPARE(f.Window->HolidayCalendar().Holidays(), before);
    QCOMPARE(f.List()->Count(), listed);
    QVERIFY(f.Child<QWidget>("paSunMoon")->isVisible());
    QCOMPARE(f.Window->HolidayCalendar().PosInfo().LocName, QString("Berlin"));
}

void TestMainWindow::ctrlClickEditsTheRule()
{
    TWindowFixture f(2026, 1, 10, Berlin);
    const int item = f.ListIndexOf("Neujahr:  1.1.");
    QVERIFY(item >= 0);
    QString shown;
    const auto modal = WhenModal<TEditHolidayDialog>([&shown](TEditHolidayDialog *dlg) {
        shown = Control<QComboBox>(*dlg, "cbxHolidays")->currentText();
        Control<TRangeEdit>(*dlg, "edtDay")->SetValue(2);
        Control<QPushButton>(*dlg, "OKBtn")->click();
    });
    f.List()->SetTopIndex(item);
    QTest::mouseClick(f.List(), Qt::LeftButton, Qt::ControlModifier, f.List()->ItemRect(item).center());
    QVERIFY(modal.Ran());
    QCOMPARE(shown, QString("Neujahr"));
    QVERIFY(f.ListIndexOf("Neujahr:  2.1.") >= 0);
    QCOMPARE(f.ListIndexOf("Neujahr:  1.1."), -1);
    QCOMPARE(f.List()->ItemIndex(), -1);
    QCOMPARE(f.Window->HolidayCalendar().Days().GetHolidayView(dt::EncodeDate(2026, 1, 2)), hvHoliday);

    // Cancel leaves the rule as it is.
    const int again = f.ListIndexOf("Neujahr:  2.1.");
    bool cancelled = false;
    const auto modal2 = WhenModal<TEditHolidayDialog>([&cancelled](TEditHolidayDialog *dlg) {
        Control<TRangeEdit>(*dlg, "edtDay")->SetValue(5);
        Control<QPushButton>(*dlg, "CancelBtn")->click();
        cancelled = true;
    });
    f.List()->SetTopIndex(again);
    QTest::mouseClick(f.List(), Qt::LeftButton, Qt::ControlModifier, f.List()->ItemRect(again).center());
    QVERIFY(modal2.Ran());
    QVERIFY(cancelled);  // else an editor that never opened would pass as well
    QVERIFY(f.ListIndexOf("Neujahr:  2.1.") >= 0);
    QCOMPARE(f.ListIndexOf("Neujahr:  5.1."), -1);
}

void TestMainWindow::aboutBoxCreditsSources()
{
    TWindowFixture f(2024, 5, 15, Berlin);
    QString caption, text;
    const auto modal = WhenModal<QMessageBox>([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        box->done(QMessageBox::Ok);
    });
    f.Click("btnInfo");
    QVERIFY(modal.Ran());
    QCOMPARE(caption, QString("Informationen"));
    // The shipped place list is derived from GeoNames, whose licence asks for the credit.
    QVERIFY2(text.contains("GeoNames") && text.contains("CC BY 4.0"), qPrintable(text));
    QVERIFY2(text.contains("GNU General Public License, Version 3 oder neuer"), qPrintable(text));
    // The GPL's notices as --version gives them: no warranty, where the licence text is.
    QVERIFY2(text.contains("\r\nSie dürfen es weitergeben und verändern; es gibt keine Gewährleistung"), qPrintable(text));
    QVERIFY2(text.contains("\r\nLizenztext: https://www.gnu.org/licenses/gpl-3.0.html"), qPrintable(text));
    // The version as --version names it, not the four-part build number.
    QVERIFY2(text.startsWith("Tarnevik (Vers. 4.5.3) - "), qPrintable(text));
    // No contact address is built in here: the box names none rather than a made-up one.
    QVERIFY2(!text.contains("E-Mail") && !text.contains(".invalid"), qPrintable(text));
}

void TestMainWindow::relativeIniNameMeansCurrentFolder()
{
    QTemporaryDir cwd;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    for (const QString &arg : {QString("meine"), QString("sub/../meine.ini")}) {
        TWindowFixture f(2024, 5, 15, Berlin, {}, arg);
        QCOMPARE(f.Window->IniName(), QDir(cwd.path()).filePath("meine.ini"));
    }
}

void TestMainWindow::dataFolderIsTheUsersOwn_data()
{
    QTest::addColumn<bool>("documents");   // whether ~/Dokumente exists
    QTest::addColumn<QByteArray>("stored"); // DataPath in the INI file; "EXE" for the program's folder
    QTest::addColumn<QString>("expected");  // relative to the home folder
    QTest::addRow("no key, no documents folder") << false << QByteArray() << "";
    QTest::addRow("no key, documents folder") << true << QByteArray() << "Dokumente/";
    QTest::addRow("program's folder stored") << true << QByteArray("EXE") << "Dokumente/";
    QTest::addRow("folder that is gone") << false << QByteArray("/nirgends/da/") << "";
    QTest::addRow("user's own folder kept") << true << QByteArray("HOME/eigen/") << "eigen/";
}

void TestMainWindow::dataFolderIsTheUsersOwn()
{
    QFETCH(bool, documents);
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir("eigen"));
    // The user folders as xdg-user-dirs writes them; the documents folder may be missing.
    QVERIFY(QDir(FConfig.path()).mkpath("."));
    QFile dirs(FConfig.filePath("user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    dirs.close();
    if (documents)
        QVERIFY(QDir(home.path()).mkdir("Dokumente"));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        QFile::remove(FConfig.filePath("user-dirs.dirs"));
    });
    stored.replace("EXE", QCoreApplication::applicationDirPath().toUtf8() + "/").replace("HOME", home.path().toUtf8());
    TWindowFixture f(2024, 5, 15, stored.isEmpty() ? Berlin : Berlin + "DataPath=" + stored + "\n");
    QCOMPARE(f.Window->DataPath(), home.path() + u'/' + expected);

    // The print preview suggests its PDF in the same place.
    TPrintPreviewDialog preview;
    QCOMPARE(QFileInfo(preview.DefaultPdfName()).absolutePath(),
             QDir::cleanPath(home.path() + (documents ? "/Dokumente" : "")));
}

void TestMainWindow::dateCalculationMarksResult()
{
    TWindowFixture f(2024, 9, 10, Berlin);
    QCOMPARE(f.Shown(), QString("7/2024 8/2024 9/2024 10/2024 11/2024 12/2024"));
    TQorCalendar *august = f.Grid(2);
    QString start;
    bool answered = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != "DateCalcDialog" || !dlg->isVisible())
            return;
        answer.stop();
        start = dlg->findChild<QDateEdit *>("dtpStart")->date().toString("dd.MM.yyyy");
        dlg->findChild<QTabWidget *>("pcCalc")->setCurrentIndex(1);
        auto *days = dlg->findChild<QLineEdit *>("edDay");
        days->setFocus();
        days->selectAll();
        QTest::keyClicks(days, "100");
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnShow"), Qt::LeftButton);
        answered = true;
    });
    answer.start(10);
    // A double click as the window system delivers it: press, release, press, double click,
    // release. The first press selects the day, which the calculator starts from.
    const QPoint day = f.CellOf(august, 2024, 8, 1);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, day, august->mapToGlobal(day), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(august, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QTRY_VERIFY(answered);
    QCOMPARE(start, QString("01.08.2024"));
    // The day shown below is the result, not the cell the double click hit in the new months.
    QCOMPARE(f.Window->ShowDate(), dt::EncodeDate(2024, 11, 9));
    QVERIFY(f.Child<QGroupBox>("gbDay")->title().endsWith(" am 09.11.2024"));
    QCOMPARE(f.Shown(), QString("10/2024 11/2024 12/2024 1/2025 2/2025 3/2025"));
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(f.Grid(i)->MarkDate(), dt::EncodeDate(2024, 11, 9));
    // The marked day's hint says how it came about.
    auto *hint = f.Child<QLabel>("HintWin");
    TQorCalendar *november = f.Grid(2);
    QTest::mouseMove(november, f.CellOf(november, 2024, 11, 9));
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString("01.08.2024+100d"));
}


void TestMainWindow::ctrlClickFindsNameWithColon()
{
    // "Arzt: Zahn" is listed as "Arzt: Zahn:  12.1."; the text up to its first colon would
    // name the other rule.
    TWindowFixture f(2026, 1, 10, Berlin + "[Holidays]\nCount=2\n"
                                  "[Holiday000]\nName=Arzt\nActive=1\nView=3\nType=0\nMult=0\nDay=269\n"
                                  "[Holiday001]\nName=Arzt: Zahn\nActive=1\nView=3\nType=0\nMult=0\nDay=268\n");
    const int item = f.ListIndexOf("Arzt: Zahn:  12.1.");
    QVERIFY(item >= 0);
    QString shown;
    const auto modal = WhenModal<TEditHolidayDialog>([&shown](TEditHolidayDialog *dlg) {
        shown = Control<QComboBox>(*dlg, "cbxHolidays")->currentText();
        Control<QPushButton>(*dlg, "CancelBtn")->click();
    });
    f.List()->SetTopIndex(item);
    QTest::mouseClick(f.List(), Qt::LeftButton, Qt::ControlModifier, f.List()->ItemRect(item).center());
    QVERIFY(modal.Ran());
    QCOMPARE(shown, QString("Arzt: Zahn"));
}

int main(int argc, char *argv[])
{
    // The offscreen platform's own screen (800 × 600) is smaller than the window; these tests
    // get the screens of data/screens.json.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARNEVIK_TEST_DATA "/screens.json");
    QApplication app(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"

void TestMainWindow::newerShippedHolidaysToldOnce()
{
    // A Berlin user's file of the version before rule years: the old shipped rules with Berlin
    // chosen, an own rule, Valentinstag deleted and Tag der Arbeit renamed.
    QTemporaryDir dir;
    const QString iniName = dir.filePath("tarnevik.ini");
    {
        THolidayCalendar old(TPosInfo{}, 2026, QStringLiteral(TARNEVIK_SOURCE_DIR "/tests/calendar/data/Holidays-before-years.ini"));
        THolidayList list = old.Holidays();
        QVERIFY(ApplyFederalState(list, "BE"));
        list.removeIf([](const THoliday &h) { return h.Name == "Valentinstag"; });
        for (THoliday &h : list)
            if (h.Name == "Tag der Arbeit")
                h.Name = "Maifeiertag";
        THoliday own;
        own.Name = "Geburtstag Oma";
        own.Active = true;
        own.HView = hvPrivate;
        own.Day = holiday_day::Fix(12, 4);
        list.push_back(own);
        old.AssignHolidayList(list);
        QVERIFY(rulefile::InitData(old, iniName, false, false, hvHoliday));
        QVERIFY(rulefile::SaveData(old));
        TIniFile ini(iniName);
        ini.DeleteKey("Holidays", "DataVersion");  // the old version wrote none
        QVERIFY(ini.UpdateFile());
    }
    QStringList boxes;
    {
        const auto box = WhenModal<QMessageBox>([&](QMessageBox *b) {
            boxes << b->windowTitle() + "|" + b->text();
            b->button(QMessageBox::Ok)->click();
        });
        TWindowFixture f(2015, 3, 1, {}, {}, iniName);
        QVERIFY(box.Ran());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("Feiertage aktualisiert|"), qPrintable(boxes[0]));
        QVERIFY(boxes[0].contains("Internationaler Frauentag (BE)"));
        // 2015: no Frauentag in Berlin yet; the own rule and the rename are listed.
        QCOMPARE(f.ListIndexOf("Internationaler Frauentag:  8.3."), -1);
        QVERIFY(f.ListIndexOf("Geburtstag Oma:  12.4.") >= 0);
        QVERIFY(f.ListIndexOf("Maifeiertag:  1.5.") >= 0);
        QVERIFY(f.ListIndexOf("Valentinstag:  14.2.") < 0);
        QVERIFY(f.Window->close());
    }
    boxes.clear();
    TBoxAnswerer answerer(QMessageBox::Ok);
    TWindowFixture again(2026, 3, 1, {}, {}, iniName);
    QCOMPARE(answerer.Texts, QStringList());  // told once only
    QVERIFY(again.ListIndexOf("Internationaler Frauentag:  8.3.") >= 0);
    QVERIFY(again.ListIndexOf("Maifeiertag:  1.5.") >= 0);
    QVERIFY(again.ListIndexOf("Geburtstag Oma:  12.4.") >= 0);
    QVERIFY(again.ListIndexOf("Valentinstag:  14.2.") < 0);
    QVERIFY(again.ListIndexOf("Tag der Arbeit:  1.5.") < 0);
}
