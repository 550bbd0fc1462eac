// The place's own clock: offsets, summer-time changes and the times shown for places with an
// IANA zone, against PyEphem and Python's zoneinfo (data/zone-reference.txt, written by
// data/make-zone-reference.py) and against zoneinfo's transitions.

#include "astro/placeclock.h"
#include "astro/yearevents.h"

#include <QtTest>

#include <cmath>

using namespace astro;

// Places travel through the test tables as QVariants, which needs this declaration. It stands
// outside the unnamed namespace because the macro only works at global scope.
Q_DECLARE_METATYPE(TPosInfo)

namespace {

// The default coordinates serve rows that look only at the clock, which is why New York and Sydney
// can use them too. Sun times depend on the position, so the reference places pass their own.
TPosInfo Zoned(const char *zone, double lat = 50, double lon = 10)
{
    TPosInfo p;
    p.Latitude = lat;
    p.Longitude = lon;
    p.ZoneId = zone;
    return p;
}

// Leaves ZoneId unset, so the offset has to come from the given hours and the summer-time flag.
TPosInfo Legacy(int zone, bool summer)
{
    TPosInfo p;
    p.TimeZone = zone;
    p.UseDaylightSaving = summer;
    return p;
}

// Gives midnight of the day as a day number, to which callers may add a fraction for the time. The
// text must be a valid ISO date, as it is not checked here.
TDateTime Day(const QString &iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return dt::EncodeDate(d.year(), d.month(), d.day());
}

// One place and year of the reference.
struct TPlaceYear {
    QString Name;
    TPosInfo Pos;
    int Year = 0;
    struct TSun {
        TDateTime Date;
        QString Rise, Set;  // "HH:MM:SS" lists or "-"
    };
    QVector<TSun> Sun;
    // The number in a season pair is an index into TSeasonDates, in a phase pair the value
    // expected in Phase. Phases must stand in the order in which ComputeMoonCycles returns them.
    QVector<QPair<int, TDateTime>> Seasons, Phases;
};

// Parsed once, on first use, then shared by the row maker and the test. A "place" line opens an
// entry and the lines after it add to the newest one, so the file must begin with a place before
// its first sun, season or phase.
const QVector<TPlaceYear> &Reference()
{
    static const QVector<TPlaceYear> table = [] {
        QVector<TPlaceYear> r;
        QFile f(QStringLiteral(TARNEVIK_TEST_DATA "/zone-reference.txt"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("zone reference missing: %s", qPrintable(f.fileName()));
        while (!f.atEnd()) {
            const QStringList w = QString::fromUtf8(f.readLine()).split(u' ', Qt::SkipEmptyParts);
            if (w.isEmpty())
                continue;
            // Only spaces split the line, so the line end still hangs on the last word and has to
            // be trimmed off. Even a blank line yields one word that way; it matches no keyword
            // and is passed over.
            const QString last = w.last().trimmed();
            if (w[0] == QLatin1String("place")) {
                TPlaceYear p;
                p.Name = w[1];
                // The words of a place line are name, latitude, longitude, zone and year, so a
                // name must not contain spaces.
                p.Pos = Zoned(qPrintable(w[4]), w[2].toDouble(), w[3].toDouble());
                p.Pos.ZoneId = w[4].toLatin1();
                p.Year = last.toInt();
                r.push_back(p);
            } else if (w[0] == QLatin1String("sun")) {
                r.back().Sun.push_back({Day(w[1]), w[2], last});
            } else if (w[0] == QLatin1String("season")) {
                r.back().Seasons.push_back({w[1].toInt(), Day(last)});
            } else if (w[0] == QLatin1String("phase")) {
                r.back().Phases.push_back({w[1].toInt(), Day(last)});
            }
        }
        return r;
    }();
    return table;
}

// Minutes of "HH:MM" or "HH:MM:SS"; -1 for a missing time.
double Minutes(const QString &text)
{
    if (text.startsWith(u'-'))
        return -1;
    // Seconds become a fraction of a minute: "07:05:30" gives 7 * 60 + 5 + 0.5 = 425.5.
    const QStringList p = text.split(u':');
    return p[0].toInt() * 60 + p[1].toInt() + (p.size() > 2 ? p[2].toInt() / 60.0 : 0);
}

}  // namespace

// QtTest runs the slots in the order declared and calls each _data slot first to fill the rows of
// its namesake. The tests share nothing but the parsed reference, so they can also be run singly.
class TestPlaceClock : public QObject {
    Q_OBJECT
private slots:
    void againstEphemeris_data();
    void againstEphemeris();
    void dayOffsets_data();
    void dayOffsets();
    void wallHoursOnChangeDays_data();
    void wallHoursOnChangeDays();
    void summerTimeChanges_data();
    void summerTimeChanges();
    void setPlaceZone();
    void principalCity_data();
    void principalCity();
    void principalCityFromBrokenTables();
};

// The rows carry only an index into the reference, so TPlaceYear needs no metatype of its own.
void TestPlaceClock::againstEphemeris_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < Reference().size(); ++i)
        QTest::addRow("%s %d", qPrintable(Reference()[i].Name), Reference()[i].Year) << i;
}

