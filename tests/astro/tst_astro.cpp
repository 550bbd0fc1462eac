#include "astro/astrotime.h"
#include "astro/dayastro.h"
#include "astro/riseset.h"
#include "astro/sunmoon.h"
#include "astro/yearevents.h"
#include "platform/germanlocale.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>

using namespace astro;

namespace {

TDateTime At(int y, int m, int d, int hh = 0, int mm = 0)
{
    return dt::EncodeDate(y, m, d) + dt::EncodeTime(hh, mm, 0);
}

TPosInfo Place(double lat, double lon, int zone, bool summerTime)
{
    TPosInfo p;
    p.Latitude = lat;
    p.Longitude = lon;
    p.TimeZone = zone;
    p.UseDaylightSaving = summerTime;
    return p;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString Text(double hours)
{
    return HoursToText(true, hours);
}

// Minutes between two date-times.
double MinutesBetween(TDateTime a, TDateTime b)
{
    return std::fabs(a - b) * 1440;
}

// The definition that NormalizeAngle must reproduce bit for bit.
double NormalizeAngleByAdding(double x)
{
    while (x <= 0)
        x += TwoPi;
    return FloatMod(x, TwoPi);
}

// The reference table written by data/make-reference.py from PyEphem (Debian's python3-ephem),
// an independent ephemeris: season starts and moon phases of 1900 ... 2100 in zone +1, and the
// moon's rise and set at high latitudes.
struct TReference {
    struct TEvent {
        int year = 0;
        int index = 0;         // season 0 ... 3, or phase 0, 2, 4, 6
        TDateTime moment = 0;  // local standard time of the table's zone
    };
    struct TPlace {
        QString name;
        double lat = 0, lon = 0;
        int zone = 0;
    };
    struct TMoonDay {
        int place = 0;
        TDateTime date = 0;
        bool graze = false;
        QList<double> rises, sets, transits;  // local hours
    };
    struct TSunDay {
        double lat = 0, lon = 0;
        int zone = 0;
        TDateTime date = 0;
        double rise = 0, transit = 0, set = 0;  // local hours
    };
    std::vector<TEvent> seasons, farSeasons, phases;
    std::vector<TPlace> places;
    std::vector<TMoonDay> moonDays;
    std::vector<TSunDay> sunDays;

    const TMoonDay *MoonDay(const QString &place, TDateTime date) const
    {
        for (const TMoonDay &d : moonDays)
            if (places[d.place].name == place && d.date == date)
                return &d;
        return nullptr;
    }
};

TDateTime ParseMoment(const QString &date, const QString &time)
{
    const QStringList d = date.split(u'-');
    const QStringList t = time.split(u':');
    return dt::EncodeDate(d[0].toInt(), d[1].toInt(), d[2].toInt()) + dt::EncodeTime(t[0].toInt(), t[1].toInt(), t[2].toInt());
}

QList<double> ParseHours(const QString &list)
{
    QList<double> hours;
    if (list == u"-")
        return hours;
    for (const QString &t : list.split(u',')) {
        const QStringList p = t.split(u':');
        hours << p[0].toInt() + p[1].toInt() / 60.0 + p[2].toInt() / 3600.0;
    }
    return hours;
}

const TReference &Reference()
{
    static const TReference table = [] {
        TReference r;
        QFile file(QStringLiteral(TARNEVIK_TEST_DATA "/reference.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("reference table missing: %s", qPrintable(file.fileName()));
        while (!file.atEnd()) {
            const QStringList f = QString::fromUtf8(file.readLine()).simplified().split(u' ');
            if (f[0] == u"season" || f[0] == u"farseason")
                (f[0] == u"season" ? r.seasons : r.farSeasons).push_back({f[1].toInt(), f[2].toInt(), ParseMoment(f[3], f[4])});
            else if (f[0] == u"phase")
                r.phases.push_back({f[2].left(4).toInt(), f[1].toInt(), ParseMoment(f[2], f[3])});
            else if (f[0] == u"place")
                r.places.push_back({f[1], f[2].toDouble(), f[3].toDouble(), f[4].toInt()});
            else if (f[0] == u"moon")
                r.moonDays.push_back({int(r.places.size()) - 1, ParseMoment(f[2], QStringLiteral("0:0:0")), f[3] == u"1",
                                      ParseHours(f[4]), ParseHours(f[5]), ParseHours(f[6])});
            else if (f[0] == u"sun")
                r.sunDays.push_back({f[1].toDouble(), f[2].toDouble(), f[3].toInt(), ParseMoment(f[4], QStringLiteral("0:0:0")),
                                     ParseHours(f[5]).first(), ParseHours(f[6]).first(), ParseHours(f[7]).first()});
        }
        return r;
    }();
    return table;
}

}  // namespace

class TestAstro : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void floatModKeepsSign_data();
    void floatModKeepsSign();
    void normalizeAngle_data();
    void normalizeAngle();
    void normalizeAngleEqualsRepeatedAddition();
    void julianDay_data();
    void julianDay();
    void siderealTime_data();
    void siderealTime();
    void siderealToUniversalInvertsAtNoon();
    void equationOfTime_data();
    void equationOfTime();
    void defaultDeltaTFollowsTheClock_data();
    void defaultDeltaTFollowsTheClock();
    void observerOnEllipsoid_data();
    void observerOnEllipsoid();
    void sunAtJ2000();
    void positionsAgainstPublished_data();
    void positionsAgainstPublished();
    void accurateMoonAgainstPublished();
    void refraction_data();
    void refraction();
    void phaseIndex_data();
    void phaseIndex();
    void moonElongationMatchesFullPosition();
    void starSign_data();
    void starSign();
    void nameTables();

    void sunTimes_data();
    void sunTimes();
    void twilightBeyondPolarCircle_data();
    void twilightBeyondPolarCircle();
    void eventsContinuousAfterSeptemberEquinox_data();
    void eventsContinuousAfterSeptemberEquinox();
    void moonDaysJanuary2024_data();
    void moonDaysJanuary2024();
    void moonEventsOnTheirOwnDay_data();
    void moonEventsOnTheirOwnDay();
    void moonRiseSetAgainstEphemeris_data();
    void moonRiseSetAgainstEphemeris();
    void moonTimesEverywhere();
    void hoursToText_data();
    void hoursToText();
    void samplesRoundToWholeMilliseconds();

    void summerTimeChange_data();
    void summerTimeChange();
    void isSummerTime_data();
    void isSummerTime();
    void summerTimeDayFix_data();
    void summerTimeDayFix();
    void seasonStarts_data();
    void seasonStarts();
    void seasonStartsOutsideTheUsualDays_data();
    void seasonStartsOutsideTheUsualDays();
    void summerTimeShiftsOnlyInsideInterval();
    void moonPhaseCounts_data();
    void moonPhaseCounts();
    void moonPhasesAgainstPublished();
    void lateEveningPhaseMovesToNextDay();
    void seasonStartsAgainstEphemeris();
    void moonPhasesAgainstEphemeris_data();
    void moonPhasesAgainstEphemeris();
    void daySummary_data();
    void daySummary();
    void moonTextFollowsEventOrder();
};

void TestAstro::initTestCase()
{
    // DefaultDeltaT reads today's date; every expected value below is for mid-2024.
    dt::SetClock([] { return At(2024, 6, 15, 12); });
}

void TestAstro::cleanupTestCase()
{
    dt::SetClock({});
}

void TestAstro::floatModKeepsSign_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    QTest::addRow("negative stays negative") << -5.5 << 24.0 << -5.5;
    QTest::addRow("negative beyond one period") << -29.5 << 24.0 << -5.5;
    QTest::addRow("positive") << 29.5 << 24.0 << 5.5;
    QTest::addRow("exact multiple") << 48.0 << 24.0 << 0.0;
}

void TestAstro::floatModKeepsSign()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    QCOMPARE(FloatMod(x, y), expected);
}

