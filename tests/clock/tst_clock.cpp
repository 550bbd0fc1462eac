#include "controls/clock.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

TDateTime At(QTime t, int dayOffset = 0)
{
    return dt::EncodeDate(2024, 6, 12) + dayOffset + dt::EncodeTime(t.hour(), t.minute(), t.second());
}

void PinNow(TDateTime now)
{
    dt::SetClock([now] { return now; });
}

class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void geometry_data();
    void geometry();
    void offsets_data();
    void offsets();
    void setClkTime_data();
    void setClkTime();
    void ticks_data();
    void ticks();
    void handsPointAtShownTime_data();
    void handsPointAtShownTime();
    void faceMarks_data();
    void faceMarks();
    void redrawAfterTick_data();
    void redrawAfterTick();
};

void TestClock::cleanup()
{
    dt::SetClock({});
}

void TestClock::geometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("lapStep");

    QTest::newRow("main window 76 x 77") << QSize(76, 77) << QPoint(38, 38) << 30 << 6;
    QTest::newRow("panel 80 x 81") << QSize(80, 81) << QPoint(40, 40) << 32 << 6;
    QTest::newRow("default 66 x 66") << QSize(66, 66) << QPoint(33, 33) << 25 << 6;
    QTest::newRow("wide 200 x 160") << QSize(200, 160) << QPoint(100, 80) << 68 << 10;
    QTest::newRow("tall 120 x 300") << QSize(120, 300) << QPoint(60, 150) << 51 << 7;
}

void TestClock::geometry()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, centre);
    QFETCH(int, radius);
    QFETCH(int, lapStep);

    TClock clock;
    clock.resize(size);
    QCOMPARE(clock.CenterPoint(), centre);
    QCOMPARE(clock.Radius(), radius);
    QCOMPARE(clock.LapStepW(), lapStep);
}

void TestClock::offsets_data()
{
    QTest::addColumn<int>("difHour");
    QTest::addColumn<int>("difMinute");
    QTest::addColumn<QTime>("local");
    QTest::addColumn<int>("storedHour");
    QTest::addColumn<int>("storedMinute");
    QTest::addColumn<QTime>("shown");

    QTest::newRow("14 hours store 2") << 14 << 0 << QTime(10, 0, 5) << 2 << 0 << QTime(12, 0, 5);
    QTest::newRow("-3 hours at 01:30 show 22:30") << -3 << 0 << QTime(1, 30, 7) << -3 << 0 << QTime(22, 30, 7);
    QTest::newRow("12 hours store 0") << 12 << 0 << QTime(8, 15) << 0 << 0 << QTime(8, 15);
    QTest::newRow("-13 hours store -1") << -13 << 0 << QTime(8, 15) << -1 << 0 << QTime(7, 15);
    QTest::newRow("75 minutes store 15") << 0 << 75 << QTime(8, 50) << 0 << 15 << QTime(9, 5);
    QTest::newRow("-61 minutes store -1") << 0 << -61 << QTime(0, 0, 30) << 0 << -1 << QTime(23, 59, 30);
    QTest::newRow("past midnight wraps to the new day") << 5 << 30 << QTime(22, 45) << 5 << 30 << QTime(4, 15);
}

void TestClock::offsets()
{
    QFETCH(int, difHour);
    QFETCH(int, difMinute);
    QFETCH(QTime, local);
    QFETCH(int, storedHour);
    QFETCH(int, storedMinute);
    QFETCH(QTime, shown);

    PinNow(At(local));
    TClock clock;
    clock.SetDifHour(difHour);
    clock.SetDifMinute(difMinute);
    QCOMPARE(clock.DifHour(), storedHour);
    QCOMPARE(clock.DifMinute(), storedMinute);
    int h, m, s;
    clock.ClkTime(h, m, s);
    QCOMPARE(QTime(h, m, s), shown);
}

void TestClock::setClkTime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("wanted");
    QTest::addColumn<int>("hourDiff");
    QTest::addColumn<int>("minuteDiff");

    QTest::newRow("90 minutes behind") << QTime(12, 0, 10) << QTime(10, 30) << -1 << -30;
    QTest::newRow("105 minutes ahead") << QTime(12, 0, 10) << QTime(13, 45) << 1 << 45;
    QTest::newRow("seconds are not part of it") << QTime(12, 0, 59) << QTime(12, 0, 1) << 0 << 0;
    QTest::newRow("late evening from just after midnight") << QTime(0, 10) << QTime(23, 50) << 23 << 40;
    QTest::newRow("just after midnight from late evening") << QTime(23, 50) << QTime(0, 10) << -23 << -40;
}