// Every sunrise and sunset within two minutes of PyEphem on the zone's wall clock, and every
// season start and principal moon phase on its local day.
void TestPlaceClock::againstEphemeris()
{
    QFETCH(int, index);
    const TPlaceYear &ref = Reference()[index];
    // A reference cut short would otherwise pass with fewer days compared.
    QCOMPARE(ref.Sun.size(), dt::DaysInYear(ref.Year));
    // Takes the rise after "A:" and the set after "U:" out of the summary text; the "H:" part must
    // be present but is not compared. The pattern is anchored at both ends, so a change in the
    // wording of the summary fails the match below.
    static const QRegularExpression line(QStringLiteral("^A: (\\S+) - H: \\S+ - U: (\\S+)$"));
    for (const TPlaceYear::TSun &day : ref.Sun) {
        QString sun, moon;
        uint8_t sign = 0;
        TLunarPhase phase = lpNewMoon;
        // Only the sun text is examined; the moon text, sign and phase are there because the call
        // wants them.
        DaySummary(ref.Pos, sun, moon, day.Date, sign, phase);
        const QRegularExpressionMatch m = line.match(sun);
        QVERIFY2(m.hasMatch(), qPrintable(sun));
        const QString what = QStringLiteral("%1 %2: ours %3, PyEphem %4 %5")
                                 .arg(ref.Name, QDate(1899, 12, 30).addDays(qint64(day.Date)).toString(Qt::ISODate), sun,
                                      day.Rise, day.Set);
        for (const auto &[ours, theirs] : {std::pair{m.captured(1), day.Rise}, std::pair{m.captured(2), day.Set}}) {
            const double a = Minutes(ours);
            // Both sides must agree that there is no rise or set, before any times are compared.
            QVERIFY2((a < 0) == theirs.startsWith(u'-'), qPrintable(what));
            // "24:00" is a set in the last half minute of the day.
            bool near = a < 0;
            // One match among the listed times is enough. The second term covers a reference time
            // just after midnight: ours "24:00" is 1440, theirs "00:00:30" is 0.5, and 1440 - 0.5
            // - 1440 leaves half a minute.
            for (const QString &t : theirs.split(u','))
                near = near || std::fabs(a - Minutes(t)) <= 2 || std::fabs(a - Minutes(t) - 1440) <= 2;
            QVERIFY2(near, qPrintable(what));
        }
    }
    TSeasonDates seasons{};
    ComputeSeasonStarts(ref.Pos, uint16_t(ref.Year), seasons);
    QCOMPARE(ref.Seasons.size(), 4);
    // Only the local day is compared, so a wrong offset shows up here when it pushes a moment
    // across midnight.
    for (const auto &[s, date] : ref.Seasons)
        QCOMPARE(dt::DateOf(seasons[s]), date);
    TMoonCycles cycles;
    ComputeMoonCycles(ref.Pos, uint16_t(ref.Year), cycles);
    // The counts are compared first, so that the loop below can index both lists.
    QCOMPARE(int(cycles.size()), ref.Phases.size());
    for (int i = 0; i < ref.Phases.size(); ++i) {
        QCOMPARE(int(cycles[i].Phase), ref.Phases[i].first);
        QCOMPARE(dt::DateOf(cycles[i].MTime), ref.Phases[i].second);
    }
}