void TestAstro::normalizeAngle_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::addRow("zero") << 0.0 << 0.0;
    QTest::addRow("full turn") << TwoPi << 0.0;
    QTest::addRow("just below zero") << -0.1 << TwoPi - 0.1;
    QTest::addRow("above a turn") << 7.0 << 7.0 - TwoPi;
    QTest::addRow("three turns back") << -3 * TwoPi + 1 << 1.0;
}

void TestAstro::normalizeAngle()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QVERIFY2(std::fabs(NormalizeAngle(x) - expected) < 1e-12, qPrintable(QString::number(NormalizeAngle(x), 'g', 17)));
    QVERIFY(NormalizeAngle(x) >= 0 && NormalizeAngle(x) < TwoPi);
}

void TestAstro::normalizeAngleEqualsRepeatedAddition()
{
    // The moon's longitudes reach -8000 rad around 1900; the shortcut must not change a bit.
    std::mt19937_64 gen(20240621);
    std::uniform_real_distribution<double> dist(-20000, 0);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        double x = dist(gen);
        if (i % 3 == 0)
            x = std::ldexp(x, -int(gen() % 12));
        const double a = NormalizeAngleByAdding(x);
        const double b = NormalizeAngle(x);
        if (!SameBits(a, b))
            QFAIL(qPrintable(QStringLiteral("NormalizeAngle(%1)").arg(x, 0, 'g', 17)));
        ++checked;
    }
    // Binade edges, where the rounding of an addition changes.
    for (int k = 5; k <= 15; ++k)
        for (int side : {-1, 1})
            for (int steps = 0; steps < 4; ++steps) {
                double x = -std::ldexp(1.0, k);
                for (int s = 0; s < steps; ++s)
                    x = std::nextafter(x, side * 1e9);
                QVERIFY2(SameBits(NormalizeAngleByAdding(x), NormalizeAngle(x)), qPrintable(QString::number(x, 'g', 17)));
                ++checked;
            }
    QVERIFY(std::isnan(NormalizeAngle(NaN)));
    QCOMPARE(checked, 20000 + 11 * 2 * 4);
}

void TestAstro::julianDay_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<double>("expected");
    QTest::addRow("1 Jan 2000") << 1 << 1 << 2000 << 2451544.5;
    QTest::addRow("date epoch 30 Dec 1899") << 30 << 12 << 1899 << 2415018.5;
    QTest::addRow("4 Oct 1582 stays Gregorian") << 4 << 10 << 1582 << 2299149.5;
    QTest::addRow("February of a leap year") << 29 << 2 << 2024 << 2460369.5;
}

void TestAstro::julianDay()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(double, expected);
    QCOMPARE(JulianDay(uint16_t(day), uint16_t(month), uint16_t(year)), expected);
}

void TestAstro::siderealTime_data()
{
    QTest::addColumn<double>("jd");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::addRow("J2000 noon") << 2451545.0 << 18.697374553 << 1e-8;
    QTest::addRow("1990 epoch is negative") << 2447891.5 << -17.373468 << 1e-6;
}

void TestAstro::siderealTime()
{
    QFETCH(double, jd);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const double gmst = SiderealTimeGreenwich(jd);
    QVERIFY2(std::fabs(gmst - expected) < tolerance, qPrintable(QString::number(gmst, 'g', 12)));
}

void TestAstro::siderealToUniversalInvertsAtNoon()
{
    QVERIFY(std::fabs(SiderealToUniversal(2451545.0, SiderealTimeGreenwich(2451545.0)) - 12.0) < 1e-8);
    // Local sidereal time adds the longitude in hours and keeps the sign of the remainder.
    QVERIFY(std::fabs(LocalSiderealTime(-17.0, 15 * DegToRad) - -16.0) < 1e-12);
}

void TestAstro::equationOfTime_data()
{
    // Extremes of the equation of time in 2024 (apparent minus mean), to about 0.1 minute.
    QTest::addColumn<TDateTime>("moment");
    QTest::addColumn<double>("minutes");
    QTest::addRow("mid-February minimum") << At(2024, 2, 11, 12) << -14.2;
    QTest::addRow("early November maximum") << At(2024, 11, 3, 12) << 16.4;
}

void TestAstro::equationOfTime()
{
    QFETCH(TDateTime, moment);
    QFETCH(double, minutes);
    const dt::TYmd d = dt::DecodeDate(moment);
    const double jd = JulianDay(uint16_t(d.Day), uint16_t(d.Month), uint16_t(d.Year)) + 0.5;
    const double e = EquationOfTime(jd);
    QVERIFY2(std::fabs(e - minutes) < 0.3, qPrintable(QString::number(e)));
}

void TestAstro::defaultDeltaTFollowsTheClock_data()
{
    QTest::addColumn<TDateTime>("today");
    QTest::addColumn<double>("expected");
    // t = year + (month - 0.5) / 12 - 2000; 62.92 + t (0.32217 + 0.005589 t).
    QTest::addRow("January 2000") << At(2000, 1, 20) << 62.92 + 0.5 / 12 * (0.32217 + 0.005589 * 0.5 / 12);
    QTest::addRow("June 2024") << At(2024, 6, 1) << 74.1436;
    QTest::addRow("December 1990") << At(1990, 12, 31) << 62.92 - 9.041666 * (0.32217 - 0.005589 * 9.041666);
}

void TestAstro::defaultDeltaTFollowsTheClock()
{
    QFETCH(TDateTime, today);
    QFETCH(double, expected);
    dt::SetClock([today] { return today; });
    const double deltaT = DefaultDeltaT();
    dt::SetClock([] { return At(2024, 6, 15, 12); });
    QVERIFY2(std::fabs(deltaT - expected) < 1e-3, qPrintable(QString::number(deltaT, 'g', 10)));
}

void TestAstro::observerOnEllipsoid_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("geocentricLatitude");
    QTest::addRow("equator") << 0.0 << 6378.137 << 0.0;
    QTest::addRow("45 north") << 45.0 << 6367.4895 << 44.80758;
    QTest::addRow("45 south") << -45.0 << 6367.4895 << -44.80758;
    QTest::addRow("pole") << 90.0 << 6356.752 << 90.0;
}

void TestAstro::observerOnEllipsoid()
{
    QFETCH(double, latitude);
    QFETCH(double, radius);
    QFETCH(double, geocentricLatitude);
    TAstroRecord o;
    ObserverPosition(o, 0.3, latitude * DegToRad, 0, 5.0);
    QVERIFY2(std::fabs(o.Radius - radius) < 2e-3, qPrintable(QString::number(o.Radius, 'f', 4)));
    QVERIFY(std::fabs(std::asin(o.Z / o.Radius) * RadToDeg - geocentricLatitude) < 1e-4);
    QCOMPARE(o.Lat, latitude * DegToRad);
    QCOMPARE(o.Lon, 0.3);
    // Rotated by the sidereal angle (5 h = 75°) plus the longitude.
    if (latitude != 90.0)
        QVERIFY(std::fabs(NormalizeAngle(std::atan2(o.Y, o.X)) - (75 * DegToRad + 0.3)) < 1e-12);
}

void TestAstro::sunAtJ2000()
{
    TAstroRecord s;
    ComputeSun(s, 2451545.0, NaN, NaN);
    QVERIFY(std::fabs(s.Lon * RadToDeg - 280.389) < 1e-3);
    QVERIFY(std::fabs(s.RA * RadToDeg / 15 - 18.7534) < 1e-4);
    QVERIFY(std::fabs(s.Dec * RadToDeg - -23.033) < 1e-3);
    QVERIFY(std::fabs(s.Distance - 147.1e6) < 0.1e6);  // near perihelion
    QCOMPARE(s.Az, 0.0);  // no place given
    QCOMPARE(s.Alt, 0.0);
}

