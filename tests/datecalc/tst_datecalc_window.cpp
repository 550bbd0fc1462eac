// The date calculator in the real calendar: a double click on a day opens it with that day,
// "Anzeigen" brings the result's half year with the day marked. Today is pinned with
// libfaketime, the window's pixels are read back from the X server.

#include "controls/monthgrid.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../common/programs.h"
#include "../common/xserver.h"

namespace {

const QColor Cream(255, 251, 240);

}  // namespace

class TestDateCalcWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void doubleClickAddHundredDaysShow();

private:
    QImage Shot(const QString &window);
    // Centre of a day's cell in the main window: grid n (1 ... 6) showing year and month.
    QPoint CellCentre(int n, int year, int month, int day);

    TPrivateXServer FX;
    QTemporaryDir FShots;
};

void TestDateCalcWindow::initTestCase()
{
    QVERIFY2(QFileInfo::exists(FakeTimeLibrary), "libfaketime is missing (scripts/install-deps.sh installs it)");
    FX.Start();
    // To look at what the test saw.
    if (qEnvironmentVariableIsSet("TARNEVIK_KEEP_SHOTS")) {
        FShots.setAutoRemove(false);
        qInfo("screenshots in %s", qPrintable(FShots.path()));
    }
}

void TestDateCalcWindow::cleanupTestCase()
{
    FX.Stop();
}

QImage TestDateCalcWindow::Shot(const QString &window)
{
    static int n = 0;
    const QString file = FShots.filePath(QString("shot%1.png").arg(++n));
    FX.Run({"import", "-window", window, file});
    return QImage(file);
}

QPoint TestDateCalcWindow::CellCentre(int n, int year, int month, int day)
{
    // A grid laid out as the window lays out its six.
    TQorCalendar grid;
    grid.setGeometry(12 + ((n - 1) % 3) * 180, (n <= 3 ? 66 : 236) + 20, 180, 145);
    grid.SetGridLineWidth(0);
    grid.SetStartOfWeek(1);
    grid.SetYear(year);
    grid.SetMonth(month);
    const TDateTime want = dt::EncodeDate(year, month, day);
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = grid.FixedCols(); c < grid.ColCount(); ++c)
            if (grid.GetCellDate(c, r) == want)
                return grid.geometry().topLeft() + grid.CellRect(c, r).center();
    return QPoint(-1, -1);
}

void TestDateCalcWindow::doubleClickAddHundredDaysShow()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(".config");
    QDir(home.path()).mkpath("run");
    // No sun and moon panel; a fixed place on the screen.
    QFile ini(home.filePath(".config/tarnevik.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\nTop=40\nLeft=40\nOptions=0\n");
    ini.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("DISPLAY", FX.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TZ", "UTC");
    // Today is 10 September 2024: the window opens on July to December 2024.
    PinToday(env, QDate(2024, 9, 10));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(Bin("tarnevik"));
    QVERIFY(app.waitForStarted(10000));
    const QString window = FX.WaitForWindow("^Tarnevik$", app, 30000);
    QVERIFY2(!window.isEmpty(), "the window did not appear");
    QVERIFY2(FX.WaitSettled(window), "the window did not finish its first paint");

    // 1 August 2024 + 100 days = 9 November 2024, in the half year October 2024 to March 2025,
    // in the second grid.
    const QPoint start = CellCentre(2, 2024, 8, 1);
    const QPoint result = CellCentre(2, 2024, 11, 9);
    QVERIFY(start.x() > 0 && result.x() > 0);
    const QPoint sample = result - QPoint(8, 7);  // inside the cell, off its digits
    const QImage before = Shot(window);
    QVERIFY(!before.isNull());
    QCOMPARE(QColor(before.pixel(sample)), Cream);

    FX.Xdotool({"mousemove", "--window", window, QString::number(start.x()), QString::number(start.y()),
          "click", "--repeat", "2", "--delay", "80", "1"});
    const QString dialog = FX.WaitForWindow("^Datumsberechnungen$", app, 30000);
    QVERIFY2(!dialog.isEmpty(), "the date calculator did not open");
    FX.Xdotool({"windowfocus", "--sync", dialog});
    QVERIFY2(FX.WaitSettled(dialog), "the date calculator did not finish its first paint");
    // Wide enough for a title bar to show "Datumsberechnungen" whole beside three buttons.
    const QRegularExpression geometry("Geometry: (\\d+)x(\\d+)");
    const int width = geometry.match(FX.Xdotool({"getwindowgeometry", dialog})).captured(1).toInt();
    QFont title = QApplication::font();
    title.setBold(true);
    const int needed = QFontMetrics(title).horizontalAdvance("Datumsberechnungen") + 3 * 24;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    // Page "Datum", field "Tage:", 100 days, "Anzeigen". The keys go to the one window in
    // order, each handled before the next; the picture shows when one has been.
    FX.Xdotool({"key", "--window", dialog, "alt+u"});
    QVERIFY(FX.WaitSettled(dialog));
    FX.Xdotool({"key", "--window", dialog, "alt+t"});
    QVERIFY(FX.WaitSettled(dialog));
    const QImage untyped = FX.Grab(dialog);
    FX.Xdotool({"type", "--window", dialog, "--delay", "50", "100"});
    QVERIFY2(FX.WaitChanged(dialog, untyped), "the typed days did not show");
    FX.Xdotool({"key", "--window", dialog, "Return"});
    QVERIFY2(QTest::qWaitFor([&] { return FX.FindWindow("^Datumsberechnungen$").isEmpty(); }, 15000),
             "the date calculator did not close");

    // Until the window has repainted the marked day, or 10 s.
    QImage after;
    const bool repainted = QTest::qWaitFor(
        [&] {
            after = Shot(window);
            return !after.isNull() && QColor(after.pixel(sample)) != Cream;
        },
        10000);
    QVERIFY(!after.isNull());
    QVERIFY2(repainted, "the marked day did not show within 10 s");
    // The day is marked: its cell no longer shows the grid's cream.
    const QColor mark(after.pixel(sample));
    QVERIFY2(mark != Cream, qPrintable(mark.name()));
    // The second grid shows another month than before.
    const QRect grid2(192, 86, 180, 145);
    QVERIFY(before.copy(grid2) != after.copy(grid2));
    // Only that day is marked: the same colour nowhere else in the grids.
    int marked = 0;
    for (int y = 86; y < 401; ++y)
        for (int x = 12; x < 552; ++x)
            marked += QColor(after.pixel(x, y)) == mark;
    const int cellArea = (180 / 8) * (145 / 7);
    QVERIFY2(marked <= cellArea, qPrintable(QString::number(marked)));

    app.terminate();
    QVERIFY(app.waitForFinished(15000));
}

QTEST_MAIN(TestDateCalcWindow)
#include "tst_datecalc_window.moc"