void TestPlaceClock::dayOffsets_data()
{
    QTest::addColumn<TPosInfo>("pos");
    QTest::addColumn<QString>("date");
    // Hours east of UTC. On a changeover day this is the offset after the night's change: Berlin
    // on 1995-09-24 expects 1.0, although the day began at 2.0.
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("changes");
    // Offsets as zoneinfo has them (python3 zoneinfo, Debian tzdata).
    QTest::addRow("Berlin double summer time 1947") << Zoned("Europe/Berlin") << "1947-05-11" << 3.0 << true;
    // A rule that goes by the month alone would give 2.0 here.
    QTest::addRow("Berlin summer 1979, none") << Zoned("Europe/Berlin") << "1979-07-01" << 1.0 << false;
    QTest::addRow("Berlin 25.9.1995, winter again") << Zoned("Europe/Berlin") << "1995-09-25" << 1.0 << false;
    QTest::addRow("Berlin changeover 24.9.1995") << Zoned("Europe/Berlin") << "1995-09-24" << 1.0 << true;
    QTest::addRow("Kolkata, half an hour") << Zoned("Asia/Kolkata") << "2027-01-03" << 5.5 << false;
    QTest::addRow("Kathmandu, three quarters") << Zoned("Asia/Kathmandu") << "2027-01-03" << 5.75 << false;
    QTest::addRow("Sydney in January") << Zoned("Australia/Sydney") << "2027-01-03" << 11.0 << false;
    QTest::addRow("New York, US rule 14.3.2027") << Zoned("America/New_York") << "2027-03-14" << -4.0 << true;
    // New York has been on summer time since 14 March, while the European change of 2027 comes
    // only on the 28th, so the European rule would still give -5.0.
    QTest::addRow("New York 27.3.2027, EU rule would differ") << Zoned("America/New_York") << "2027-03-27" << -4.0 << false;
    QTest::addRow("no id: European rule") << Legacy(1, true) << "2024-07-01" << 2.0 << false;
    QTest::addRow("no id: changeover day") << Legacy(1, true) << "2024-03-31" << 2.0 << true;
    QTest::addRow("no id, no summer time") << Legacy(-5, false) << "2024-07-01" << -5.0 << false;
    // An id that cannot be resolved must fall back on the hours stored with the place, not on UTC.
    TPosInfo unknown = Legacy(3, false);
    unknown.ZoneId = "Mars/Olympus_Mons";
    QTest::addRow("unknown id: the hours as given") << unknown << "2024-07-01" << 3.0 << false;
}

void TestPlaceClock::dayOffsets()
{
    QFETCH(TPosInfo, pos);
    QFETCH(QString, date);
    QFETCH(double, offset);
    QFETCH(bool, changes);
    const TDayClock c = DayClockOf(pos, Day(date));
    QCOMPARE(c.Offset, offset);
    QCOMPARE(c.Changes, changes);
    // 0.9 of a day is 21:36, later than the changes in these rows, so DayZone must agree with the
    // day's offset even when the moment carries a time.
    QCOMPARE(DayZone(pos, Day(date) + 0.9), offset);
}

void TestPlaceClock::wallHoursOnChangeDays_data()
{
    QTest::addColumn<TPosInfo>("pos");
    QTest::addColumn<QString>("date");
    QTest::addColumn<double>("hours");  // computed with the day's (noon) offset
    QTest::addColumn<double>("wall");
    // With the noon offset of +2, 1.5 means 23:30 UTC of the day before. The clock still ran at +1
    // then and showed 0:30.
    QTest::addRow("Berlin spring, before the change") << Zoned("Europe/Berlin") << "2026-03-29" << 1.5 << 0.5;
    QTest::addRow("Berlin spring, after it") << Zoned("Europe/Berlin") << "2026-03-29" << 3.25 << 3.25;
    // Here noon has +1, so 1.5 is 0:30 UTC, before the change at 1:00 UTC, and the clock at +2
    // showed 2:30. The next row gives 2.5 as well, because that hour occurs twice in this night.
    QTest::addRow("Berlin autumn, before the change") << Zoned("Europe/Berlin") << "2026-10-25" << 1.5 << 2.5;
    QTest::addRow("Berlin autumn, after it") << Zoned("Europe/Berlin") << "2026-10-25" << 2.5 << 2.5;
    QTest::addRow("Berlin 1995, September end") << Zoned("Europe/Berlin") << "1995-09-24" << 1.5 << 2.5;
    QTest::addRow("New York spring") << Zoned("America/New_York") << "2027-03-14" << 1.5 << 0.5;
    QTest::addRow("Sydney autumn, April") << Zoned("Australia/Sydney") << "2027-04-04" << 1.5 << 2.5;
    QTest::addRow("no id: as SummerTimeDayFix") << Legacy(1, true) << "2024-03-31" << 1.5 << 0.5;
    QTest::addRow("other day untouched") << Zoned("Europe/Berlin") << "2026-03-28" << 1.5 << 1.5;
}