void TestAstro::positionsAgainstPublished_data()
{
    // Meeus, Astronomical Algorithms, examples 25.a (sun, 1992 October 13, 0h TD) and 47.a
    // (moon, 1992 April 12, 0h TD); the tolerances are those of the low-precision elements.
    QTest::addColumn<bool>("moon");
    QTest::addColumn<double>("jd");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    const double sunJd = 2448908.5;
    const double moonJd = 2448724.5;
    QTest::addRow("sun longitude") << false << sunJd << "lon" << 199.90988 << 0.01;
    QTest::addRow("sun right ascension") << false << sunJd << "ra" << 198.38083 << 0.01;
    QTest::addRow("sun declination") << false << sunJd << "dec" << -7.78507 << 0.005;
    QTest::addRow("sun distance") << false << sunJd << "km" << 0.99766 * 149597870.7 << 2000.0;
    QTest::addRow("moon longitude") << true << moonJd << "lon" << 133.162655 << 0.05;
    QTest::addRow("moon latitude") << true << moonJd << "lat" << -3.229126 << 0.02;
    QTest::addRow("moon right ascension") << true << moonJd << "ra" << 134.688470 << 0.05;
    QTest::addRow("moon declination") << true << moonJd << "dec" << 13.768368 << 0.03;
    QTest::addRow("moon distance") << true << moonJd << "km" << 368409.7 << 6000.0;
}

void TestAstro::positionsAgainstPublished()
{
    QFETCH(bool, moon);
    QFETCH(double, jd);
    QFETCH(QString, quantity);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    TAstroRecord s, m;
    ComputeSun(s, jd, NaN, NaN);
    ComputeMoon(s, nullptr, m, jd, NaN);
    const TAstroRecord &b = moon ? m : s;
    const double value = quantity == u"lon" ? b.Lon * RadToDeg
        : quantity == u"lat"                ? b.Lat * RadToDeg
        : quantity == u"ra"                 ? b.RA * RadToDeg
        : quantity == u"dec"                ? b.Dec * RadToDeg
                                            : b.Distance;
    QVERIFY2(std::fabs(value - expected) <= tolerance, qPrintable(QString::number(value, 'f', 5)));
}

void TestAstro::accurateMoonAgainstPublished()
{
    // Meeus, Astronomical Algorithms, example 47.a (1992 April 12, 0h TD): the series that the
    // moon's rise and set are refined on, to its truncation; right ascension and declination
    // without nutation.
    TAstroRecord m;
    ComputeMoonAccurate(m, 2448724.5);
    QVERIFY2(std::fabs(m.Lon * RadToDeg - 133.162655) < 0.003, qPrintable(QString::number(m.Lon * RadToDeg, 'f', 6)));
    QVERIFY2(std::fabs(m.Lat * RadToDeg - -3.229126) < 0.002, qPrintable(QString::number(m.Lat * RadToDeg, 'f', 6)));
    QVERIFY2(std::fabs(m.Distance - 368409.7) < 20, qPrintable(QString::number(m.Distance, 'f', 1)));
    QVERIFY2(std::fabs(m.RA * RadToDeg - 134.688470) < 0.01, qPrintable(QString::number(m.RA * RadToDeg, 'f', 6)));
    QVERIFY2(std::fabs(m.Dec * RadToDeg - 13.768368) < 0.01, qPrintable(QString::number(m.Dec * RadToDeg, 'f', 6)));
    QVERIFY(std::fabs(m.Parallax * RadToDeg - 0.991990) < 1e-4);
}

void TestAstro::refraction_data()
{
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::addRow("below -2 deg") << -3.0 << 0.0 << 0.0;
    QTest::addRow("zenith") << 90.0 << 0.0 << 0.0;
    QTest::addRow("30 deg, cotangent law") << 30.0 << 4.5878 / (283 * std::tan(30 * DegToRad)) << 1e-12;
    QTest::addRow("30 deg, value") << 30.0 << 0.0281 << 1e-4;
    QTest::addRow("horizon") << 0.0 << 0.484 << 1e-3;
    QTest::addRow("5 deg") << 5.0 << 0.161 << 1e-3;
    QTest::addRow("15 deg meets the cotangent law") << 15.0 << 0.0607 << 1e-3;
}

void TestAstro::refraction()
{
    QFETCH(double, altitude);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const double r = Refraction(altitude * DegToRad);
    QVERIFY2(std::fabs(r - expected) <= tolerance, qPrintable(QString::number(r, 'g', 6)));
}

void TestAstro::phaseIndex_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("phase");
    QTest::addRow("within a day of new moon") << 0.2 << 0 << int(lpNewMoon);
    QTest::addRow("waxing crescent") << 0.25 << 1 << int(lpWaxingCrescentMoon);
    QTest::addRow("first quarter") << Pi / 2 + 0.1 << 2 << int(lpFirstQuarterMoon);
    QTest::addRow("waxing gibbous") << Pi - 0.22 << 3 << int(lpWaxingGibbousMoon);
    QTest::addRow("just before full") << Pi - 0.2 << 4 << int(lpFullMoon);
    QTest::addRow("waning gibbous") << Pi + 0.5 << 5 << int(lpWaningGibbousMoon);
    QTest::addRow("last quarter") << 1.5 * Pi << 6 << int(lpLastQuarterMoon);
    QTest::addRow("waning crescent") << 1.5 * Pi + 0.5 << 7 << int(lpWaningCrescentMoon);
    QTest::addRow("new moon from the waning side") << TwoPi - 0.1 << 8 << int(lpNewMoon);
}

void TestAstro::phaseIndex()
{
    QFETCH(double, age);
    QFETCH(int, index);
    QFETCH(int, phase);
    QCOMPARE(PhaseIndexOfAge(age), index);
    QCOMPARE(int(LunarPhaseOf(index)), phase);
}

void TestAstro::moonElongationMatchesFullPosition()
{
    // The year searches use the short path; it must give the full position's Age exactly.
    for (double jd = 2378496.5; jd < 2524593.5; jd += 97.123) {
        TAstroRecord s, m;
        ComputeSun(s, jd, NaN, NaN);
        ComputeMoon(s, nullptr, m, jd, NaN);
        if (!SameBits(MoonElongation(jd), m.Age))
            QFAIL(qPrintable(QStringLiteral("JD %1").arg(jd, 0, 'f', 3)));
        QCOMPARE(m.Illumination, (1 - std::cos(m.Age)) * 0.5);
    }
}

void TestAstro::starSign_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("sign");
    QTest::addColumn<QString>("name");
    QTest::addRow("vernal point") << 0.0 << 0 << "Widder";
    QTest::addRow("29.99 deg") << 29.99 << 0 << "Widder";
    QTest::addRow("30.01 deg") << 30.01 << 1 << "Stier";
    QTest::addRow("leo") << 135.0 << 4 << "Löwe";
    QTest::addRow("autumn point") << 180.0 << 6 << "Waage";
    QTest::addRow("359.99 deg") << 359.99 << 11 << "Fische";
    QTest::addRow("a hair below a full turn") << std::nextafter(360.0, 0.0) << 11 << "Fische";
}

void TestAstro::starSign()
{
    QFETCH(double, longitude);
    QFETCH(int, sign);
    QFETCH(QString, name);
    const double lon = longitude == std::nextafter(360.0, 0.0) ? std::nextafter(TwoPi, 0.0) : longitude * DegToRad;
    QCOMPARE(int(StarSignOf(lon)), sign);
    QCOMPARE(StarSignName(sign), name);
}

void TestAstro::nameTables()
{
    QCOMPARE(LunarPhaseName(lpNewMoon), QStringLiteral("Neumond"));
    QCOMPARE(LunarPhaseName(lpFirstQuarterMoon), QStringLiteral("Zunehmender Halbmond"));
    QCOMPARE(LunarPhaseName(lpWaningCrescentMoon), QStringLiteral("Abnehmende Sichel"));
    QCOMPARE(LunarPhaseName(8), QString());
    QCOMPARE(StarSignName(4), QStringLiteral("Löwe"));
    QCOMPARE(StarSignName(8), QStringLiteral("Schütze"));
    QCOMPARE(StarSignName(11), QStringLiteral("Fische"));
    QCOMPARE(StarSignName(-1), QString());
    QCOMPARE(StarSignName(12), QString());
}

