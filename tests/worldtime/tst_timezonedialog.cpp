// The world time dialog on the offscreen platform, with its clock and the computer's zone
// injected; the same cases run at 100 % and at 200 % display scale.

#include "app/mainwindow.h"
#include "dialogs/timezonedialog.h"
#include "../common/queries.h"
#include "platform/datetime.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

QDateTime Utc(int y, int m, int d, int h, int n, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s), Qt::UTC);
}

// The injected clock and zone, restored after each test.
struct TInjected {
    QDateTime Now = Utc(2026, 7, 15, 12, 0);
    QByteArray ZoneId = "Europe/Berlin";
} Injected;

template <class T> T *Child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

QString Text(QWidget *w, const char *name) { return Child<QLabel>(w, name)->text(); }

// Opens the dialog on a zone, runs `whileOpen` inside the modal loop and closes with OK.
bool WhileOpen(TTimeZoneDialog &dialog, int zone, int dlBias, const std::function<void()> &whileOpen)
{
    QTimer::singleShot(0, &dialog, [&] {
        whileOpen();
        QTest::mouseClick(Child<QPushButton>(&dialog, "OKBtn"), Qt::LeftButton);
    });
    return dialog.Execute(zone, dlBias);
}

// The x of a band's middle on the map, for a click.
int BandMiddle(int zone) { return zone == 12 ? 355 : 7 + 15 * (zone + 11) + 7; }

// Whether a logical map pixel lies in the stamp of the marked zone.
bool InMark(int zone, int x, int y)
{
    if (y < 2 || y > 185)
        return false;
    if (zone == 12)
        return x <= 7 || x >= 352;
    const int left = zone * 15 + 172;
    return x >= left && x < left + 15;
}

QImage Unmarked(const QImage &shown)
{
    const bool large = shown.devicePixelRatio() > 1;
    return QImage(large ? ":/worldmap/worldmap@2x.png" : ":/worldmap/worldmap.png").convertToFormat(QImage::Format_RGB32);
}

// Device pixels that differ from the plain map where they should not, or where the mark
// does not show the map through it; the first few are named. Marked is bluer than plain, and
// two plain pixels that differ (coast, band line) still differ by at least half as much: the
// mark is translucent, neither an inversion nor a solid block.
QString MarkErrors(const QImage &shown, int zone)
{
    const QImage plain = Unmarked(shown);
    if (plain.size() != shown.size())
        return QStringLiteral("size %1x%2").arg(shown.width()).arg(shown.height());
    const int s = int(shown.devicePixelRatio());
    const auto sum = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    QStringList errors;
    const auto fail = [&](int px, int py) {
        if (errors.size() < 5)
            errors << QStringLiteral("(%1,%2)").arg(px).arg(py);
    };
    for (int py = 0; py < shown.height(); ++py)
        for (int px = 0; px < shown.width(); ++px) {
            const QRgb was = plain.pixel(px, py) & 0xFFFFFFu;
            const QRgb now = shown.pixel(px, py) & 0xFFFFFFu;
            if (!InMark(zone, px / s, py / s)) {
                if (now != was)
                    fail(px, py);
                continue;
            }
            const bool tinted = qBlue(now) - qRed(now) > qBlue(was) - qRed(was);
            if (!tinted)
                fail(px, py);
            // Against the right neighbour in the same band: contrast kept, at least half.
            if (px + 1 < shown.width() && InMark(zone, (px + 1) / s, py / s)) {
                const int before = std::abs(sum(was) - sum(plain.pixel(px + 1, py)));
                const int after = std::abs(sum(now) - sum(shown.pixel(px + 1, py)));
                if (before >= 30 && after * 2 < before)
                    fail(px, py);
            }
        }
    return errors.join(u' ');
}

}  // namespace