void TestPlaceClock::wallHoursOnChangeDays()
{
    QFETCH(TPosInfo, pos);
    QFETCH(QString, date);
    QFETCH(double, hours);
    QFETCH(double, wall);
    const TDateTime d = Day(date);
    QCOMPARE(WallHours(DayClockOf(pos, d), pos, d, hours), wall);
    // A NaN has to come through unchanged, on change days too. It is unequal to itself, hence
    // isnan instead of a comparison with NaN.
    QVERIFY(std::isnan(WallHours(DayClockOf(pos, d), pos, d, NaN)));
}

void TestPlaceClock::summerTimeChanges_data()
{
    QTest::addColumn<TPosInfo>("pos");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("changes");  // "S" start, "E" end, with the local day
    // The days as Python's zoneinfo has them from the same tzdata.
    const TPosInfo berlin = Zoned("Europe/Berlin");
    // The day is read on the clock that ran before the change: 23:00 on 30 April counts, though
    // the new clock already shows 1 May.
    QTest::addRow("Berlin 1916, at 23:00") << berlin << 1916 << QStringList{"S30.04.", "E01.10."};
    QTest::addRow("Berlin 1945, double summer time between") << berlin << 1945 << QStringList{"S02.04.", "E18.11."};
    // The step to double summer time on 11 May, seen in dayOffsets, is not listed. Only the way
    // from standard to summer time and back counts as a change.
    QTest::addRow("Berlin 1947") << berlin << 1947 << QStringList{"S06.04.", "E05.10."};
    QTest::addRow("Berlin 1949") << berlin << 1949 << QStringList{"S10.04.", "E02.10."};
    QTest::addRow("Berlin 1979, none") << berlin << 1979 << QStringList{};
    QTest::addRow("Berlin 1980") << berlin << 1980 << QStringList{"S06.04.", "E28.09."};
    QTest::addRow("Berlin 1995") << berlin << 1995 << QStringList{"S26.03.", "E24.09."};
    QTest::addRow("Berlin 1996") << berlin << 1996 << QStringList{"S31.03.", "E27.10."};
    QTest::addRow("Berlin 2026") << berlin << 2026 << QStringList{"S29.03.", "E25.10."};
    QTest::addRow("New York 2027") << Zoned("America/New_York") << 2027 << QStringList{"S14.03.", "E07.11."};
    // Changes come in the order of the calendar, so a southern year begins with an end.
    QTest::addRow("Sydney 2027, end first") << Zoned("Australia/Sydney") << 2027 << QStringList{"E04.04.", "S03.10."};
    QTest::addRow("Tokyo 2027, none") << Zoned("Asia/Tokyo") << 2027 << QStringList{};
    // The zone data treats Irish winter as the exception, yet the March change must still be
    // reported as the start.
    QTest::addRow("Dublin 2027, winter as negative summer time") << Zoned("Europe/Dublin") << 2027
                                                                 << QStringList{"S28.03.", "E31.10."};
    // Midnight at the end of 21 March is 0:00 on the 22nd, and that later day is the one expected.
    // The same holds for the end in September.
    QTest::addRow("Tehran 2021, at 24:00") << Zoned("Asia/Tehran") << 2021 << QStringList{"S22.03.", "E22.09."};
    // Without an id the October end applies to 1990 too, although the Berlin row for 1995 still
    // ends in September.
    QTest::addRow("no id, European rule") << Legacy(1, true) << 1990 << QStringList{"S25.03.", "E28.10."};
    QTest::addRow("no id, no summer time") << Legacy(1, false) << 2026 << QStringList{};
    QTest::addRow("year outside the calendar") << berlin << 10000 << QStringList{};
}

void TestPlaceClock::summerTimeChanges()
{
    QFETCH(TPosInfo, pos);
    QFETCH(int, year);
    QFETCH(QStringList, changes);
    QStringList ours;
    for (const TClockChange &c : SummerTimeChanges(pos, year)) {
        const dt::TYmd d = dt::DecodeDate(c.Moment);
        ours << (c.Start ? QStringLiteral("S") : QStringLiteral("E"))
                    + QStringLiteral("%1.%2.").arg(d.Day, 2, 10, QLatin1Char('0')).arg(d.Month, 2, 10, QLatin1Char('0'));
        // The texts leave out the year, so it is checked here.
        QCOMPARE(d.Year, year);
    }
    // Comparing whole lists also catches a missing or extra change and a wrong order.
    QCOMPARE(ours, changes);
}