void TestAstro::sunTimes_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("zone");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<QStringList>("riseTransitSet");
    QTest::addColumn<bool>("nauticalTwilight");
    QTest::addColumn<bool>("astronomicalTwilight");
    QTest::addRow("Berlin midsummer") << 52.52 << 13.40 << 2 << At(2024, 6, 21)
                                      << QStringList{"04:43", "13:08", "21:33"} << true << false;
    QTest::addRow("Berlin midwinter") << 52.52 << 13.40 << 1 << At(2024, 12, 21)
                                      << QStringList{"08:15", "12:05", "15:54"} << true << true;
    QTest::addRow("polar day at 70 deg") << 70.0 << 13.40 << 2 << At(2024, 6, 21)
                                         << QStringList{"--:--", "--:--", "--:--"} << false << false;
    QTest::addRow("no astronomical twilight at 50 deg") << 50.0 << 13.40 << 2 << At(2024, 6, 21)
                                                        << QStringList{"04:57", "13:08", "21:19"} << true << false;
    // West of Greenwich, where the sidereal day's start passes 24 h, the events must still be
    // this day's and not the day before's.
    QTest::addRow("Los Angeles in August") << 34.05 << -118.25 << -8 << At(2024, 8, 15)
                                           << QStringList{"05:15", "11:57", "18:39"} << true << true;
    QTest::addRow("Anchorage in September") << 61.22 << -149.90 << -9 << At(2024, 9, 15)
                                            << QStringList{"06:28", "12:54", "19:19"} << true << true;
}

void TestAstro::sunTimes()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, zone);
    QFETCH(TDateTime, date);
    QFETCH(QStringList, riseTransitSet);
    QFETCH(bool, nauticalTwilight);
    QFETCH(bool, astronomicalTwilight);
    TDayAstroData d;
    ComputeDayData(zone, d, lat, lon, 0, date, NaN);
    QCOMPARE((QStringList{Text(d.SunRise), Text(d.SunTransit), Text(d.SunSet)}), riseTransitSet);
    const bool polarDay = riseTransitSet.first() == QStringLiteral("--:--");
    // The pinned times are the reference table's (PyEphem), rounded to the minute.
    int found = 0;
    for (const TReference::TSunDay &r : Reference().sunDays)
        if (r.lat == lat && r.lon == lon && r.zone == zone && r.date == date) {
            QVERIFY(std::fabs(d.SunRise - r.rise) * 60 < 1);
            QVERIFY(std::fabs(d.SunTransit - r.transit) * 60 < 1);
            QVERIFY(std::fabs(d.SunSet - r.set) * 60 < 1);
            QCOMPARE((QStringList{Text(r.rise), Text(r.transit), Text(r.set)}), riseTransitSet);
            ++found;
        }
    QCOMPARE(found, polarDay ? 0 : 1);
    QCOMPARE(std::isnan(d.CivilDawn) || std::isnan(d.CivilDusk), polarDay);
    QCOMPARE(!std::isnan(d.NauticalDawn) && !std::isnan(d.NauticalDusk), nauticalTwilight);
    QCOMPARE(!std::isnan(d.AstroDawn) && !std::isnan(d.AstroDusk), astronomicalTwilight);
    if (astronomicalTwilight)
        QVERIFY(d.AstroDawn < d.NauticalDawn && d.NauticalDawn < d.CivilDawn && d.CivilDawn < d.SunRise
                && d.SunSet < d.CivilDusk && d.CivilDusk < d.NauticalDusk && d.NauticalDusk < d.AstroDusk);
    QCOMPARE(d.DeltaT, DefaultDeltaT());
    QCOMPARE(d.Zone, zone);
}

void TestAstro::twilightBeyondPolarCircle_data()
{
    // In polar night the sun still climbs above -6° and -12° around noon (at 70° to -3.4°).
    QTest::addColumn<double>("lat");
    QTest::addRow("67 deg") << 67.0;
    QTest::addRow("68 deg") << 68.0;
    QTest::addRow("69 deg") << 69.0;
    QTest::addRow("70 deg") << 70.0;
}

void TestAstro::twilightBeyondPolarCircle()
{
    QFETCH(double, lat);
    const double lon = 18.95;
    TDayAstroData d;
    ComputeDayData(1, d, lat, lon, 0, At(2024, 12, 21), NaN);
    for (double t : {d.CivilDawn, d.CivilDusk, d.NauticalDawn, d.NauticalDusk})
        QVERIFY2(!std::isnan(t), "twilight missing");
    QVERIFY(d.NauticalDawn < d.CivilDawn && d.CivilDawn < d.CivilDusk && d.CivilDusk < d.NauticalDusk);
    // Symmetric about the local noon (12 h + zone - longitude, equation of time +2 min).
    const double noon = 12 + 1 - lon / 15 - 2.0 / 60;
    QVERIFY(std::fabs((d.CivilDawn + d.CivilDusk) / 2 - noon) < 0.1);
    QVERIFY(std::fabs((d.NauticalDawn + d.NauticalDusk) / 2 - noon) < 0.1);
}

void TestAstro::eventsContinuousAfterSeptemberEquinox_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("zone");
    QTest::addColumn<TDateTime>("first");
    QTest::addColumn<int>("days");
    // At 13.4° E the sidereal time at 0h UT lies below the longitude's hour offset from about
    // the 21st of September for two weeks.
    QTest::addRow("Berlin, September and October 2024") << 52.52 << 13.40 << 2 << At(2024, 9, 15) << 26;
    // At 151.2° E the same holds from the equinox until late February.
    QTest::addRow("Sydney, September to November 2024") << -33.87 << 151.21 << 10 << At(2024, 9, 15) << 70;
    QTest::addRow("Sydney, February and March 2024") << -33.87 << 151.21 << 10 << At(2024, 2, 1) << 40;
}

void TestAstro::eventsContinuousAfterSeptemberEquinox()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, zone);
    QFETCH(TDateTime, first);
    QFETCH(int, days);
    TDayAstroData prev;
    ComputeDayData(zone, prev, lat, lon, 0, first - 1, NaN);
    for (int i = 0; i < days; ++i) {
        TDayAstroData d;
        ComputeDayData(zone, d, lat, lon, 0, first + i, NaN);
        const QString day = loc::FormatShortDate(first + i);
        // Sunrise and sunset move by at most two minutes and a half a day, transit by less.
        QVERIFY2(std::fabs(d.SunRise - prev.SunRise) * 60 < 2.5, qPrintable(day));
        QVERIFY2(std::fabs(d.SunSet - prev.SunSet) * 60 < 2.5, qPrintable(day));
        QVERIFY2(std::fabs(d.SunTransit - prev.SunTransit) * 60 < 0.6, qPrintable(day));
        // A day misses at most one of the moon's events.
        const int missing = int(std::isnan(d.MoonRise)) + int(std::isnan(d.MoonTransit)) + int(std::isnan(d.MoonSet));
        QVERIFY2(missing <= 1, qPrintable(day));
        prev = d;
    }
}

void TestAstro::moonDaysJanuary2024_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QStringList>("riseTransitSet");
    // Berlin, zone 1: the reference table's times (PyEphem) rounded to the minute.
    QTest::addRow("3rd, no moonrise") << 3 << QStringList{"--:--", "05:26", "11:32"};
    QTest::addRow("4th, rise after midnight") << 4 << QStringList{"00:16", "06:06", "11:41"};
    QTest::addRow("17th, no moonset") << 17 << QStringList{"10:51", "17:38", "--:--"};
    QTest::addRow("25th, no transit") << 25 << QStringList{"15:57", "--:--", "08:32"};
}

void TestAstro::moonDaysJanuary2024()
{
    QFETCH(int, day);
    QFETCH(QStringList, riseTransitSet);
    TDayAstroData d;
    ComputeDayData(1, d, 52.52, 13.40, 0, At(2024, 1, day), NaN);
    QCOMPARE((QStringList{Text(d.MoonRise), Text(d.MoonTransit), Text(d.MoonSet)}), riseTransitSet);
    const TReference::TMoonDay *r = Reference().MoonDay(QStringLiteral("Berlin"), At(2024, 1, day));
    QVERIFY(r);
    const auto text = [](const QList<double> &hours) { return hours.isEmpty() ? QStringLiteral("--:--") : Text(hours.first()); };
    QCOMPARE((QStringList{text(r->rises), text(r->transits), text(r->sets)}), riseTransitSet);
}