void TestClock::setClkTime()
{
    QFETCH(QTime, now);
    QFETCH(QTime, wanted);
    QFETCH(int, hourDiff);
    QFETCH(int, minuteDiff);

    PinNow(At(now));
    TClock clock;
    clock.SetClkTime(At(wanted, -3));
    QCOMPARE(clock.DifHour(), hourDiff);
    QCOMPARE(clock.DifMinute(), minuteDiff);
    int h, m, s;
    clock.ClkTime(h, m, s);
    QCOMPARE(QTime(h, m, s), QTime(wanted.hour(), wanted.minute(), now.second()));
}

void TestClock::ticks_data()
{
    QTest::addColumn<int>("difMinute");
    QTest::addColumn<QStringList>("times");  // "hh:mm:ss", "+" in front for the next day
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("hours");

    QTest::newRow("within a minute") << 0 << QStringList{"10:15:20", "10:15:21", "10:15:22"} << 3 << 0 << 0;
    QTest::newRow("seconds wrap") << 0 << QStringList{"10:15:59", "10:16:00", "10:16:01"} << 3 << 1 << 0;
    QTest::newRow("hour wrap") << 0 << QStringList{"10:59:59", "11:00:00"} << 2 << 1 << 1;
    QTest::newRow("midnight") << 0 << QStringList{"23:59:59", "+00:00:00"} << 2 << 1 << 1;
    QTest::newRow("first tick reports only the second") << 30 << QStringList{"10:45:00"} << 1 << 0 << 0;
    QTest::newRow("late tick still reports the minute") << 0 << QStringList{"10:15:58", "10:16:03"} << 2 << 1 << 0;
    QTest::newRow("hour of the shown time") << 30 << QStringList{"10:29:59", "10:30:00", "10:30:01"} << 3 << 1 << 1;
    QTest::newRow("local hour wrap inside a shown hour") << 30 << QStringList{"10:59:59", "11:00:00"} << 2 << 1 << 0;
}

void TestClock::ticks()
{
    QFETCH(int, difMinute);
    QFETCH(QStringList, times);
    QFETCH(int, seconds);
    QFETCH(int, minutes);
    QFETCH(int, hours);

    TClock clock;
    clock.SetDifMinute(difMinute);
    QSignalSpy secondSpy(&clock, &TClock::OnSecond);
    QSignalSpy minuteSpy(&clock, &TClock::OnMinute);
    QSignalSpy hourSpy(&clock, &TClock::OnHour);
    for (QString t : times) {
        const int day = t.startsWith(u'+') ? 1 : 0;
        if (day)
            t.remove(0, 1);
        PinNow(At(QTime::fromString(t, u"hh:mm:ss"), day));
        clock.Tick();
        // A repaint between ticks must not change what the next tick reports.
        clock.grab();
    }
    QCOMPARE(secondSpy.count(), seconds);
    QCOMPARE(minuteSpy.count(), minutes);
    QCOMPARE(hourSpy.count(), hours);
}

void TestClock::handsPointAtShownTime_data()
{
    QTest::addColumn<QTime>("local");
    QTest::addColumn<int>("difHour");
    QTest::addColumn<bool>("secondHand");
    QTest::addColumn<QTime>("shown");

    QTest::newRow("03:00:40") << QTime(3, 0, 40) << 0 << true << QTime(3, 0, 40);
    QTest::newRow("22:30:15 from 01:30 at -3 hours") << QTime(1, 30, 15) << -3 << true << QTime(22, 30, 15);
    QTest::newRow("08:20:50 without second hand") << QTime(8, 20, 50) << 0 << false << QTime(8, 20, 50);
}

void TestClock::handsPointAtShownTime()
{
    QFETCH(QTime, local);
    QFETCH(int, difHour);
    QFETCH(bool, secondHand);
    QFETCH(QTime, shown);

    PinNow(At(local));
    TClock clock;
    clock.resize(200, 200);
    clock.SetClkFaceColor(Qt::white);
    clock.SetClkArrowColor(Qt::black);
    clock.SetSecThick(3);
    clock.SetMinuThick(5);
    clock.SetHourThick(7);
    clock.SetDifHour(difHour);
    clock.SetSecArrow(secondHand);
    const QImage image = clock.grab().toImage();

    const QPointF c = clock.CenterPoint();
    const double r = clock.Radius();
    // Screen angles run clockwise from twelve o'clock.
    const auto dark = [&](double minutes, double f) {
        const double a = minutes * 2 * std::numbers::pi / 60;
        const QPoint p = (c + QPointF(r * f * std::sin(a), -r * f * std::cos(a))).toPoint();
        return qGray(image.pixel(p)) < 100;
    };
    const double minute = shown.minute();
    const double hour = (shown.hour() % 12) * 5 + shown.minute() / 12.0;
    QVERIFY(dark(minute, 0.8));
    QVERIFY(!dark(minute + 30, 0.8));
    QVERIFY(dark(hour, 0.45));
    QVERIFY(!dark(hour + 30, 0.45));
    QCOMPARE(dark(shown.second(), 0.97), secondHand);
}