void TestPlaceClock::setPlaceZone()
{
    TPosInfo p = Legacy(3, false);
    QVERIFY(SetPlaceZone(p, "America/New_York"));
    QCOMPARE(p.ZoneId, QByteArray("America/New_York"));
    // The standard offset is stored, not the -4 of summer; the flag below carries the summer time.
    QCOMPARE(p.TimeZone, -5);
    QVERIFY(p.UseDaylightSaving);
    // The same place is used again on purpose: the flag set by New York must now be cleared.
    QVERIFY(SetPlaceZone(p, "Asia/Tokyo"));
    QCOMPARE(p.TimeZone, 9);
    QVERIFY(!p.UseDaylightSaving);
    QVERIFY(!SetPlaceZone(p, "Nowhere/Atlantis"));
    QVERIFY(!SetPlaceZone(p, QByteArray()));  // not UTC
    // The two refused ids must have left the place as Tokyo set it.
    QCOMPARE(p.ZoneId, QByteArray("Asia/Tokyo"));
    QCOMPARE(p.TimeZone, 9);
}

void TestPlaceClock::principalCity_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    // tzdata's zone1970.tab and zone.tab coordinates.
    QTest::addRow("seconds") << QByteArray("America/New_York") << true << "New York" << 40 + 42 / 60.0 + 51 / 3600.0
                             << -(74 + 23 / 3600.0);
    QTest::addRow("minutes") << QByteArray("Europe/Berlin") << true << "Berlin" << 52.5 << 13 + 22 / 60.0;
    // The name is the last part of the id, with its underscore turned into a space. The minus
    // applies to degrees and minutes together: 58°27' west is -58.45, not -57.55.
    QTest::addRow("three parts") << QByteArray("America/Argentina/Buenos_Aires") << true << "Buenos Aires"
                                 << -(34 + 36 / 60.0) << -(58 + 27 / 60.0);
    QTest::addRow("only in zone.tab") << QByteArray("Atlantic/Reykjavik") << true << "Reykjavik" << 64 + 9 / 60.0
                                      << -(21 + 51 / 60.0);
    // The city is named after the zone the link leads to, not after the id asked for.
    QTest::addRow("a link") << QByteArray("Asia/Calcutta") << true << "Kolkata" << 22 + 32 / 60.0 << 88 + 22 / 60.0;
    QTest::addRow("no city") << QByteArray("UTC") << false << "" << 0.0 << 0.0;
    QTest::addRow("no zone") << QByteArray("Nowhere/Atlantis") << false << "" << 0.0 << 0.0;
}

void TestPlaceClock::principalCity()
{
    QFETCH(QByteArray, zone);
    QFETCH(bool, found);
    QFETCH(QString, name);
    QFETCH(double, lat);
    QFETCH(double, lon);
    TZoneCity city;
    QCOMPARE(PrincipalCityOf(zone, city), found);
    // Without a city the name and coordinates of the row are only fillers.
    if (!found)
        return;
    QCOMPARE(city.Name, name);
    QVERIFY(std::fabs(city.Latitude - lat) < 1e-9);
    QVERIFY(std::fabs(city.Longitude - lon) < 1e-9);
}

// Lines that do not read are passed over; a link that leads in a circle ends.
void TestPlaceClock::principalCityFromBrokenTables()
{
    QTemporaryDir dir;
    // The lambda must return void, because QVERIFY leaves it with a plain return. Its QFile closes
    // at the end of each call, so the text is on disk before the tables are read.
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The unreadable lines stand before the good one, so the reader has to go on past them to find
    // Berlin. One has a letter among its digits, the other a latitude without a longitude.
    write("zone1970.tab", "# comment\nXX\t+99x9+00000\tBad/Coordinates\nAA\t+1030\tShort/Line\nDE\t+5230+01322\tEurope/Berlin\n");
    write("zone.tab", "");
    // In an "L" line the target comes first and the alias second, so Old/Berlin leads to
    // Europe/Berlin, while the two Loop ids lead to each other.
    write("tzdata.zi", "L Loop/A Loop/B\nL Loop/B Loop/A\nL Europe/Berlin Old/Berlin\n");
    TZoneCity city;
    QVERIFY(!PrincipalCityOf("Bad/Coordinates", city, dir.path()));
    QVERIFY(!PrincipalCityOf("Short/Line", city, dir.path()));
    QVERIFY(!PrincipalCityOf("Loop/A", city, dir.path()));
    QVERIFY(PrincipalCityOf("Old/Berlin", city, dir.path()));
    QCOMPARE(city.Name, QString("Berlin"));
    // Berlin is found in the default tables and in the directory used above, so a fallback to
    // either would show up here.
    QVERIFY(!PrincipalCityOf("Europe/Berlin", city, dir.filePath("missing")));
}

// Runs without a GUI application, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlaceClock)
#include "tst_placeclock.moc"