void TestAstro::moonEventsOnTheirOwnDay_data()
{
    // The moon rises, culminates and sets 10 to 80 minutes later each day, so the same kind of
    // event at nearly the same time on two following days means that one of them was taken
    // from the other day, and a kind missing on two following days means that one was lost.
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("minutes");
    QTest::addRow("Berlin, zone 1") << 52.52 << 13.40 << 1 << 1.5;
    QTest::addRow("Greenwich, zone 0") << 51.48 << 0.0 << 0 << 1.5;
    QTest::addRow("London, zone 0") << 51.51 << -0.13 << 0 << 1.5;
    QTest::addRow("Lisbon, zone 0 west of its meridian") << 38.72 << -9.14 << 0 << 1.5;
    QTest::addRow("New York, zone -5") << 40.71 << -74.01 << -5 << 1.5;
    QTest::addRow("Sydney, zone 10") << -33.87 << 151.21 << 10 << 1.5;
    // West of the date line with a zone a day ahead of the longitude's.
    QTest::addRow("Apia, zone 13") << -13.83 << -171.76 << 13 << 5.0;
    QTest::addRow("Kiritimati, zone 14") << 1.87 << -157.40 << 14 << 5.0;
}

void TestAstro::moonEventsOnTheirOwnDay()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, zone);
    QFETCH(double, minutes);
    const TDateTime first = At(2024, 1, 1);
    TDayAstroData prev;
    ComputeDayData(zone, prev, lat, lon, 0, first - 1, NaN);
    int events = 0;
    for (int i = 0; i < 366; ++i) {
        TDayAstroData d;
        ComputeDayData(zone, d, lat, lon, 0, first + i, NaN);
        const double today[3] = {d.MoonRise, d.MoonTransit, d.MoonSet};
        const double before[3] = {prev.MoonRise, prev.MoonTransit, prev.MoonSet};
        for (int k = 0; k < 3; ++k) {
            events += !std::isnan(today[k]);
            QVERIFY2(!(std::fabs(today[k] - before[k]) * 60 < minutes),
                     qPrintable(QStringLiteral("%1, event %2 at %3 on two days")
                                    .arg(loc::FormatShortDate(first + i)).arg(k).arg(Text(today[k]))));
            QVERIFY2(!(std::isnan(today[k]) && std::isnan(before[k])),
                     qPrintable(QStringLiteral("%1, event %2 missing two days running")
                                    .arg(loc::FormatShortDate(first + i)).arg(k)));
        }
        prev = d;
    }
    // About 354 of each kind in 366 days.
    QVERIFY2(events > 3 * 345 && events < 3 * 360, qPrintable(QString::number(events)));
}

void TestAstro::moonRiseSetAgainstEphemeris_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("grazingOnly");
    QTest::addRow("Tromsoe 2025") << "Tromsoe" << false;
    QTest::addRow("Reykjavik 2025") << "Reykjavik" << false;
    QTest::addRow("Anchorage 2024-2025, grazing days") << "Anchorage" << true;
    QTest::addRow("Ushuaia 2024-2025, grazing days") << "Ushuaia" << true;
    QTest::addRow("Flensburg 2024-2025, grazing days") << "Flensburg" << true;
    QTest::addRow("Anchorage 2024-2025") << "Anchorage" << false;
    QTest::addRow("Ushuaia 2024-2025") << "Ushuaia" << false;
    QTest::addRow("Flensburg 2024-2025") << "Flensburg" << false;
    QTest::addRow("Berlin 2024") << "Berlin" << false;
}

void TestAstro::moonRiseSetAgainstEphemeris()
{
    // The moon's rise, set and transit within six minutes of the reference; on at most three
    // days a year one of the two has an event that the other has not (where the moon grazes
    // the horizon, a fraction of its diameter decides).
    QFETCH(QString, place);
    QFETCH(bool, grazingOnly);
    const TReference &ref = Reference();
    int p = 0;
    while (p < int(ref.places.size()) && ref.places[p].name != place)
        ++p;
    QVERIFY(p < int(ref.places.size()));
    const TReference::TPlace &where = ref.places[p];
    int days = 0, events = 0, oneSided = 0;
    double worst = 0;
    QStringList report;
    for (const TReference::TMoonDay &day : ref.moonDays) {
        if (day.place != p || (grazingOnly && !day.graze))
            continue;
        ++days;
        TDayAstroData d;
        ComputeDayData(where.zone, d, where.lat, where.lon, 0, day.date, NaN);
        bool sided = false;
        // Where the moon neither rises nor sets all day, its transit is not shown, as for the
        // sun in polar day and night; the reference has it.
        const QList<double> transits = day.rises.isEmpty() && day.sets.isEmpty() ? QList<double>{} : day.transits;
        for (const auto &[ours, theirs, kind] : {std::tuple{d.MoonRise, day.rises, "rise"}, std::tuple{d.MoonSet, day.sets, "set"},
                                                 std::tuple{d.MoonTransit, transits, "transit"}}) {
            const QString what = QStringLiteral("%1 %2: ours %3, reference %4").arg(loc::FormatShortDate(day.date), QString::fromLatin1(kind), Text(ours))
                .arg(theirs.isEmpty() ? QStringLiteral("none") : Text(theirs.first()));
            if (std::isnan(ours) != theirs.isEmpty()) {
                sided = true;
                report << what;
                continue;
            }
            if (std::isnan(ours))
                continue;
            double nearest = 1e9;
            for (double t : theirs)
                nearest = std::min(nearest, std::fabs(t - ours) * 60);
            if (nearest > 6)
                report << what;
            worst = std::max(worst, nearest);
            ++events;
        }
        oneSided += sided;
    }
    const int years = grazingOnly || place == u"Tromsoe" || place == u"Reykjavik" || place == u"Berlin" ? 1 : 2;
    qInfo("%s: %d days, %d events, worst %.1f min, %d one-sided days", qPrintable(place), days, events, worst, oneSided);
    for (const QString &r : report)
        qInfo("%s", qPrintable(r));
    QVERIFY(days > 0);
    QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
    QVERIFY2(oneSided <= 3 * years, qPrintable(QString::number(oneSided)));
}

void TestAstro::moonTimesEverywhere()
{
    // From pole to pole and around the date line: every moon time lies in its local day, a
    // transit is shown only with a rise or a set, and a rise or set is a real crossing of the
    // horizon (the moon's height changes sign within a minute and a half of it).
    int events = 0;
    for (double lat = -89.5; lat <= 89.5; lat += 11.5)
        for (double lon = -180; lon < 180; lon += 52.5)
            for (int zone : {int(std::lround(lon / 15)), -11, 14})
                for (TDateTime day = At(2025, 1, 3); day < At(2026, 1, 1); day += 37) {
                    TDayAstroData d;
                    ComputeDayData(zone, d, lat, lon, 0, day, NaN);
                    const QString where = QStringLiteral("%1, %2, zone %3, %4").arg(lat).arg(lon).arg(zone).arg(loc::FormatShortDate(day));
                    for (double t : {d.MoonRise, d.MoonTransit, d.MoonSet})
                        QVERIFY2(std::isnan(t) || (t >= 0 && t < 24), qPrintable(where));
                    QVERIFY2(std::isnan(d.MoonTransit) || !std::isnan(d.MoonRise) || !std::isnan(d.MoonSet), qPrintable(where));
                    for (const auto &[when, rising] : {std::pair{d.MoonRise, true}, std::pair{d.MoonSet, false}}) {
                        // A plain copy for the lambda below: clang 14 cannot capture a structured binding.
                        const double t = when;
                        if (std::isnan(t))
                            continue;
                        ++events;
                        // The moon's centre against the altitude of its upper limb on the horizon
                        // with 34' of refraction, unrounded, in degrees.
                        const auto height = [&](double minutes) {
                            const double ut = t - zone + minutes / 60;
                            const dt::TYmd ymd = dt::DecodeDate(day);
                            const double jd = JulianDay(uint16_t(ymd.Day), uint16_t(ymd.Month), uint16_t(ymd.Year)) + ut / 24;
                            TAstroRecord m;
                            ComputeMoonAccurate(m, jd + DefaultDeltaT() / 86400);
                            const double lst = LocalSiderealTime(SiderealTimeGreenwich(jd), lon * DegToRad) * 15 * DegToRad;
                            EquatorialToHorizontal(m, jd, lat * DegToRad, lst);
                            return (m.Alt - (m.Parallax - m.Diameter / 2 - 34 / 60.0 * DegToRad)) * RadToDeg;
                        };
                        const double before = height(-1.5), after = height(1.5);
                        QVERIFY2(rising ? before < 0.001 && after > -0.001 : before > -0.001 && after < 0.001,
                                 qPrintable(where + (rising ? " rise " : " set ") + QString::number(before) + u' ' + QString::number(after)));
                    }
                }
    QVERIFY(events > 500);
}