class tst_TimeZoneDialog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Injected = TInjected();
        dt::SetClock([] { return dt::LocalSerial(Injected.Now); });
        TestQueries().OnSystemZone = [] { return QTimeZone(Injected.ZoneId); };
    }
    void cleanupTestCase()
    {
        dt::SetClock({});
        TestQueries().Reset();
    }

    void zoneTable()
    {
        for (int z = MinZone; z <= MaxZone; ++z)
            QCOMPARE(TimeZoneRow(z).Offset, z);
        QCOMPARE(TimeZoneRow(12).Regions, QStringView(u"Marshall-Inseln, Wellington  "));
        QCOMPARE(TimeZoneRow(-3).Regions, QStringView(u"Grönland, Rio de Janeiro, Buenos Aires"));
    }

    // The picture's band lines are the first columns of the bands a click selects.
    void mapLinesMatchClickBands()
    {
        for (const char *name : {":/worldmap/worldmap.png", ":/worldmap/worldmap@2x.png"}) {
            const QImage map(QString::fromLatin1(name));
            QVERIFY2(!map.isNull(), name);
            const int s = map.width() / TMapImage::MapWidth;
            QCOMPARE(map.size(), QSize(TMapImage::MapWidth * s, TMapImage::MapHeight * s));
            const QRgb line = map.pixel(7 * s, 100 * s);
            for (int z = MinZone; z <= MaxZone; ++z) {
                const int x = 7 + 15 * (z + 11);
                for (int py = 0; py < map.height(); py += 37)
                    QVERIFY2(map.pixel(x * s, py) == line && map.pixel(x * s + s - 1, py) == line, qPrintable(QString::number(x)));
                QVERIFY(map.pixel(x * s - 1, 100 * s) != line);
                QVERIFY(map.pixel((x + 1) * s, 100 * s) != line);
            }
            // Land and sea both present: Africa's middle and the Pacific.
            QVERIFY(map.pixel(200 * s, 95 * s) != map.pixel(40 * s, 95 * s));
        }
    }

    void mapClick_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("name");
        QTest::addRow("X=0, left edge") << 0 << 12 << "New Zealand Std. Time (NZST)";
        QTest::addRow("X=6") << 6 << 12 << "New Zealand Std. Time (NZST)";
        QTest::addRow("X=7") << 7 << -11 << "UTC-11";
        QTest::addRow("X=171") << 171 << -1 << "Azores Time (AZOT)";
        QTest::addRow("X=172") << 172 << 0 << "Westeurop. Zeit (WEZ)";
        QTest::addRow("X=187") << 187 << 1 << "Mitteleurop. Zeit (MEZ)";
        QTest::addRow("X=351") << 351 << 11 << "Magadan Time (MAGT)";
        QTest::addRow("X=352") << 352 << 12 << "New Zealand Std. Time (NZST)";
        QTest::addRow("X=359, right edge") << 359 << 12 << "New Zealand Std. Time (NZST)";
    }
    void mapClick()
    {
        QFETCH(int, x);
        QFETCH(int, zone);
        QFETCH(QString, name);
        TTimeZoneDialog dialog;
        QImage shown;
        WhileOpen(dialog, 3, 0, [&] {
            QTest::mouseClick(Child<TMapImage>(&dialog, "imgMap"), Qt::LeftButton, {}, QPoint(x, 90));
            shown = Child<TMapImage>(&dialog, "imgMap")->Picture();
        });
        QCOMPARE(dialog.Zone(), zone);
        QCOMPARE(Text(&dialog, "lblZone"), name);
        QCOMPARE(Child<QLineEdit>(&dialog, "edRegions")->text(), TimeZoneRow(zone).Regions.toString());
        QCOMPARE(MarkErrors(shown, zone), QString());
    }

    void stepping_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("steps");  // negative: down
        QTest::addColumn<int>("zone");
        QTest::addRow("down from -11") << -11 << -1 << 12;
        QTest::addRow("up from 12") << 12 << 1 << -11;
        QTest::addRow("down across the edge") << -10 << -3 << 11;
        QTest::addRow("up across the edge") << 11 << 3 << -10;
        QTest::addRow("round the world") << 0 << 24 << 0;
        QTest::addRow("down from 1") << 1 << -1 << 0;
    }
    void stepping()
    {
        QFETCH(int, start);
        QFETCH(int, steps);
        QFETCH(int, zone);
        TTimeZoneDialog dialog;
        QImage shown;
        WhileOpen(dialog, start, 0, [&] {
            auto *button = Child<QToolButton>(&dialog, steps < 0 ? "sbDown" : "sbUp");
            for (int i = 0; i < std::abs(steps); ++i)
                QTest::mouseClick(button, Qt::LeftButton);
            shown = Child<TMapImage>(&dialog, "imgMap")->Picture();
        });
        QCOMPARE(dialog.Zone(), zone);
        QCOMPARE(Text(&dialog, "lblZone"), TimeZoneRow(zone).ZoneName.toString());
        QCOMPARE(Text(&dialog, "laDiff"), ZoneDiffText(zone));
        QCOMPARE(MarkErrors(shown, zone), QString());
    }

    void diffText_data()
    {
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("text");
        QTest::addRow("zone 0") << 0 << "UTC-0";
        QTest::addRow("zone -5") << -5 << "UTC-5";
        QTest::addRow("zone 3") << 3 << "UTC+3";
        QTest::addRow("zone -11") << -11 << "UTC-11";
        QTest::addRow("zone 12") << 12 << "UTC+12";
    }
    void diffText()
    {
        QFETCH(int, zone);
        QFETCH(QString, text);
        TTimeZoneDialog dialog;
        WhileOpen(dialog, zone, 0, [] {});
        QCOMPARE(Text(&dialog, "laDiff"), text);
        QCOMPARE(ZoneDiffText(zone), text);
    }

    // The map keeps its mark between openings; the next opening moves it, so exactly one
    // band is inverted.
    void bandAfterTwoOpenings_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addRow("1 then -5") << 1 << -5;
        QTest::addRow("12 then 0") << 12 << 0;
        QTest::addRow("0 then 12") << 0 << 12;
        QTest::addRow("-11 then 12") << -11 << 12;
        QTest::addRow("5 twice") << 5 << 5;
    }
    void bandAfterTwoOpenings()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        TTimeZoneDialog dialog;
        QVERIFY(WhileOpen(dialog, first, 0, [] {}));
        QCOMPARE(dialog.PZone(), first);
        QVERIFY(WhileOpen(dialog, second, 0, [] {}));
        QCOMPARE(dialog.PZone(), second);
        const QImage shown = Child<TMapImage>(&dialog, "imgMap")->Picture();
        QCOMPARE(shown.width(), dialog.devicePixelRatioF() > 1 ? 720 : 360);
        QCOMPARE(MarkErrors(shown, second), QString());
    }

    // Each zone shows its standard time: UTC plus the row's offset, whatever summer time the
    // computer's clock keeps; the local panel shows the computer's clock.
    void zoneTime_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("zoneTime");
        QTest::addColumn<QString>("localTime");
        QTest::addColumn<QString>("localCaption");
        QTest::addColumn<QString>("zoneDate");  // shown only where it is not the local date
        const QDateTime july = Utc(2026, 7, 15, 12, 0, 5);
        const QDateTime january = Utc(2026, 1, 15, 12, 0, 5);
        QTest::addRow("Berlin July, zone 0") << QByteArray("Europe/Berlin") << july << 0 << "12:00:05" << "14:00:05" << "Lokale Sommerzeit:" << "";
        QTest::addRow("Berlin July, zone 1") << QByteArray("Europe/Berlin") << july << 1 << "13:00:05" << "14:00:05" << "Lokale Sommerzeit:" << "";
        QTest::addRow("Berlin July, Tokyo") << QByteArray("Europe/Berlin") << july << 9 << "21:00:05" << "14:00:05" << "Lokale Sommerzeit:" << "";
        QTest::addRow("Berlin January, zone 0") << QByteArray("Europe/Berlin") << january << 0 << "12:00:05" << "13:00:05" << "Lokale Standardzeit:" << "";
        QTest::addRow("Berlin January, zone 1") << QByteArray("Europe/Berlin") << january << 1 << "13:00:05" << "13:00:05" << "Lokale Standardzeit:" << "";
        QTest::addRow("Berlin January, Tokyo") << QByteArray("Europe/Berlin") << january << 9 << "21:00:05" << "13:00:05" << "Lokale Standardzeit:" << "";
        QTest::addRow("New York July, zone -5") << QByteArray("America/New_York") << july << -5 << "07:00:05" << "08:00:05" << "Lokale Sommerzeit:" << "";
        QTest::addRow("Sydney January, zone 10") << QByteArray("Australia/Sydney") << january << 10 << "22:00:05" << "23:00:05" << "Lokale Sommerzeit:" << "";
        QTest::addRow("Berlin January, zone 12 past midnight") << QByteArray("Europe/Berlin") << Utc(2026, 1, 15, 15, 30) << 12 << "03:30:00" << "16:30:00" << "Lokale Standardzeit:" << "Datum dort: 16.01.2026 (+1 Tag)";
        QTest::addRow("Berlin July, zone -11 the day before") << QByteArray("Europe/Berlin") << Utc(2026, 7, 15, 5, 45) << -11 << "18:45:00" << "07:45:00" << "Lokale Sommerzeit:" << "Datum dort: 14.07.2026 (-1 Tag)";
    }
    void zoneTime()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QDateTime, utc);
        QFETCH(int, zone);
        QFETCH(QString, zoneTime);
        QFETCH(QString, localTime);
        QFETCH(QString, localCaption);
        QFETCH(QString, zoneDate);
        QVERIFY2(QTimeZone(zoneId).isValid(), zoneId.constData());
        Injected.ZoneId = zoneId;
        Injected.Now = utc;
        int AZone = 0;
        int DlBias = 0;
        TTimeZoneDialog::GetLocalZone(AZone, DlBias);
        TTimeZoneDialog dialog;
        QString zoneText;
        WhileOpen(dialog, AZone, DlBias, [&] {
            QTest::mouseClick(Child<TMapImage>(&dialog, "imgMap"), Qt::LeftButton, {}, QPoint(BandMiddle(zone), 60));
            zoneText = Text(&dialog, "pnlZTime");
        });
        QCOMPARE(dialog.Zone(), zone);
        QCOMPARE(zoneText, zoneTime);
        QCOMPARE(Text(&dialog, "pnlLTime"), localTime);
        QCOMPARE(Text(&dialog, "lblLocal"), localCaption);
        QCOMPARE(Text(&dialog, "laZoneDate"), zoneDate);
    }

    void getLocalZone_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("dlBias");
        const QDateTime july = Utc(2026, 7, 15, 12, 0);
        const QDateTime january = Utc(2026, 1, 15, 12, 0);
        QTest::addRow("Berlin summer") << QByteArray("Europe/Berlin") << july << 1 << -60;
        QTest::addRow("Berlin winter") << QByteArray("Europe/Berlin") << january << 1 << 0;
        QTest::addRow("Berlin, hour after the spring change") << QByteArray("Europe/Berlin") << Utc(2026, 3, 29, 1, 30) << 1 << -60;
        QTest::addRow("Berlin, hour before the spring change") << QByteArray("Europe/Berlin") << Utc(2026, 3, 29, 0, 30) << 1 << 0;
        QTest::addRow("UTC") << QByteArray("UTC") << july << 0 << 0;
        QTest::addRow("Kolkata +5:30 truncated") << QByteArray("Asia/Kolkata") << july << 5 << 0;
        QTest::addRow("St. John's -3:30 truncated, summer") << QByteArray("America/St_Johns") << july << -3 << -60;
        QTest::addRow("Sydney, southern summer") << QByteArray("Australia/Sydney") << january << 10 << -60;
        QTest::addRow("Sydney, southern winter") << QByteArray("Australia/Sydney") << july << 10 << 0;
        QTest::addRow("Dublin winter, GMT") << QByteArray("Europe/Dublin") << january << 0 << 0;
        QTest::addRow("Dublin summer") << QByteArray("Europe/Dublin") << july << 0 << -60;
        QTest::addRow("Lord Howe, half an hour of summer") << QByteArray("Australia/Lord_Howe") << january << 10 << -30;
        QTest::addRow("Apia +13") << QByteArray("Pacific/Apia") << july << 13 << 0;
        QTest::addRow("Kiritimati +14") << QByteArray("Pacific/Kiritimati") << july << 14 << 0;
    }
    void getLocalZone()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(QDateTime, utc);
        QFETCH(int, zone);
        QFETCH(int, dlBias);
        QVERIFY2(QTimeZone(zoneId).isValid(), zoneId.constData());
        int AZone = 99;
        int DlBias = 99;
        TTimeZoneDialog::GetLocalZone(QTimeZone(zoneId), utc, AZone, DlBias);
        QCOMPARE(AZone, zone);
        QCOMPARE(DlBias, dlBias);
    }

    // A computer beyond the table's zones opens on the nearest row and still shows its own
    // clock right.
    void zoneOutsideTable_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("zoneTime");
        QTest::addColumn<QString>("localTime");
        QTest::addRow("Samoa +13") << QByteArray("Pacific/Apia") << 12 << "00:00:00" << "01:00:00";
        QTest::addRow("Kiritimati +14") << QByteArray("Pacific/Kiritimati") << 12 << "00:00:00" << "02:00:00";
        QTest::addRow("Baker Island -12") << QByteArray("Etc/GMT+12") << -11 << "01:00:00" << "00:00:00";
    }
    void zoneOutsideTable()
    {
        QFETCH(QByteArray, zoneId);
        QFETCH(int, row);
        QFETCH(QString, zoneTime);
        QFETCH(QString, localTime);
        QVERIFY2(QTimeZone(zoneId).isValid(), zoneId.constData());
        Injected.ZoneId = zoneId;
        Injected.Now = Utc(2026, 7, 15, 12, 0);
        int AZone = 0;
        int DlBias = 0;
        TTimeZoneDialog::GetLocalZone(AZone, DlBias);
        QVERIFY(AZone < MinZone || AZone > MaxZone);
        TTimeZoneDialog dialog;
        QImage shown;
        WhileOpen(dialog, AZone, DlBias, [&] { shown = Child<TMapImage>(&dialog, "imgMap")->Picture(); });
        QCOMPARE(dialog.HZone(), row);
        QCOMPARE(dialog.Zone(), row);
        QCOMPARE(Text(&dialog, "lblZone"), TimeZoneRow(row).ZoneName.toString());
        QCOMPARE(Text(&dialog, "pnlZTime"), zoneTime);
        QCOMPARE(Text(&dialog, "pnlLTime"), localTime);
        QCOMPARE(Text(&dialog, "lblLocal"), QStringLiteral("Lokale Standardzeit:"));
        QCOMPARE(MarkErrors(shown, row), QString());
    }

    // Both clocks follow the clock every second while the dialog is open; the timer stops
    // with the dialog.
    void clocksTickWhileOpen()
    {
        Injected.Now = Utc(2026, 7, 15, 12, 0, 0);
        TTimeZoneDialog dialog;
        auto *timer = Child<QTimer>(&dialog, "Timer");
        QVERIFY(!timer->isActive());
        bool activeWhileOpen = false;
        QString zoneAfter, localAfter;
        WhileOpen(dialog, 9, -60, [&] {
            activeWhileOpen = timer->isActive() && timer->interval() == 1000;
            QCOMPARE(Text(&dialog, "pnlZTime"), QStringLiteral("21:00:00"));
            Injected.Now = Injected.Now.addSecs(1);
            QTRY_COMPARE_WITH_TIMEOUT(Text(&dialog, "pnlZTime"), QStringLiteral("21:00:01"), 3000);
            QTRY_COMPARE_WITH_TIMEOUT(Text(&dialog, "pnlLTime"), QStringLiteral("14:00:01"), 3000);
        });
        QVERIFY(activeWhileOpen);
        QVERIFY(!timer->isActive());
    }

    void closeWithoutOk()
    {
        TTimeZoneDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
        QVERIFY(!dialog.Execute(1, 0));
        QVERIFY(!Child<QTimer>(&dialog, "Timer")->isActive());
        QVERIFY(WhileOpen(dialog, 1, 0, [] {}));
    }

    // No text of the dialog is cut: every zone name and its places fit their fields.
    void textsFit()
    {
        TTimeZoneDialog dialog;
        WhileOpen(dialog, MinZone, -60, [&] {
            auto *label = Child<QLabel>(&dialog, "lblZone");
            auto *regions = Child<QLineEdit>(&dialog, "edRegions");
            for (int z = MinZone; z <= MaxZone; ++z) {
                const QString name = Text(&dialog, "lblZone");
                QVERIFY2(label->fontMetrics().horizontalAdvance(name) <= label->width(), qPrintable(name));
                QVERIFY2(label->geometry().right() < Child<QLabel>(&dialog, "lblLocal")->geometry().left(), qPrintable(name));
                QVERIFY2(regions->fontMetrics().horizontalAdvance(regions->text()) <= regions->width() - 8, qPrintable(regions->text()));
                QTest::mouseClick(Child<QToolButton>(&dialog, "sbUp"), Qt::LeftButton);
            }
            for (const char *name : {"lblLocal", "Label1", "laDiff", "pnlZTime", "pnlLTime"}) {
                auto *l = Child<QLabel>(&dialog, name);
                QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width(), name);
            }
        });
    }

    // The world time button opens the one dialog on the place's clock (the computer's here is
    // another), again and again.
    void mainWindowButton()
    {
        Injected.ZoneId = "Asia/Tokyo";
        Injected.Now = Utc(2026, 7, 15, 12, 0);
        QTemporaryDir dir;
        {
            QFile ini(dir.filePath("tarnevik.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Config]\nLocation=Berlin\nTimeZone=1\nDaylightSaving=1\nTimeZoneId=Europe/Berlin\n");
        }
        dt::SetClock([] { return dt::EncodeDate(2026, 7, 15) + 0.5; });
        TfrmTarnevik window(QStringList{"-ini:" + dir.filePath("tarnevik.ini")});
        window.ShowForm();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TTimeZoneDialog *opened[2] = {nullptr, nullptr};
        for (int round = 0; round < 2; ++round) {
            QTimer::singleShot(0, &window, [&, round] {
                QWidget *modal = QApplication::activeModalWidget();
                auto *dialog = qobject_cast<TTimeZoneDialog *>(modal);
                opened[round] = dialog;
                [&] {
                    QVERIFY(dialog);
                    QCOMPARE(dialog->Zone(), 1);
                    QCOMPARE(Text(dialog, "lblZone"), QStringLiteral("Mitteleurop. Zeit (MEZ)"));
                    QCOMPARE(Text(dialog, "lblLocal"), QStringLiteral("Lokale Sommerzeit:"));
                    QCOMPARE(Text(dialog, "pnlLTime"), QStringLiteral("14:00:00"));
                    QCOMPARE(Text(dialog, "pnlZTime"), QStringLiteral("13:00:00"));
                    if (round == 0)
                        QTest::mouseClick(Child<QToolButton>(dialog, "sbDown"), Qt::LeftButton);
                }();
                if (modal)
                    modal->close();
            });
            QTest::mouseClick(window.findChild<QPushButton *>("btnTime"), Qt::LeftButton);
        }
        dt::SetClock({});
        QVERIFY(opened[0] && opened[0] == opened[1]);
        QVERIFY(!Child<QTimer>(opened[0], "Timer")->isActive());
        QCOMPARE(MarkErrors(Child<TMapImage>(opened[0], "imgMap")->Picture(), 1), QString());
    }
};

QTEST_MAIN(tst_TimeZoneDialog)
#include "tst_timezonedialog.moc"