void TestClock::faceMarks_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("centre");  // of the mark
    QTest::addColumn<int>("half");       // half the mark's edge

    QTest::newRow("76 x 77, twelve o'clock") << QSize(76, 77) << QPoint(38, 5) << 3;
    QTest::newRow("76 x 77, three o'clock") << QSize(76, 77) << QPoint(71, 38) << 3;
    QTest::newRow("76 x 77, six o'clock") << QSize(76, 77) << QPoint(38, 71) << 3;
    QTest::newRow("76 x 77, nine o'clock") << QSize(76, 77) << QPoint(5, 38) << 3;
    QTest::newRow("76 x 77, one o'clock") << QSize(76, 77) << QPoint(54, 10) << 2;
    QTest::newRow("76 x 77, two o'clock") << QSize(76, 77) << QPoint(66, 22) << 2;
    QTest::newRow("76 x 77, eight o'clock") << QSize(76, 77) << QPoint(10, 54) << 2;
    QTest::newRow("200 x 160, twelve o'clock") << QSize(200, 160) << QPoint(100, 7) << 5;
    QTest::newRow("200 x 160, one o'clock") << QSize(200, 160) << QPoint(136, 17) << 2;
}

void TestClock::faceMarks()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, centre);
    QFETCH(int, half);

    // The hands point away from every mark of the table.
    PinNow(At(QTime(6, 33, 20)));
    const QColor mark(0, 0, 128), face(255, 251, 240);
    TClock clock;
    clock.resize(size);
    clock.SetClkMarkColor(mark);
    clock.SetClkFaceColor(face);
    const QImage image = clock.grab().toImage();

    // Filled inside a one-pixel frame, light on the top and left, dark on the bottom and right.
    int filled = 0;
    for (int y = centre.y() - half - 2; y < centre.y() + half + 2; ++y)
        for (int x = centre.x() - half - 2; x < centre.x() + half + 2; ++x)
            filled += image.pixelColor(x, y) == mark;
    QCOMPARE(filled, (2 * half - 2) * (2 * half - 2));
    QCOMPARE(image.pixelColor(centre), mark);
    const QRgb light = clock.palette().color(QPalette::Light).rgb(), dark = clock.palette().color(QPalette::Dark).rgb();
    QCOMPARE(image.pixel(centre.x() - half, centre.y()), light);
    QCOMPARE(image.pixel(centre.x(), centre.y() - half), light);
    QCOMPARE(image.pixel(centre.x() + half - 1, centre.y()), dark);
    QCOMPARE(image.pixel(centre.x(), centre.y() + half - 1), dark);
    QCOMPARE(image.pixelColor(centre.x() + half, centre.y()), face);
}

void TestClock::redrawAfterTick_data()
{
    QTest::addColumn<bool>("secondHand");
    QTest::addColumn<QTime>("previous");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("redrawn");

    QTest::newRow("second hand within a minute") << true << QTime(10, 15, 20) << QTime(10, 15, 21) << true;
    QTest::newRow("no second hand within a minute") << false << QTime(10, 15, 20) << QTime(10, 15, 21) << false;
    QTest::newRow("no second hand, seconds wrap") << false << QTime(10, 15, 59) << QTime(10, 16, 0) << true;
    QTest::newRow("no second hand, late tick over the minute") << false << QTime(10, 15, 58) << QTime(10, 16, 2) << true;
}

void TestClock::redrawAfterTick()
{
    QFETCH(bool, secondHand);
    QFETCH(QTime, previous);
    QFETCH(QTime, now);
    QFETCH(bool, redrawn);

    TClock clock;
    clock.SetSecArrow(secondHand);
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    PinNow(At(previous));
    clock.Tick();
    QCoreApplication::processEvents();
    TPaintCounter counter;
    clock.installEventFilter(&counter);
    PinNow(At(now));
    clock.Tick();
    QCoreApplication::processEvents();
    QCOMPARE(counter.Paints > 0, redrawn);
}

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