void TestAstro::hoursToText_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("longText");
    QTest::addRow("12:59:24 rounds down") << 12.99 << "12:59" << "12:59:24";
    QTest::addRow("12:59:42 rounds up into the hour") << 12.995 << "13:00" << "12:59:42";
    QTest::addRow("23:59:42 rounds up to 24:00") << 23.995 << "24:00" << "23:59:42";
    QTest::addRow("half a minute rounds up") << 30.0 / 3600 << "00:01" << "00:00:30";
    QTest::addRow("29.9996 s is 30 s first") << (29.9996 / 3600) << "00:01" << "00:00:30";
    QTest::addRow("29.9994 s stays below") << (29.9994 / 3600) << "00:00" << "00:00:29";
    QTest::addRow("midnight") << 0.0 << "00:00" << "00:00:00";
    QTest::addRow("a full day wraps") << 24.0 << "00:00" << "00:00:00";
    QTest::addRow("no event") << NaN << "--:--" << "--:--:--";
}

void TestAstro::hoursToText()
{
    QFETCH(double, hours);
    QFETCH(QString, shortText);
    QFETCH(QString, longText);
    QCOMPARE(HoursToText(true, hours), shortText);
    QCOMPARE(HoursToText(false, hours), longText);
}

void TestAstro::samplesRoundToWholeMilliseconds()
{
    // A quarter-hour sample computed as a sum lies a few ulps off 00:15:00; it must not be taken
    // as 00:14:59.
    const TDateTime midnight = At(2024, 3, 10);
    const TDateTime sample = midnight + 15 / 1440.0;
    const dt::THmsm t = dt::DecodeTime(std::nextafter(sample, 0.0));
    QCOMPARE(t.Minute, 15);
    QCOMPARE(t.Second, 0);
    const double age = MoonAgeAt(1, 52.52, 13.40, sample, 69);
    QCOMPARE(MoonAgeAt(1, 52.52, 13.40, sample - 1e-9, 69), age);
    QCOMPARE(MoonAgeAt(1, 52.52, 13.40, sample + 4e-9, 69), age);
    QVERIFY(MoonAgeAt(1, 52.52, 13.40, sample - 1 / 86400.0, 69) < age);
}

void TestAstro::summerTimeChange_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("start");
    QTest::addColumn<TDateTime>("expected");
    QTest::addRow("2024 start on a Sunday the 31st") << 2024 << true << At(2024, 3, 31, 2);
    QTest::addRow("2025 start") << 2025 << true << At(2025, 3, 30, 2);
    QTest::addRow("2024 end") << 2024 << false << At(2024, 10, 27, 3);
    QTest::addRow("2021 end on the 31st") << 2021 << false << At(2021, 10, 31, 3);
    QTest::addRow("2026 start on the 29th") << 2026 << true << At(2026, 3, 29, 2);
}

void TestAstro::summerTimeChange()
{
    QFETCH(int, year);
    QFETCH(bool, start);
    QFETCH(TDateTime, expected);
    QCOMPARE(SummerTimeChange(uint16_t(year), start), expected);
}

void TestAstro::isSummerTime_data()
{
    QTest::addColumn<TDateTime>("moment");
    QTest::addColumn<bool>("expected");
    QTest::addRow("31 Mar 2024 01:59") << At(2024, 3, 31, 1, 59) << false;
    QTest::addRow("31 Mar 2024 02:00") << At(2024, 3, 31, 2) << true;
    QTest::addRow("27 Oct 2024 02:59") << At(2024, 10, 27, 2, 59) << true;
    QTest::addRow("27 Oct 2024 03:00") << At(2024, 10, 27, 3) << false;
    QTest::addRow("midwinter") << At(2024, 1, 15, 12) << false;
    QTest::addRow("midsummer") << At(2024, 7, 15, 12) << true;
}

void TestAstro::isSummerTime()
{
    QFETCH(TDateTime, moment);
    QFETCH(bool, expected);
    QCOMPARE(IsSummerTime(moment), expected);
}

void TestAstro::summerTimeDayFix_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<bool>("summerTime");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<double>("expected");
    QTest::addRow("spring day 01:30 loses an hour") << 1.5 << true << At(2024, 3, 31) << 0.5;
    QTest::addRow("spring day 03:10 unchanged") << 3 + 10 / 60.0 << true << At(2024, 3, 31) << 3 + 10 / 60.0;
    QTest::addRow("autumn day 01:30 gains an hour") << 1.5 << true << At(2024, 10, 27) << 2.5;
    QTest::addRow("autumn day 05:00 unchanged") << 5.0 << true << At(2024, 10, 27) << 5.0;
    QTest::addRow("day before the spring change") << 1.5 << true << At(2024, 3, 30) << 1.5;
    QTest::addRow("spring day with a time of day") << 1.5 << true << At(2024, 3, 31, 18) << 0.5;
    QTest::addRow("without summer time") << 1.5 << false << At(2024, 3, 31) << 1.5;
}

void TestAstro::summerTimeDayFix()
{
    QFETCH(double, hours);
    QFETCH(bool, summerTime);
    QFETCH(TDateTime, date);
    QFETCH(double, expected);
    const TPosInfo pos = Place(52.52, 13.40, 1, summerTime);
    QCOMPARE(SummerTimeDayFix(hours, pos, date), expected);
    QVERIFY(std::isnan(SummerTimeDayFix(NaN, pos, date)));
}

void TestAstro::seasonStarts_data()
{
    // Published equinoxes and solstices (UT, rounded to the minute in the almanacs).
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<TDateTime>>("published");
    QTest::addRow("2000") << 2000 << QList<TDateTime>{At(2000, 3, 20, 7, 35), At(2000, 6, 21, 1, 48), At(2000, 9, 22, 17, 28), At(2000, 12, 21, 13, 37)};
    QTest::addRow("2024") << 2024 << QList<TDateTime>{At(2024, 3, 20, 3, 6), At(2024, 6, 20, 20, 51), At(2024, 9, 22, 12, 44), At(2024, 12, 21, 9, 21)};
    QTest::addRow("2025") << 2025 << QList<TDateTime>{At(2025, 3, 20, 9, 1), At(2025, 6, 21, 2, 42), At(2025, 9, 22, 18, 19), At(2025, 12, 21, 15, 3)};
}

void TestAstro::seasonStarts()
{
    QFETCH(int, year);
    QFETCH(QList<TDateTime>, published);
    TSeasonDates utc{};
    ComputeSeasonStarts(Place(51.48, 0, 0, false), uint16_t(year), utc);
    for (int s = 0; s < 4; ++s) {
        QVERIFY2(MinutesBetween(utc[s], published[s]) <= 1.5,
                 qPrintable(QStringLiteral("season %1 off by %2 min").arg(s).arg(MinutesBetween(utc[s], published[s]))));
    }
    // The zone moves the moments by whole hours; the place itself does not matter.
    TSeasonDates berlin{};
    ComputeSeasonStarts(Place(52.52, 13.40, 1, false), uint16_t(year), berlin);
    for (int s = 0; s < 4; ++s)
        QVERIFY(MinutesBetween(berlin[s], utc[s] + 1 / 24.0) < 1e-3);
}

void TestAstro::seasonStartsOutsideTheUsualDays_data()
{
    // Far from our era the starts move away from their usual days. "expected" pins our own
    // result to the minute as a regression check; the independent check is the reference
    // table, within "tolerance" minutes: the truncated series of both ephemerides part over
    // millennia, and ΔT is a guess there.
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("season");
    QTest::addColumn<QString>("expected");  // UT
    QTest::addColumn<double>("tolerance");
    QTest::addRow("2024 spring") << 2024 << int(ssSpring) << "20.03.2024 03:06" << 2.0;
    QTest::addRow("2024 winter") << 2024 << int(ssWinter) << "21.12.2024 09:20" << 2.0;
    QTest::addRow("15 summer, two days late") << 15 << int(ssSummer) << "23.06.0015 06:10" << 2.0;
    QTest::addRow("15 autumn, two days late") << 15 << int(ssAutumn) << "23.09.0015 17:23" << 2.0;
    QTest::addRow("8000 spring") << 8000 << int(ssSpring) << "18.03.8000 15:12" << 60.0;
    QTest::addRow("9000 spring") << 9000 << int(ssSpring) << "18.03.9000 08:24" << 60.0;
    QTest::addRow("9000 winter") << 9000 << int(ssWinter) << "17.12.9000 06:42" << 60.0;
    QTest::addRow("9999 spring") << 9999 << int(ssSpring) << "17.03.9999 13:51" << 60.0;
    QTest::addRow("9999 winter") << 9999 << int(ssWinter) << "15.12.9999 21:24" << 60.0;
}

void TestAstro::seasonStartsOutsideTheUsualDays()
{
    QFETCH(int, year);
    QFETCH(int, season);
    QFETCH(QString, expected);
    QFETCH(double, tolerance);
    TSeasonDates utc{};
    ComputeSeasonStarts(Place(51.48, 0, 0, false), uint16_t(year), utc);
    QCOMPARE(loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), utc[season]), expected);
    int found = 0;
    for (const TReference::TEvent &e : Reference().farSeasons)
        if (e.year == year && e.index == season) {
            QVERIFY2(MinutesBetween(utc[season], e.moment) <= tolerance,
                     qPrintable(QStringLiteral("%1 min from the reference").arg(MinutesBetween(utc[season], e.moment))));
            ++found;
        }
    QCOMPARE(found, 1);
}

void TestAstro::summerTimeShiftsOnlyInsideInterval()
{
    const uint16_t year = 2024;
    const TDateTime start = SummerTimeChange(year, true);
    const TDateTime end = SummerTimeChange(year, false);
    TSeasonDates standard{}, summer{};
    ComputeSeasonStarts(Place(52.52, 13.40, 1, false), year, standard);
    ComputeSeasonStarts(Place(52.52, 13.40, 1, true), year, summer);
    QCOMPARE(summer[ssSpring], standard[ssSpring]);
    QCOMPARE(summer[ssSummer], standard[ssSummer] + 1 / 24.0);
    QCOMPARE(summer[ssAutumn], standard[ssAutumn] + 1 / 24.0);
    QCOMPARE(summer[ssWinter], standard[ssWinter]);

    TMoonCycles off, on;
    ComputeMoonCycles(Place(52.52, 13.40, 1, false), year, off);
    ComputeMoonCycles(Place(52.52, 13.40, 1, true), year, on);
    QCOMPARE(on.size(), off.size());
    int shifted = 0;
    for (size_t i = 0; i < on.size(); ++i) {
        QCOMPARE(on[i].Phase, off[i].Phase);
        const bool inside = start <= off[i].MTime && off[i].MTime < end;
        QCOMPARE(on[i].MTime, inside ? off[i].MTime + 1 / 24.0 : off[i].MTime);
        shifted += inside;
    }
    QVERIFY(shifted > 25 && shifted < 35);
}

void TestAstro::moonPhaseCounts_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("count");
    QTest::addRow("2023") << 2023 << 49;
    QTest::addRow("2024") << 2024 << 50;
    QTest::addRow("2025") << 2025 << 49;
}

void TestAstro::moonPhaseCounts()
{
    QFETCH(int, year);
    QFETCH(int, count);
    TMoonCycles cycles;
    ComputeMoonCycles(Place(52.52, 13.40, 1, true), uint16_t(year), cycles);
    QCOMPARE(int(cycles.size()), count);
    QVERIFY(int(cycles.size()) < MoonCyclesCapacity);
    // In time order, the four phases taking turns, all within the year.
    for (size_t i = 0; i < cycles.size(); ++i) {
        QVERIFY(cycles[i].Phase % 2 == 0);
        QCOMPARE(dt::YearOf(cycles[i].MTime - (i == 0 ? 0 : 1 / 24.0)), year);
        if (i > 0) {
            QVERIFY(cycles[i].MTime > cycles[i - 1].MTime);
            QCOMPARE(int(cycles[i].Phase), (cycles[i - 1].Phase + 2) % 8);
        }
    }
}

void TestAstro::moonPhasesAgainstPublished()
{
    // New and full moons of 2024 (UT) as published in the almanacs.
    struct TPublished {
        TLunarPhase phase;
        TDateTime moment;
    };
    const TPublished published[] = {
        {lpNewMoon, At(2024, 1, 11, 11, 57)}, {lpFullMoon, At(2024, 1, 25, 17, 54)},
        {lpNewMoon, At(2024, 2, 9, 22, 59)},  {lpFullMoon, At(2024, 2, 24, 12, 30)},
        {lpNewMoon, At(2024, 3, 10, 9, 0)},   {lpFullMoon, At(2024, 3, 25, 7, 0)},
        {lpNewMoon, At(2024, 4, 8, 18, 21)},  {lpFullMoon, At(2024, 4, 23, 23, 49)},
        {lpNewMoon, At(2024, 5, 8, 3, 22)},   {lpFullMoon, At(2024, 5, 23, 13, 53)},
        {lpNewMoon, At(2024, 6, 6, 12, 38)},  {lpFullMoon, At(2024, 6, 22, 1, 8)},
        {lpNewMoon, At(2024, 7, 5, 22, 57)},  {lpFullMoon, At(2024, 7, 21, 10, 17)},
        {lpNewMoon, At(2024, 8, 4, 11, 13)},  {lpFullMoon, At(2024, 8, 19, 18, 26)},
        {lpNewMoon, At(2024, 9, 3, 1, 55)},   {lpFullMoon, At(2024, 9, 18, 2, 34)},
        {lpNewMoon, At(2024, 10, 2, 18, 49)}, {lpFullMoon, At(2024, 10, 17, 11, 26)},
        {lpNewMoon, At(2024, 11, 1, 12, 47)}, {lpFullMoon, At(2024, 11, 15, 21, 28)},
        {lpNewMoon, At(2024, 12, 1, 6, 21)},  {lpFullMoon, At(2024, 12, 15, 9, 2)},
        {lpNewMoon, At(2024, 12, 30, 22, 27)},
    };
    TMoonCycles cycles;
    ComputeMoonCycles(Place(51.48, 0, 0, false), 2024, cycles);
    double worst = 0;
    for (const TPublished &p : published) {
        double nearest = 1e9;
        for (const TMoonCycle &c : cycles)
            if (c.Phase == p.phase)
                nearest = std::min(nearest, MinutesBetween(c.MTime, p.moment));
        worst = std::max(worst, nearest);
    }
    QVERIFY2(worst <= 1.5, qPrintable(QStringLiteral("worst %1 min").arg(worst)));
}

void TestAstro::lateEveningPhaseMovesToNextDay()
{
    // A phase reached in the last hour of the day in standard time in summer is shown in the
    // first hour of the next day, so its calendar entry lands on the next day.
    int found = 0;
    for (int year = 2000; year <= 2100 && found < 3; ++year) {
        TMoonCycles standard, summer;
        ComputeMoonCycles(Place(52.52, 13.40, 1, false), uint16_t(year), standard);
        ComputeMoonCycles(Place(52.52, 13.40, 1, true), uint16_t(year), summer);
        for (size_t i = 0; i < standard.size(); ++i) {
            const dt::THmsm t = dt::DecodeTime(standard[i].MTime);
            if (t.Hour == 23 && IsSummerTime(standard[i].MTime)) {
                QCOMPARE(dt::DecodeTime(summer[i].MTime).Hour, 0);
                QCOMPARE(dt::DecodeTime(summer[i].MTime).Minute, t.Minute);
                QCOMPARE(dt::DateOf(summer[i].MTime), dt::DateOf(standard[i].MTime) + 1);
                ++found;
            }
        }
    }
    QCOMPARE(found, 3);
}

void TestAstro::seasonStartsAgainstEphemeris()
{
    // Every season start of 1900 ... 2100 within two minutes of the reference and on its day.
    const TPosInfo pos = Place(52.52, 13.40, 1, false);
    double worst = 0;
    int checked = 0;
    TSeasonDates dates{};
    int year = 0;
    for (const TReference::TEvent &e : Reference().seasons) {
        if (e.year != year)
            ComputeSeasonStarts(pos, uint16_t(year = e.year), dates);
        const TDateTime ours = dates[e.index];
        const QString what = QStringLiteral("%1 season %2: %3, reference %4").arg(e.year).arg(e.index)
            .arg(loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), ours), loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), e.moment));
        QVERIFY2(MinutesBetween(ours, e.moment) <= 2, qPrintable(what));
        QVERIFY2(dt::DateOf(ours) == dt::DateOf(e.moment), qPrintable(what));
        worst = std::max(worst, MinutesBetween(ours, e.moment));
        ++checked;
    }
    QCOMPARE(checked, 201 * 4);
    qInfo("season starts: worst %.2f min", worst);
}

void TestAstro::moonPhasesAgainstEphemeris_data()
{
    // The phases are geocentric: the place does not matter, the zone shifts by whole hours.
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("zone");
    QTest::addRow("Berlin, zone 1") << 52.52 << 13.40 << 1;
    QTest::addRow("Tromsoe, zone 1") << 69.65 << 18.96 << 1;
    QTest::addRow("New York, zone -5") << 40.71 << -74.01 << -5;
    QTest::addRow("Sydney, zone 10") << -33.87 << 151.21 << 10;
}

void TestAstro::moonPhasesAgainstEphemeris()
{
    // Every principal phase of 1900 ... 2100 within two minutes of the reference and on its day
    // in the zone; none missing, none added.
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, zone);
    const TPosInfo pos = Place(lat, lon, zone, false);
    const std::vector<TReference::TEvent> &reference = Reference().phases;
    const TDateTime shift = (zone - 1) / 24.0;
    std::vector<TMoonCycle> ours;
    for (int year = 1900; year <= 2100; ++year) {
        TMoonCycles cycles;
        ComputeMoonCycles(pos, uint16_t(year), cycles);
        ours.insert(ours.end(), cycles.begin(), cycles.end());
    }
    // The reference's first and last phases may fall into the neighbouring year in this zone.
    size_t r = 0;
    while (r < reference.size() && dt::YearOf(reference[r].moment + shift) < 1900)
        ++r;
    double worst = 0;
    size_t i = 0;
    for (; i < ours.size() && r < reference.size() && dt::YearOf(reference[r].moment + shift) <= 2100; ++i, ++r) {
        const TDateTime expected = reference[r].moment + shift;
        const QString what = QStringLiteral("phase %1: %2, reference %3").arg(reference[r].index)
            .arg(loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), ours[i].MTime), loc::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), expected));
        QVERIFY2(int(ours[i].Phase) == reference[r].index, qPrintable(what));
        QVERIFY2(MinutesBetween(ours[i].MTime, expected) <= 2, qPrintable(what));
        // Outside the table's own zone a moment may lie seconds from midnight, closer than the
        // two ephemerides and their ΔT agree; there either day is right.
        const double fromMidnight = std::min(expected - std::floor(expected), std::ceil(expected) - expected) * 86400;
        if (zone == 1 || fromMidnight > 30)
            QVERIFY2(dt::DateOf(ours[i].MTime) == dt::DateOf(expected), qPrintable(what));
        worst = std::max(worst, MinutesBetween(ours[i].MTime, expected));
    }
    QCOMPARE(i, ours.size());
    QVERIFY(r == reference.size() || dt::YearOf(reference[r].moment + shift) > 2100);
    QVERIFY(ours.size() > 201 * 49);
    qInfo("moon phases: worst %.2f min", worst);
}

void TestAstro::daySummary_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("summerTime");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<QString>("sunText");
    QTest::addColumn<int>("sunSign");
    QTest::addRow("Berlin midsummer in summer time") << 52.52 << 13.40 << true << At(2024, 6, 21)
                                                     << "A: 04:43 - H: 13:08 - U: 21:33" << 3;
    QTest::addRow("Berlin midwinter") << 52.52 << 13.40 << true << At(2024, 12, 21)
                                      << "A: 08:15 - H: 12:05 - U: 15:54" << 8;
    QTest::addRow("Berlin midsummer without summer time") << 52.52 << 13.40 << false << At(2024, 6, 21)
                                                          << "A: 03:43 - H: 12:08 - U: 20:33" << 3;
    QTest::addRow("polar day") << 70.0 << 13.40 << true << At(2024, 6, 21)
                               << "A: --:-- - H: --:-- - U: --:--" << 3;
}

void TestAstro::daySummary()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, summerTime);
    QFETCH(TDateTime, date);
    QFETCH(QString, sunText);
    QFETCH(int, sunSign);
    QString sun, moon;
    uint8_t sign = 99;
    TLunarPhase phase = TLunarPhase(99);
    DaySummary(Place(lat, lon, 1, summerTime), sun, moon, date, sign, phase);
    QCOMPARE(sun, sunText);
    QCOMPARE(int(sign), sunSign);
    QVERIFY(phase <= lpWaningCrescentMoon);
    QCOMPARE(moon.size(), QStringLiteral("A: 00:00 - H: 00:00 - U: 00:00").size());
}

void TestAstro::moonTextFollowsEventOrder()
{
    // Every day of a year: the moon's three events appear once each, and those that happen
    // appear in the order of their times; all three orders occur.
    const TPosInfo pos = Place(52.52, 13.40, 1, true);
    QSet<QChar> firsts;
    for (TDateTime day = At(2024, 1, 1); day < At(2025, 1, 1); day += 1) {
        QString sun, moon;
        uint8_t sign;
        TLunarPhase phase;
        DaySummary(pos, sun, moon, day, sign, phase);
        const QStringList parts = moon.split(QStringLiteral(" - "));
        QCOMPARE(parts.size(), 3);
        QString labels;
        QStringList times;
        for (const QString &p : parts) {
            labels += p.at(0);
            QCOMPARE(p.mid(1, 2), QStringLiteral(": "));
            times << p.mid(3);
        }
        QVERIFY2(labels == "AHU" || labels == "HUA" || labels == "UAH", qPrintable(moon));
        firsts.insert(labels.at(0));
        const QString none = QStringLiteral("--:--");
        if (!times.contains(none))
            QVERIFY2(times[0] <= times[1] && times[1] <= times[2], qPrintable(loc::FormatShortDate(day) + u' ' + moon));
        else if (times[labels.indexOf(u'A')] == none || times[labels.indexOf(u'U')] == none)
            QVERIFY2(labels == "AHU", qPrintable(moon));  // without rise or set, the plain order
        else
            QVERIFY2(times[0] <= times[1] || times[1] == none, qPrintable(moon));
    }
    QCOMPARE(firsts.size(), 3);
}

QTEST_GUILESS_MAIN(TestAstro)
#include "tst_astro.moc"
